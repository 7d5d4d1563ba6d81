// libvorbisenc / libogg encoding and libvorbisfile decoding.
#include "OggFile.h"

#include "Synth.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace soundgen {

namespace {

// The serial is fixed so that the same samples always produce the same bytes.
constexpr int streamSerial = 0x52454456; // fixed, so the same samples give the same file

// A page counts as written only if both its header and its body were written in full.
bool writePage(std::FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
               static_cast<std::size_t>(page.body_len);
}

} // namespace

// Encodes mono VBR into path + ".part" and renames it over `path` only if every step succeeded, so
// a failed run leaves no partial target.
bool writeOgg(const std::string& path, const std::vector<float>& samples, double quality,
              std::string& problem) {
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        problem = "cannot write " + temporary;
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, static_cast<float>(quality)) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        std::remove(temporary.c_str());
        problem = "vorbis encoder refused quality " + std::to_string(quality);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, streamSerial);

    bool ok = true;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing puts the three header packets on their own pages, so the audio starts on a fresh
    // page.
    while (ogg_stream_flush(&stream, &page) != 0)
        ok = ok && writePage(out, page);

    // Feed in blocks; an empty write marks the end of the stream.
    std::size_t pos = 0;
    bool ended = false;
    while (!ended) {
        // At most 4096 samples go in per pass; count reaches 0 once every sample has been fed.
        const std::size_t count = std::min<std::size_t>(4096, samples.size() - pos);
        if (count == 0) {
            // A write of zero samples tells the encoder the input has ended, and it then emits its
            // final packets with end-of-stream set.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                buffer[0][i] = std::clamp(samples[pos + i], -1.0f, 1.0f);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            pos += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    // Once ok is false, `&&` skips every later write, but encoding still runs to
                    // the end so the cleanup below always happens.
                    ok = ok && writePage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // If no end-of-stream page came out of pageout, the remaining data is flushed by force.
        if (count == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0)
                ok = ok && writePage(out, page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // A failed close also counts as a failed write.
    ok = (std::fclose(out) == 0) && ok;
    std::error_code error;
    if (ok) std::filesystem::rename(temporary, path, error);
    if (!ok || error) {
        std::remove(temporary.c_str());
        problem = "cannot write " + path;
        return false;
    }
    return true;
}

// Decodes every sample and averages the channels into one mono stream; the rate and, if asked, the
// channel count are reported.
bool readOgg(const std::string& path, std::vector<float>& samples, long& rate, int* channelsOut) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info->channels;
    if (channelsOut) *channelsOut = channels;
    rate = info->rate;
    samples.clear();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // got is the number of samples per channel: 0 at the end, negative on a decode error,
        // which abandons the whole read.
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got < 0) {
            ov_clear(&file);
            return false;
        }
        if (got == 0) break;
        for (long i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += pcm[c][i];
            // A stereo pair of 0.5 and -0.1 becomes 0.2.
            samples.push_back(sum / static_cast<float>(channels));
        }
    }
    ov_clear(&file);
    return true;
}

} // namespace soundgen
