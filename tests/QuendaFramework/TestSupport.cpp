// Test helpers.
#include "TestSupport.h"

#include "QuendaFramework/GL.h"
#include "QuendaFramework/WindowsRoot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    // mkdtemp fills in the trailing XXXXXX in place, so the template has to be a writable array
    // and not a pointer to a literal.
    char templ[] = "/tmp/redav-test-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    dir = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(dir, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeOgg(const std::string& path, int channels, int rate, double seconds, double frequency) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // The 0.3 is libvorbis's VBR quality on its -0.1 to 1 scale.
    vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    FILE* out = std::fopen(path.c_str(), "wb");
    // When force is set, ogg_stream_flush also writes partial pages. pageout only gives up full
    // pages.
    auto flushPages = [&](bool force) {
        ogg_page og;
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), out);
            std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), out);
        }
    };
    ogg_packet h1, h2, h3;
    // The three header packets have to come before any audio, and the forced flush puts them on
    // pages of their own.
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    flushPages(true);
    // The frame count is truncated. For example 0.5 s at 44100 gives 22050 frames, fed as 21
    // chunks of 1024 and then 546.
    long frames = static_cast<long>(seconds * rate);
    long done = 0;
    while (true) {
        long n = std::min<long>(1024, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * (done + i) / rate));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Writing zero frames tells libvorbis the input has ended, so it releases the
            // remaining blocks and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPages(false);
            }
        }
        // The loop breaks only after the end-of-input pass has had its blocks drained above.
        if (n <= 0) break;
    }
    // This final forced flush writes out the last partial page.
    flushPages(true);
    std::fclose(out);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
}

void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    // The stride is w * 4 because the rows are tightly packed and hold four bytes per pixel.
    stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
}

std::unique_ptr<sf::Window> openGLWindow(unsigned width, unsigned height) {
    // The SFML arguments are depth 0, stencil 0, antialiasing 0, and GL version 1.1 requested.
    sf::ContextSettings settings(0, 0, 0, 1, 1);
    auto window = std::make_unique<sf::Window>(sf::VideoMode(width, height, 32), "test", sf::Style::Close, settings);
    window->setActive(true);
    glewExperimental = GL_TRUE;
    // glewInit needs the context made current first, and glewExperimental lets it load entry
    // points that aren't advertised.
    glewInit();
    Quenda::setFixedGLState();
    return window;
}

} // namespace testing_support
