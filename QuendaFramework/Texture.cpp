// Texture loading and upload.
#include "QuendaFramework/Texture.h"

#include <cstdio>
#include <cstring>

namespace Quenda {

Texture::~Texture() {
    // name stays 0 when no texture was ever generated, including after a failed decode.
    if (name) glDeleteTextures(1, &name);
}

bool Texture::loadTexture(const std::string& file) {
    if (loaded) return true;
    loaded = true;
    path = file;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!decodePng(file, rgba, w, h)) {
        std::printf("Error loading file: %s\n", file.c_str());
        return false;
    }
    width = w;
    height = h;
    widthU = static_cast<uint32_t>(w);
    heightU = static_cast<uint32_t>(h);
    // Rows in reverse order: the image's first row becomes the texture's last.
    std::size_t row = static_cast<std::size_t>(w) * 4;
    pixels.resize(rgba.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(h - 1 - y) * row], &rgba[static_cast<std::size_t>(y) * row], row);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The rows are copied tightly packed, and an alignment of 1 tells OpenGL to expect no padding
    // at the end of each row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

} // namespace Quenda
