// Sprite state without drawing (fixed-function mode needs no GL calls for these): instances,
// frames, positions, bounding boxes, colours, alpha; and box overlap.
#include "QuendaFramework/GL.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/Sprite.h"
#include "QuendaFramework/Texture.h"

#include <gtest/gtest.h>

using namespace Quenda;

namespace {
struct FixedSprite {
    Renderer renderer{nullptr, 1};
    Texture atlas;
    std::unique_ptr<Sprite> sprite;
    FixedSprite() {
        forceGLVersion(1.5);
        // The 1024 x 1024 size is what frame pixels are divided by to get texture coordinates, as
        // FramesAndPositions checks.
        atlas.widthU = atlas.heightU = 1024;
        // The GL version is forced before the sprite is made, and CurrentInstanceWrapsBothWays
        // checks that the sprite came out with shaderMode false.
        sprite = std::make_unique<Sprite>(&renderer);
        sprite->setTexture(&atlas);
    }
    // Resetting the forced version to 0 on the way out keeps one test's setting from leaking into
    // the next.
    ~FixedSprite() { forceGLVersion(0); }
};
} // namespace

TEST(Sprite, CurrentInstanceWrapsBothWays) {
    FixedSprite f;
    Sprite& s = *f.sprite;
    EXPECT_FALSE(s.shaderMode);
    EXPECT_EQ(s.getInstanceCount(), 1u);
    s.setInstanceCount(3);
    struct {
        int32_t in;
        uint32_t out;
    } cases[] = {{7, 1}, {-1, 2}, {3, 0}, {0, 0}, {-4, 2}, {2, 2}};
    for (const auto& c : cases) {
        s.setCurrentInstance(c.in);
        EXPECT_EQ(s.getCurrentInstance(), c.out) << c.in;
    }
    // Shrinking keeps the current index as it was.
    s.setFrame(1, 10, 20, 30, 40);
    // Dropping to 2 instances leaves the current index at 2, which is past the new count, and
    // frame 1's rectangle survives.
    s.setInstanceCount(2);
    EXPECT_EQ(s.getCurrentInstance(), 2u);
    FrameRect kept = s.getFrame(1);
    EXPECT_EQ(kept.x, 10);
    EXPECT_EQ(kept.h, 40);
}

TEST(Sprite, FramesAndPositions) {
    FixedSprite f;
    Sprite& s = *f.sprite;
    s.setFrame(0, 32, 64, 16, 16);
    // Each value is the frame's pixel value over the atlas size: 32/1024 = 0.03125, 64/1024 =
    // 0.0625 and 16/1024 = 0.015625.
    EXPECT_FLOAT_EQ(s.getU(0), 0.03125f);
    EXPECT_FLOAT_EQ(s.getV(0), 0.0625f);
    EXPECT_FLOAT_EQ(s.getTexWidth(0), 0.015625f);
    EXPECT_FLOAT_EQ(s.getTexHeight(0), 0.015625f);
    FrameRect r = s.getFrame(0);
    EXPECT_EQ(r.x, 32);
    EXPECT_EQ(r.y, 64);
    EXPECT_EQ(r.w, 16);
    EXPECT_EQ(r.h, 16);
    s.setPosition(10.9f, -3.7f);
    // The truncation goes toward zero, so -3.7 gives -3 and not -4.
    EXPECT_EQ(s.getX(), 10.0f);
    EXPECT_EQ(s.getY(), -3.0f);
    s.setX(2.5f);
    EXPECT_EQ(s.getX(), 2.5f); // only setPosition truncates
}

TEST(Sprite, BoundingBoxFollowsOrigin) {
    FixedSprite f;
    Sprite& s = *f.sprite;
    s.setOrigin(8, 16);
    // Worked with origin (8, 16) and edges (2, 13, 0, 15): offX = 2 - 8 = -6, offY = 0 - 16 = -16,
    // w = 13 - 2 + 1 = 12 and h = 15 - 0 + 1 = 16, because both edges count.
    s.setBoundingBox(2, 13, 0, 15);
    BoundingBox b = s.getBoundingBox();
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.offX, -6);
    EXPECT_EQ(b.offY, -16);
    EXPECT_EQ(b.w, 12);
    EXPECT_EQ(b.h, 16);
}

TEST(Sprite, ColourAndAlphaInFixedMode) {
    FixedSprite f;
    Sprite& s = *f.sprite;
    s.setColor(0x80FF0000u);
    EXPECT_EQ(s.getColor(), 0x80FF0000u);
    s.setColor(1, 2, 3, 4);
    // The fourth argument lands in the top byte and the other three fill the lower bytes in order,
    // giving 0x04010203.
    EXPECT_EQ(s.getColor(), 0x04010203u);
    s.setAlpha(0.5f);
    // In fixed mode setAlpha leaves the reading at 0.
    EXPECT_EQ(s.getAlpha(), 0.0f);
}

TEST(Sprite, BoxesOverlapInclusive) {
    // A box spans x + offX to x + offX + w - 1. For example -5 + 1 = -4 reaches -4..0 and meets a
    // at pixel 0, while offX 0 stops at -1; and 20 - 11 = 9 covers 9..10, which overlaps.
    BoundingBox a{0, 0, 0, 0, 10, 10}; // pixels 0..9
    struct {
        BoundingBox b;
        bool overlap;
    } cases[] = {
        {{9, 9, 0, 0, 5, 5}, true},    {{10, 0, 0, 0, 5, 5}, false}, {{0, 10, 0, 0, 5, 5}, false},
        {{-5, 0, 0, 0, 5, 5}, false},  {{-5, 0, 1, 0, 5, 5}, true},  {{3, 3, 0, 0, 1, 1}, true},
        {{20, 20, -11, -11, 2, 2}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boxesOverlap(a, c.b), c.overlap) << c.b.x << "," << c.b.y;
        // Each case is checked with the arguments swapped as well, so the test requires the
        // overlap to be symmetric.
        EXPECT_EQ(boxesOverlap(c.b, a), c.overlap);
    }
}
