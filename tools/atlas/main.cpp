// atlasgen: paints the game's texture atlas from the pixel-art sources.
//   atlasgen OUTPUT.png SOURCE...
// Sources are read in the order given (the palette's first, so its colour letters are known to
// the rest). Any source error, or a sprite of the table that no source draws, fails the run with
// a message on standard error and exit code 1; nothing is written then.
#include "ArtSource.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: atlasgen OUTPUT.png SOURCE...\n");
        return 2;
    }
    AtlasArt::ArtBook book;
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!book.parseFile(argv[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    auto missing = book.missing();
    if (!missing.empty()) {
        for (const std::string& name : missing)
            std::fprintf(stderr, "atlasgen: no source draws %s\n", name.c_str());
        return 1;
    }
    auto image = book.compose();
    const int size = SpriteTable::atlasSize;
    if (!stbi_write_png(argv[1], size, size, 4, image.data(), size * 4)) {
        std::fprintf(stderr, "atlasgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
