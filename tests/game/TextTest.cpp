// Text layout: centring, line breaks, ':' as '@', glyph-less characters, colour codes, scale.
#include "game/Text.h"

#include <gtest/gtest.h>

TEST(Text, CentredLines) {
    // '#' breaks the line: AB starts at 90 about x 100, and C drops one 10-pixel line to y 60.
    auto g = layoutText(100, 50, "AB#C", 1);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].x, 90);
    EXPECT_EQ(g[1].x, 100);
    EXPECT_EQ(g[2].x, 100);
    EXPECT_EQ(g[2].y, 60);
    EXPECT_EQ(g[0].frame, 'A' - 61);
}

TEST(Text, SpacesDigitsAndColons) {
    // The space and the digit each take a 10-pixel cell but no glyph, so B is 20 after A and ':'
    // (drawn with the frame of '@') sits at 40.
    auto g = layoutText(0, 0, "A B1:", 0);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].x - g[0].x, 20);
    EXPECT_EQ(g[2].frame, '@' - 61);
    EXPECT_EQ(g[2].x, 40);
}

TEST(Text, ExtScaleAndColours) {
    auto g = layoutTextExt(10.7f, 0, std::string("A\rB\0C#D", 7), 2.0f, 0xFF123456u);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].x, 10);
    EXPECT_EQ(g[1].x, 30);
    EXPECT_EQ(g[1].colour, 0xFFFF0000u);
    EXPECT_EQ(g[2].colour, 0xFF123456u);
    EXPECT_EQ(g[3].x, 10);
    EXPECT_EQ(g[3].y, 20);
    auto h = layoutTextExt(0, 0, "AAA", 1.5f, 0);
    EXPECT_EQ(h[1].x, 15);
    EXPECT_EQ(h[2].x, 30);
}
