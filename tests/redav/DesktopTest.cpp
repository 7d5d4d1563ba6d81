// The desktop's colour numbers and hit-test rules.
#include "redav/REDAVDesktop.h"

#include <gtest/gtest.h>

TEST(DesktopColours, FixedSetAndPaletteAndKeep) {
    resetDesktop();
    REDAVDesktop& d = desktop();
    for (int i = 0; i < 16; ++i) d.palette[i] = 0xFF000000u | static_cast<uint32_t>(i);
    EXPECT_EQ(d.resolveColour(1004), 0xFFAA0000u);
    EXPECT_EQ(d.resolveColour(1015), 0xFFFFFFFFu);
    EXPECT_EQ(d.resolveColour(3), 0xFF000003u);
    EXPECT_EQ(d.resolveColour(1016), 0xFF000000u | (1016 % 16));
    EXPECT_EQ(d.resolveColour(35), 0xFF000003u);
    EXPECT_EQ(d.resolveColour(-3) & 0xFF000000u, 0xFF000000u);
}
