// A texture loaded from a PNG file: decoded to RGBA, stored upside down (row 0 of the texture
// is the image's last row, so sprites use 1 - v) and uploaded with nearest filtering.
#pragma once

#include "QuendaFramework/GL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quenda {

class Texture {
  public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Loads once: a second call returns true without trying again, even after a failure.
    bool loadTexture(const std::string& path);

    std::vector<uint8_t> pixels; // RGBA, flipped, kept after upload
    GLuint name = 0;
    int32_t width = 1, height = 1;
    uint32_t widthU = 1, heightU = 1; // the copy sprites divide by
    bool loaded = false;
    std::string path;
};

// Decodes a PNG file to 8-bit RGBA (PNG only, at most 8192 x 8192). False on any failure.
bool decodePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
// The same from memory.
bool decodePngMemory(const uint8_t* data, std::size_t size, std::vector<uint8_t>& rgba, int& width, int& height);

} // namespace Quenda
