// espeak-ng through a pipe: the WAV it streams on standard output is parsed here, so no
// temporary files are involved. Its output is the same for the same arguments.
#include "Speech.h"

#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace soundgen {

namespace {

// The text must start with a letter and contain only letters, digits, spaces and , . ! ? ' -.
bool plainText(const std::string& text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || std::strchr(" ,.!?'-", ch);
    });
}

bool plainVoice(const std::string& voice) {
    return !voice.empty() && std::all_of(voice.begin(), voice.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '+' || ch == '_';
    });
}

// Reads a little-endian value of `bytes` bytes starting at `at`, highest byte first. The bytes
// 0x44 0xAC 0x00 0x00 give 44100.
std::uint32_t readLe(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

} // namespace

std::vector<float> speak(const SpeechRequest& r, std::string& problem) {
    if (!plainText(r.text)) {
        problem = "speech text must start with a letter and hold only letters, digits, spaces and ,.!?'-";
        return {};
    }
    if (!plainVoice(r.voice)) {
        problem = "bad voice name '" + r.voice + "'";
        return {};
    }
    // The ranges are checked before espeak-ng is started, so out-of-range values never reach the
    // command line.
    if (r.speed < 80 || r.speed > 450 || r.pitch < 0 || r.pitch > 99 || r.shift < 0.25 || r.shift > 4) {
        problem = "speed must lie in 80..450, tone in 0..99 and shift in 0.25..4";
        return {};
    }
    const std::string command = "espeak-ng --stdout -v " + r.voice + " -s " + std::to_string(r.speed) +
                                " -p " + std::to_string(r.pitch) + " \"" + r.text + "\" 2>/dev/null";
    // The command's standard output is read through the pipe; its messages on standard error are
    // discarded inside the command.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        problem = "cannot run espeak-ng";
        return {};
    }
    std::vector<unsigned char> wav;
    unsigned char chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        wav.insert(wav.end(), chunk, chunk + got);
    const int status = pclose(pipe);
    // Output needs a non-zero exit status to fail; otherwise it must also be at least 44 bytes (a
    // minimal WAV header) and begin with "RIFF".
    if (status != 0 || wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0) {
        problem = "espeak-ng failed (is it installed? voice '" + r.voice + "')";
        return {};
    }

    // Walk the chunks; espeak streams, so the data size may be a placeholder.
    std::size_t pos = 12;
    unsigned rate = 0, channels = 0, bits = 0;
    std::vector<float> source;
    // Chunks start at byte 12, after the RIFF header. Each chunk is an id, a 4-byte size and its
    // body.
    while (pos + 8 <= wav.size()) {
        const std::uint32_t size = readLe(wav, pos + 4, 4);
        if (std::memcmp(&wav[pos], "fmt ", 4) == 0 && pos + 24 <= wav.size()) {
            // Within the fmt chunk body, channels sit at offset 2, the rate at 4 and the bits per
            // sample at 14. Each offset here is 8 larger because of the chunk header.
            channels = readLe(wav, pos + 10, 2);
            rate = readLe(wav, pos + 12, 4);
            bits = readLe(wav, pos + 22, 2);
        } else if (std::memcmp(&wav[pos], "data", 4) == 0) {
            // Only 16-bit samples are read. A data chunk seen before a usable fmt chunk stops the
            // walk with no samples.
            if (bits != 16 || channels == 0 || rate == 0) break;
            const std::size_t end =
                std::min<std::size_t>(wav.size(), pos + 8 + static_cast<std::size_t>(size));
            // Only the first channel of each frame is kept; the step skips the remaining channels.
            for (std::size_t i = pos + 8; i + 2 * channels <= end; i += 2 * channels)
                source.push_back(static_cast<float>(static_cast<std::int16_t>(readLe(wav, i, 2))) / 32768.0f);
            break;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one more byte.
        pos += 8 + size + (size & 1);
    }
    if (source.empty()) {
        problem = "espeak-ng gave no samples for \"" + r.text + "\"";
        return {};
    }

    // Trim the silence espeak leaves around the words, keeping a few milliseconds.
    float peak = 0;
    for (float s : source)
        peak = std::max(peak, std::fabs(s));
    // Samples below 2% of the peak count as silence: a peak of 0.5 trims below 0.01.
    const float floor = peak * 0.02f;
    std::size_t first = 0, last = source.size();
    while (first < last && std::fabs(source[first]) < floor)
        ++first;
    while (last > first && std::fabs(source[last - 1]) < floor)
        --last;
    // A margin of 5 ms is kept at each end: 110 samples at 22050 Hz.
    const std::size_t margin = rate / 200;
    first = first > margin ? first - margin : 0;
    last = std::min(source.size(), last + margin);

    // Linear resampling to 44.1 kHz; the shift plays it faster (higher) or slower (lower).
    const double step = static_cast<double>(rate) / sampleRate * r.shift;
    std::vector<float> out;
    // The bound p + 1 < last keeps source[i + 1] inside the trimmed range. With a 22050 Hz source
    // and shift 1 the step is 0.5, so each source sample yields about two outputs.
    for (double p = static_cast<double>(first); p + 1 < static_cast<double>(last); p += step) {
        const auto i = static_cast<std::size_t>(p);
        const double f = p - static_cast<double>(i);
        out.push_back(static_cast<float>(source[i] * (1 - f) + source[i + 1] * f));
    }
    // Fades are 4 ms (176 samples at 44.1 kHz) and at most half the output, so the fade-in and
    // fade-out never overlap.
    const std::size_t fade = std::min<std::size_t>(out.size() / 2, sampleRate / 250);
    for (std::size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        out[i] *= k;
        out[out.size() - 1 - i] *= k;
    }
    return out;
}

} // namespace soundgen
