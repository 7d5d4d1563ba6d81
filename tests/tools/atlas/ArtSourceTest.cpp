// The pixel-art source reader: what each directive paints, and that every malformed source
// stops with "file:line: message" naming the offending line.
#include "ArtSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using AtlasArt::ArtBook;
using AtlasArt::Rgba;
using SpriteTable::SpriteId;

namespace {

// Every test loads this palette before its own source, so the letters k, w and r are defined; only
// entries 0, 8 and 15 exist, which the palette-row and missing-entry checks rely on.
const char* palette = "palette 0 k #000000\n"
                      "palette 15 w #ffffff\n"
                      "palette 8 r #c8324a\n";

// Frames are stacked vertically in one pixel vector, so frame f starts at row f * frameHeight; for
// a 10 x 10 Mine frame 1 at (1, 1) the index is (1*10+1)*10+1 = 111.
Rgba pixel(const ArtBook& book, SpriteId id, int frame, int x, int y) {
    const auto& s = SpriteTable::sprite(id);
    return book.art(id).pixels[(static_cast<std::size_t>(frame) * s.frameHeight + y) * s.frameWidth + x];
}

// Transparent black is what a pixel reads as when nothing painted it.
const Rgba white{255, 255, 255, 255}, red{0xc8, 0x32, 0x4a, 255}, none{0, 0, 0, 0};

// The palette is parsed first because the test source uses its letters; EXPECT rather than ASSERT
// lets the test go on and return whatever was read.
ArtBook readOk(const std::string& text) {
    ArtBook book;
    std::string error;
    EXPECT_TRUE(book.parseText(palette, "palette.art", error)) << error;
    EXPECT_TRUE(book.parseText(text, "test.art", error)) << error;
    return book;
}

} // namespace

// fill r paints the whole frame red first; grid 1 2 then lays the row "#.w" starting at x 1, y 2,
// with '#' taken from the legend and 'w' from the palette.
TEST(ArtSource, GridPaintsLegendColoursAndSkipsDots) {
    ArtBook book = readOk("legend # #102030\n"
                          "sprite Tile124E\n"
                          "fill r\n"
                          "grid 1 2\n"
                          "#.w\n"
                          "end\n");
    EXPECT_EQ(pixel(book, SpriteId::Tile124E, 0, 1, 2), (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(pixel(book, SpriteId::Tile124E, 0, 2, 2), red); // '.' leaves the fill
    EXPECT_EQ(pixel(book, SpriteId::Tile124E, 0, 3, 2), white);
    EXPECT_EQ(pixel(book, SpriteId::Tile124E, 0, 0, 0), red);
}

// Frames in a band sit side by side, split by one space; a blank line starts the next band, so
// here frames 0 and 1 form the first band and frame 2 the second.
TEST(ArtSource, FramesBlockFillsFramesLeftToRightThenBandByBand) {
    std::string rows;
    // Mine: three 10 x 10 frames; two in the first band, one in the second.
    for (int y = 0; y < 10; ++y)
        rows += std::string(y == 0 ? "w........." : "..........") + " " +
                (y == 1 ? ".r........" : "..........") + "\n";
    // This blank line ends the first band.
    rows += "\n";
    for (int y = 0; y < 10; ++y)
        rows += (y == 9 ? ".........w\n" : "..........\n");
    ArtBook book = readOk("sprite Mine\nframes\n" + rows + "end\n");
    EXPECT_EQ(pixel(book, SpriteId::Mine, 0, 0, 0), white);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 1, 1, 1), red);
    // A '.' in a frames block paints nothing, so undrawn pixels stay transparent.
    EXPECT_EQ(pixel(book, SpriteId::Mine, 1, 0, 0), none);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 2, 9, 9), white);
}

// rect touches only frame 1 (x 2..3, y 3); box then outlines all three frames, so (2, 3) stays
// empty where rect did not reach and the edges (9, 9) and (0, 5) turn red.
TEST(ArtSource, FrameSelectionLimitsTheDrawing) {
    const std::string drawing = "sprite Mine\nframe 1\nrect 2 3 2 1 w\nframe all\nbox 0 0 10 10 r\n";
    ArtBook book = readOk(drawing);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 0, 2, 3), none);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 1, 2, 3), white);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 1, 3, 3), white);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 2, 2, 3), none);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 0, 9, 9), red);
    EXPECT_EQ(pixel(book, SpriteId::Mine, 2, 0, 5), red);

    // copy 1 with every frame selected makes frames 0 and 2 like frame 1
    ArtBook copied = readOk(drawing + "copy 1\n");
    // Each 10 x 10 frame is 100 pixels, so frame 1 is the slice 100..199; the expected vector
    // copies it over slices 0..99 and 200..299.
    EXPECT_EQ(copied.art(SpriteId::Mine).pixels, [&] {
        auto px = book.art(SpriteId::Mine).pixels;
        std::copy_n(px.begin() + 100, 100, px.begin());
        std::copy_n(px.begin() + 100, 100, px.begin() + 200);
        return px;
    }());
}

// The 7 is passed to noise alongside the letter set "wr.", and two separate parses must yield
// identical pixels.
TEST(ArtSource, NoiseIsTheSameOnEveryRunAndDiffersByFrame) {
    const std::string text = "sprite WhiteBlock\nnoise 0 0 10 10 7 wr.\n";
    ArtBook a = readOk(text), b = readOk(text);
    EXPECT_EQ(a.art(SpriteId::WhiteBlock).pixels, b.art(SpriteId::WhiteBlock).pixels);
    const auto& px = a.art(SpriteId::WhiteBlock).pixels;
    // The first 100 pixels are compared against the next 100, so the noise must differ between
    // those two stretches.
    EXPECT_FALSE(std::equal(px.begin(), px.begin() + 100, px.begin() + 100));
}

// The composed atlas is read as 1024-pixel rows of RGBA bytes; the palette row lies at y 512 from
// x 512, one pixel per entry index.
TEST(ArtSource, ComposeBlitsFramesAtTheirAtlasPlacesAndThePaletteRow) {
    ArtBook book = readOk("sprite Player\nframe 1\nrect 0 0 1 1 r\nsprite WhitePixel\nfill w\n");
    auto image = book.compose();
    auto at = [&](int x, int y) {
        // Example: (110, 160) gives (160*1024+110)*4 = 655800.
        const std::uint8_t* p = &image[(static_cast<std::size_t>(y) * 1024 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(110, 160), red); // Player frame 1 sits at (110, 160)
    EXPECT_EQ(at(0, 511), white);
    EXPECT_EQ(at(512 + 8, 512), red);
    EXPECT_EQ(at(512 + 15, 512), white);
    EXPECT_EQ(at(512 + 1, 512), none); // palette entry 1 never defined here
}

// missing() reports undrawn sprites by name and undefined palette entries as "palette N".
TEST(ArtSource, MissingListsUndrawnSpritesAndPaletteEntries) {
    ArtBook book = readOk("sprite Mine\nfill w\n");
    auto missing = book.missing();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "Mine"), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "Player"), 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "palette 1"), 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "palette 15"), 0);
}

struct BadSource {
    const char* text;
    const char* where; // expected "file:line: " prefix
    const char* says;  // a piece of the message
};

// Line numbers count blank and comment lines too, and an unclosed block or a bad frames shape is
// reported at the line that started it, not at end of file.
TEST(ArtSource, MalformedSourcesReportFileAndLine) {
    const BadSource cases[] = {
        {"sprite NoSuchSprite\n", "bad.art:1: ", "no sprite named"},
        {"\n# fine\nfill w\n", "bad.art:3: ", "no sprite selected"},
        {"sprite Mine\nsparkle\n", "bad.art:2: ", "unknown directive"},
        {"sprite Mine\nfill Q\n", "bad.art:2: ", "unknown colour letter 'Q'"},
        {"sprite Mine\ngrid 0 0\nwww\nwwQ\nend\n", "bad.art:4: ", "unknown colour letter 'Q'"},
        {"sprite Mine\ngrid 0 0\nwww\nww\nend\n", "bad.art:4: ", "wide"},
        {"sprite Mine\ngrid 8 0\nwww\nend\n", "bad.art:2: ", "outside"},
        {"sprite Mine\ngrid 0 0\nwww\n", "bad.art:2: ", "no 'end'"},
        {"sprite Mine\nrect 0 0 11 1 w\n", "bad.art:2: ", "outside"},
        {"sprite Mine\nrect 0 zero 1 1 w\n", "bad.art:2: ", "expected a number"},
        {"sprite Mine\nframe 3\n", "bad.art:2: ", "out of range"},
        {"sprite Mine\nframe 2-1\n", "bad.art:2: ", "out of range"},
        {"sprite Mine\nframes\n..........\n.........\n..........\n..........\n..........\n..........\n"
         "..........\n..........\n..........\n..........\nend\n",
         "bad.art:4: ", "wide"},
        {"sprite Mine\nframes\n..........\n..........\nend\n", "bad.art:3: ", "cut short"},
        {"sprite Mine\nframe 2\nframes\n.......... ..........\n", "bad.art:3: ", "no 'end'"},
        {"legend ab #ffffff\n", "bad.art:1: ", "one character"},
        {"legend z #ff00\n", "bad.art:1: ", "bad colour"},
        {"legend z 3\n", "bad.art:1: ", "bad colour"}, // palette entry 3 is not defined
        {"palette 0 q #123456\n", "bad.art:1: ", "defined twice"},
        {"palette 16 q #123456\n", "bad.art:1: ", "0..15"},
        {"sprite Mine\nfill w\nsprite Mine\n", "bad.art:3: ", "already drawn at bad.art:1"},
        {"sprite Mine\nnoise 0 0 10 10 1 wZ\n", "bad.art:2: ", "unknown colour letter 'Z'"},
    };
    // A fresh book per case keeps one case's sprites and legends from affecting the next.
    for (const BadSource& c : cases) {
        ArtBook book;
        std::string error;
        ASSERT_TRUE(book.parseText(palette, "palette.art", error)) << error;
        EXPECT_FALSE(book.parseText(c.text, "bad.art", error)) << c.text;
        // rfind with position 0 can only match at the start, so this checks that the error begins
        // with "bad.art:N: ".
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << "source:\n" << c.text << "error: " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << "source:\n" << c.text << "error: " << error;
    }
}

// Runs the atlasgen tool itself, with stderr folded into the captured output, so its error must
// name the broken file and line.
TEST(ArtSource, AtlasgenFailsOnABrokenSourceWithItsLine) {
    const std::string dir = ::testing::TempDir();
    const std::string bad = dir + "broken.art";
    const std::string out = dir + "broken_atlas.png";
    // Deleting any earlier atlas keeps a stale file from satisfying the final check.
    std::remove(out.c_str());
    {
        std::ofstream f(bad);
        f << "sprite Mine\n\nrect 0 0 1 1 Q\n";
    }
    const std::string command =
        std::string(ATLASGEN) + " " + out + " " + ATLAS_SOURCE_DIR "/palette.art " + bad + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p))
        output += buffer;
    // pclose gives the tool's exit status; nonzero means it reported failure.
    int status = pclose(p);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find(bad + ":3: "), std::string::npos) << output;
    EXPECT_FALSE(std::ifstream(out).good()) << "no atlas is written when a source is broken";
}
