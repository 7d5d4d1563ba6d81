// Reads the pixel-art sources of assets/atlas/ (format in assets/atlas/README.md) into per-sprite
// frame pictures and paints them, with the palette row, into the 1024 x 1024 atlas image. The
// sprite table (game/SpriteTable.h) decides every sprite's frame size and place; a source only
// says what the frames look like. Errors come back as "file:line: message".
#pragma once

#include "game/SpriteTable.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace AtlasArt {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct SpriteArt {
    bool defined = false;
    std::string where;        // "file:line" of its `sprite` line
    std::vector<Rgba> pixels; // frameCount pictures of w x h, one after the other, row-major
};

class ArtBook {
  public:
    ArtBook();

    // Reads one source; on failure sets `error` to "file:line: message" and returns false. The
    // palette's colour letters are known to every source read after the one defining them.
    bool parseFile(const std::string& path, std::string& error);
    bool parseText(std::string_view text, const std::string& fileName, std::string& error);

    // Names of what no source has drawn yet: table sprites, then "palette N" entries.
    std::vector<std::string> missing() const;

    // The atlas, 1024 x 1024 RGBA row-major, transparent where no sprite lies.
    std::vector<std::uint8_t> compose() const;

    const std::array<Rgba, SpriteTable::paletteSize>& palette() const { return palette_; }
    const SpriteArt& art(SpriteTable::SpriteId id) const { return art_[static_cast<std::size_t>(id)]; }

  private:
    std::array<Rgba, SpriteTable::paletteSize> palette_{};
    std::array<bool, SpriteTable::paletteSize> paletteSet_{};
    std::map<char, Rgba> paletteLetters_;
    std::vector<SpriteArt> art_;
};

// Parses "#rrggbb", "#rrggbbaa" or a palette index 0..15 against `palette`; false when malformed.
bool parseColour(std::string_view text, const std::array<Rgba, SpriteTable::paletteSize>& palette,
                 const std::array<bool, SpriteTable::paletteSize>& paletteSet, Rgba& out);

} // namespace AtlasArt
