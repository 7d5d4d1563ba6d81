// The sprite table's fixed rectangles, its frame layout rules and that its frames share no
// atlas pixel: two sprites painting the same pixel would silently spoil each other's art.
#include "game/SpriteTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace SpriteTable;

namespace {

// An atlas rectangle with its top-left corner at (x, y); the right and bottom edges are exclusive,
// at x + w and y + h.
struct Rect {
    int x, y, w, h;
};

// Joins the frame's position from framePos with the sprite's frame size, which is the same for all
// of its frames.
Rect frameRect(const SpriteDef& s, int i) {
    FramePos p = framePos(s, i);
    return {p.x, p.y, s.frameWidth, s.frameHeight};
}

// The rectangles meet only when they overlap on both axes. Edges that merely touch do not count: a
// at x 0 with w 10 and b at x 10 give 10 < 10, which is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

TEST(SpriteTable, RowsAreNamedOnceAndFoundByName) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SpriteDef& s = sprites[i];
        // Each row's id must equal its index in the table, so ids and rows stay in step.
        EXPECT_EQ(static_cast<std::size_t>(s.id), i);
        EXPECT_FALSE(s.name.empty());
        EXPECT_TRUE(names.insert(s.name).second) << "duplicate name " << s.name;
        // findSprite must return the address of this very row, not an equal row held somewhere
        // else.
        EXPECT_EQ(findSprite(s.name), &s);
        EXPECT_GE(s.frameCount, 1) << s.name;
        // A row without a frameList must have a grid of at least one column; rows with a frameList
        // skip this check.
        if (!s.frameList) {
            EXPECT_GE(s.grid.columns, 1) << s.name;
        }
    }
    // An unknown name gives nullptr, not a fallback row.
    EXPECT_EQ(findSprite("NoSuchSprite"), nullptr);
}

// One expected frame rectangle, identified by sprite id and frame index.
struct FixedFrame {
    SpriteId id;
    int frame, x, y, w, h;
};

// Pins coordinates that other code relies on, so a table edit that moves any of these frames fails
// here. Example: Escalator frame 0 is at (10, 40) and frame 2 at (30, 40), so its frames step 10
// pixels to the right.
TEST(SpriteTable, KeepsTheFixedRectangles) {
    const FixedFrame cases[] = {
        {SpriteId::WhitePixel, 0, 0, 511, 1, 1},
        {SpriteId::Tile123A, 0, 210, 410, 10, 10},
        {SpriteId::Tile1238, 0, 220, 410, 10, 10},
        {SpriteId::Tile123B, 0, 230, 410, 10, 10},
        {SpriteId::Tile1236, 0, 210, 420, 10, 10},
        {SpriteId::Tile1235, 0, 220, 420, 10, 10},
        {SpriteId::Tile1237, 0, 230, 420, 10, 10},
        {SpriteId::Tile123C, 0, 210, 430, 10, 10},
        {SpriteId::Tile1249, 0, 80, 160, 10, 10},
        {SpriteId::Tile124A, 0, 0, 40, 10, 10},
        {SpriteId::Tile124E, 0, 0, 0, 10, 10},
        {SpriteId::Tile124F, 0, 60, 10, 10, 10},
        {SpriteId::Escalator, 0, 10, 40, 10, 10},
        {SpriteId::Escalator, 2, 30, 40, 10, 10},
        {SpriteId::WaterfallA, 1, 150, 170, 10, 10},
        {SpriteId::WaterfallA, 2, 170, 170, 10, 10},
        {SpriteId::WaterfallOverlayA, 1, 260, 160, 10, 10},
        {SpriteId::WaterfallB, 2, 200, 160, 10, 10},
        {SpriteId::WaterfallOverlayB, 0, 270, 160, 10, 10},
        {SpriteId::WaterfallOverlayB, 1, 280, 160, 10, 10},
        {SpriteId::LiquidC, 0, 110, 170, 10, 10},
        {SpriteId::LiquidC, 2, 130, 170, 10, 10},
        {SpriteId::LiquidD, 0, 150, 160, 10, 10},
        {SpriteId::LiquidD, 2, 170, 160, 10, 10},
        {SpriteId::Player, 0, 100, 160, 10, 10},
        {SpriteId::Player, 1, 110, 160, 10, 10},
        {SpriteId::Mine, 0, 60, 0, 10, 10},
        {SpriteId::Mine, 2, 80, 0, 10, 10},
        {SpriteId::Screen512x260, 0, 0, 764, 512, 260},
        {SpriteId::Screen512x64, 0, 0, 700, 512, 64},
        {SpriteId::Screen128x128, 0, 0, 512, 128, 128},
        {SpriteId::Screen256x32, 0, 256, 512, 256, 32},
        {SpriteId::Screen246x125, 0, 256, 544, 246, 125},
        {SpriteId::Screen270x136, 0, 512, 888, 270, 136},
        {SpriteId::Screen212x136, 0, 797, 888, 212, 136},
    };
    for (const FixedFrame& c : cases) {
        const SpriteDef& s = sprite(c.id);
        // Stops before frameRect can be asked for a frame that the sprite does not have.
        ASSERT_LT(c.frame, s.frameCount) << s.name;
        Rect r = frameRect(s, c.frame);
        EXPECT_EQ(r.x, c.x) << s.name << " frame " << c.frame;
        EXPECT_EQ(r.y, c.y) << s.name << " frame " << c.frame;
        EXPECT_EQ(r.w, c.w) << s.name;
        EXPECT_EQ(r.h, c.h) << s.name;
    }
}

// Most counts are exact; UploadingBit, PizzaBlock and PizzaPattern only need at least the listed
// number of frames.
TEST(SpriteTable, FrameCountsOfTheSharedSprites) {
    const std::pair<SpriteId, int> cases[] = {
        {SpriteId::Font8, 256},
        {SpriteId::Font, 66},
        {SpriteId::Escalator, 3},
        {SpriteId::WaterfallA, 3},
        {SpriteId::WaterfallOverlayA, 2},
        {SpriteId::WaterfallB, 3},
        {SpriteId::WaterfallOverlayB, 2},
        {SpriteId::LiquidC, 3},
        {SpriteId::LiquidD, 3},
        {SpriteId::GlitchBlock, 10},
        {SpriteId::GlitchOverlay, 8},
        {SpriteId::GlitchOverlay16, 8},
        {SpriteId::GlitchOverlay8, 8},
        {SpriteId::GlitchOverlay4, 8},
        {SpriteId::GlitchOverlay2, 8},
        {SpriteId::GlitchOverlay1, 8},
        {SpriteId::Player, 2},
        {SpriteId::Mine, 3},
        {SpriteId::WhiteBlock, 64},
        {SpriteId::PizzaBlock, 10},
        {SpriteId::PizzaPattern, 10},
        {SpriteId::UploadingBit, 16},
        {SpriteId::RedavBlock, 3},
    };
    for (auto [id, atLeast] : cases) {
        const SpriteDef& s = sprite(id);
        if (id == SpriteId::UploadingBit || id == SpriteId::PizzaBlock || id == SpriteId::PizzaPattern)
            EXPECT_GE(s.frameCount, atLeast) << s.name; // drawn with frames picked up to these counts
        else
            EXPECT_EQ(s.frameCount, atLeast) << s.name;
    }
}

// Font8 lays out 16 cells of 10 pixels per row from (512, 640); frame 37 gives x = 512 + 5 * 10 =
// 562 and y = 640 + 2 * 10 = 660. Font lays out 33 per row from (80, 180); frame 40 gives x = 80 +
// 7 * 10 = 150 and y = 190.
TEST(SpriteTable, FontsFollowTheirGridRules) {
    const SpriteDef& font8 = sprite(SpriteId::Font8);
    for (int i = 0; i < 256; ++i) {
        FramePos p = framePos(font8, i);
        EXPECT_EQ(p.x, 512 + (i % 16) * 10) << i;
        EXPECT_EQ(p.y, 640 + (i / 16) * 10) << i;
    }
    const SpriteDef& font = sprite(SpriteId::Font);
    for (int i = 0; i < 66; ++i) {
        FramePos p = framePos(font, i);
        EXPECT_EQ(p.x, 80 + (i % 33) * 10) << i;
        EXPECT_EQ(p.y, 180 + (i / 33) * 10) << i;
    }
}

// The box edges are inclusive, as the next test treats them: a right edge of 7 is the eighth
// column.
TEST(SpriteTable, PlayerOriginAndBox) {
    const SpriteDef& p = sprite(SpriteId::Player);
    EXPECT_EQ(p.originX, 5);
    EXPECT_EQ(p.originY, 5);
    ASSERT_TRUE(p.box.has_value());
    EXPECT_EQ(p.box->left, 4);
    EXPECT_EQ(p.box->right, 7);
    EXPECT_EQ(p.box->top, 0);
    EXPECT_EQ(p.box->bottom, 9);
}

// Box edges are inclusive, so right can be at most frameWidth - 1, and left <= right keeps every
// box at least one pixel wide; the same rules hold vertically.
TEST(SpriteTable, BoxesLieInsideTheirFrames) {
    for (const SpriteDef& s : sprites) {
        if (!s.box) continue;
        EXPECT_LE(0, s.box->left) << s.name;
        EXPECT_LE(s.box->left, s.box->right) << s.name;
        EXPECT_LT(s.box->right, s.frameWidth) << s.name;
        EXPECT_LE(0, s.box->top) << s.name;
        EXPECT_LE(s.box->top, s.box->bottom) << s.name;
        EXPECT_LT(s.box->bottom, s.frameHeight) << s.name;
    }
}

// The palette row is treated as a rectangle one pixel high and paletteSize wide; a frame may end
// exactly on the atlas edge, because its right and bottom edges are exclusive.
TEST(SpriteTable, EveryFrameLiesInsideTheAtlasAndOffThePalette) {
    const Rect palette{paletteX, paletteY, paletteSize, 1};
    for (const SpriteDef& s : sprites)
        for (int i = 0; i < s.frameCount; ++i) {
            Rect r = frameRect(s, i);
            EXPECT_GE(r.x, 0) << s.name << " frame " << i;
            EXPECT_GE(r.y, 0) << s.name << " frame " << i;
            EXPECT_LE(r.x + r.w, atlasSize) << s.name << " frame " << i;
            EXPECT_LE(r.y + r.h, atlasSize) << s.name << " frame " << i;
            EXPECT_FALSE(overlap(r, palette)) << s.name << " frame " << i << " covers the palette row";
        }
}

// Compares every pair of frames across all sprites, frames of the same sprite included, so the
// work grows with the square of the total frame count.
TEST(SpriteTable, NoTwoFramesShareAPixel) {
    // Frames meant to show the same picture would be listed here as pairs of sprite names; the
    // table has none yet.
    const std::set<std::pair<std::string_view, std::string_view>> shared = {};
    // Keeps the sprite and frame index beside the rectangle, only so that a failure can name both
    // frames.
    struct Placed {
        const SpriteDef* sprite;
        int frame;
        Rect rect;
    };
    std::vector<Placed> all;
    for (const SpriteDef& s : sprites)
        for (int i = 0; i < s.frameCount; ++i)
            all.push_back({&s, i, frameRect(s, i)});
    // b starts at a + 1, so each pair is tested once and no frame is compared with itself.
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            if (!overlap(all[a].rect, all[b].rect)) continue;
            // The name pair is looked up only in table order, as (earlier row, later row).
            if (shared.count({all[a].sprite->name, all[b].sprite->name})) continue;
            ADD_FAILURE() << all[a].sprite->name << " frame " << all[a].frame << " overlaps "
                          << all[b].sprite->name << " frame " << all[b].frame;
        }
}
