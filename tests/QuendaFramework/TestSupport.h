// Shared test helpers: temporary files, a small OGG writer, a PNG writer and a GL window.
#pragma once

#include <SFML/Window/Window.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A fresh directory under /tmp, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// A Vorbis file of `seconds` of a sine tone.
void writeOgg(const std::string& path, int channels, int rate, double seconds, double frequency = 440.0);
// An RGBA PNG.
void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

// A 320 x 480 window with a current context, GLEW loaded and the engine's fixed GL state.
std::unique_ptr<sf::Window> openGLWindow(unsigned width = 320, unsigned height = 480);

} // namespace testing_support
