// The painted atlas as the game will load it: its size, the palette row, the white pixel, art in
// every frame of every sprite, and nothing painted outside the sprites' rectangles.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "ArtSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace SpriteTable;

namespace {

// Holds the loaded atlas as tightly packed RGBA rows, four bytes per pixel; at() does no bounds
// check, so x must lie in 0..width-1 and y in 0..height-1. For example, pixel (3, 2) of a
// 1024-wide image starts at byte (2 * 1024 + 3) * 4 = 8204.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const {
        // y is widened to size_t before the multiply, so the whole offset is computed in size_t.
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Decodes the atlas once, on the first call, into a function-local static that every test shares.
// If decoding fails, rgba stays empty. Is1024SquareRgba reports that case, and the other tests
// assert the width before they index any pixel.
const Image& atlas() {
    static const Image image = [] {
        Image img;
        int channels = 0;
        // The last argument asks stb_image for four channels whatever the file holds, so the
        // buffer is always RGBA while channels receives the file's own count. The stbi_image_free
        // deleter releases the decoder's buffer once it has been copied.
        std::unique_ptr<stbi_uc, void (*)(void*)> data(
            stbi_load(ATLAS_IMAGE, &img.width, &img.height, &channels, 4), stbi_image_free);
        // The copy runs only when stbi_load returned a buffer; on failure the image keeps an empty
        // rgba.
        if (data)
            img.rgba.assign(data.get(), data.get() + static_cast<std::size_t>(img.width) * img.height * 4);
        return img;
    }();
    return image;
}

} // namespace

TEST(AtlasImage, Is1024SquareRgba) {
    // ASSERT stops this test here, so an unreadable file is reported once with its path rather
    // than as two size mismatches.
    ASSERT_FALSE(atlas().rgba.empty()) << "cannot read " << ATLAS_IMAGE;
    EXPECT_EQ(atlas().width, 1024);
    EXPECT_EQ(atlas().height, 1024);
}

TEST(AtlasImage, PaletteRowHoldsTheSourcePalette) {
    ASSERT_EQ(atlas().width, 1024);
    AtlasArt::ArtBook book;
    std::string error;
    ASSERT_TRUE(book.parseFile(ATLAS_SOURCE_DIR "/palette.art", error)) << error;
    std::set<std::uint32_t> distinct;
    // Each palette entry sits one pixel to the right of the one before on row paletteY; it must
    // match palette.art's colour exactly and be fully opaque.
    for (int i = 0; i < paletteSize; ++i) {
        const std::uint8_t* p = atlas().at(paletteX + i, paletteY);
        const AtlasArt::Rgba& want = book.palette()[static_cast<std::size_t>(i)];
        EXPECT_EQ(p[0], want.r) << "entry " << i;
        EXPECT_EQ(p[1], want.g) << "entry " << i;
        EXPECT_EQ(p[2], want.b) << "entry " << i;
        EXPECT_EQ(p[3], 255) << "entry " << i;
        // Packs RGB into a single key, e.g. (0x12, 0x34, 0x56) becomes 0x123456, so the set counts
        // distinct colours and ignores alpha.
        distinct.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
    EXPECT_EQ(distinct.size(), 16u);
    // The desktop draws black ink (0) on white paper (15).
    EXPECT_EQ(distinct.count(0x000000), 1u);
    // The black key above shows that some entry is black; this line checks directly that entry 0
    // is that black entry, through its red channel.
    EXPECT_EQ(atlas().at(paletteX + 0, paletteY)[0], 0);
    EXPECT_EQ(atlas().at(paletteX + 15, paletteY)[0], 255);
    EXPECT_EQ(atlas().at(paletteX + 15, paletteY)[1], 255);
    EXPECT_EQ(atlas().at(paletteX + 15, paletteY)[2], 255);
}

TEST(AtlasImage, WhitePixelIsOpaqueWhite) {
    ASSERT_EQ(atlas().width, 1024);
    // This is the WhitePixel sprite's 1x1 rectangle, which SpriteTableTest pins at x 0, y 511.
    const std::uint8_t* p = atlas().at(0, 511);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
}

// Counts the pixels with nonzero alpha inside each frame's rectangle. Frames listed as blank must
// have none, and every other frame must have at least one.
TEST(AtlasImage, EveryFrameOfEverySpriteHasArt) {
    ASSERT_EQ(atlas().width, 1024);
    // Glyphs that are blank by design: NUL, space and the no-break space of the desktop font.
    const std::set<std::pair<SpriteId, int>> blank = {
        {SpriteId::Font8, 0}, {SpriteId::Font8, 32}, {SpriteId::Font8, 255}};
    for (const SpriteDef& s : sprites)
        for (int f = 0; f < s.frameCount; ++f) {
            FramePos p = framePos(s, f);
            int opaque = 0;
            for (int y = 0; y < s.frameHeight; ++y)
                for (int x = 0; x < s.frameWidth; ++x)
                    opaque += atlas().at(p.x + x, p.y + y)[3] > 0;
            if (blank.count({s.id, f}))
                EXPECT_EQ(opaque, 0) << s.name << " frame " << f;
            else
                EXPECT_GT(opaque, 0) << s.name << " frame " << f << " is empty";
        }
}

// Builds a 10x10 alpha mask for every Font frame; two equal masks mean two glyphs would look the
// same on screen. The failure message prints frame f as the character whose code is 61 + f.
TEST(AtlasImage, GameFontGlyphsAreDistinct) {
    ASSERT_EQ(atlas().width, 1024);
    const SpriteDef& font = sprite(SpriteId::Font);
    std::set<std::vector<std::uint8_t>> seen;
    for (int f = 0; f < font.frameCount; ++f) {
        FramePos p = framePos(font, f);
        std::vector<std::uint8_t> mask;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                mask.push_back(atlas().at(p.x + x, p.y + y)[3] > 0);
        // insert's second member is false when an equal mask is already in the set.
        EXPECT_TRUE(seen.insert(mask).second)
            << "glyph of '" << static_cast<char>(61 + f) << "' repeats another";
    }
}

// Marks every frame pixel and the palette row as covered, then counts pixels that are not covered
// but have nonzero alpha. Frames that overlap are simply marked twice. The indexing relies on
// every frame lying inside 1024x1024, which SpriteTableTest checks.
TEST(AtlasImage, NothingIsPaintedOutsideTheSprites) {
    ASSERT_EQ(atlas().width, 1024);
    std::vector<bool> covered(1024 * 1024, false);
    for (const SpriteDef& s : sprites)
        for (int f = 0; f < s.frameCount; ++f) {
            FramePos p = framePos(s, f);
            for (int y = 0; y < s.frameHeight; ++y)
                for (int x = 0; x < s.frameWidth; ++x)
                    covered[static_cast<std::size_t>(p.y + y) * 1024 + p.x + x] = true;
        }
    for (int i = 0; i < paletteSize; ++i)
        covered[static_cast<std::size_t>(paletteY) * 1024 + paletteX + i] = true;
    int stray = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            if (!covered[static_cast<std::size_t>(y) * 1024 + x] && atlas().at(x, y)[3] != 0) ++stray;
    EXPECT_EQ(stray, 0);
}
