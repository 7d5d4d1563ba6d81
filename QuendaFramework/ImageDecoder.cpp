// PNG decoding through stb_image, compiled here with the PNG decoder only and a size cap so no
// other image format's decoder is reachable from game data.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "QuendaFramework/Texture.h"

#include <cstdio>
#include <cstring>

namespace Quenda {

bool decodePngMemory(const uint8_t* data, std::size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!data || size == 0 || size > 0x7fffffff) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!decoded) return false;
    rgba.assign(decoded, decoded + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(decoded);
    width = w;
    height = h;
    return true;
}

bool decodePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    std::size_t got;
    // 64 MiB is far beyond any image this program uses.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < (64u << 20))
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return decodePngMemory(bytes.data(), bytes.size(), rgba, width, height);
}

} // namespace Quenda
