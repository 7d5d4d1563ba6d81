// The game's random generator.
#include "game/Random.h"

#include <gtest/gtest.h>

TEST(Random, XorshiftSequence) {
    // From 1: 1 ^ 1<<21 = 0x200001; ^ rotr3 = 0x20240001; ^ <<4 = 0x22640011 (576978961).
    randomState = 1;
    // 961 is the new state 576978961 modulo 1000.
    EXPECT_EQ(randomBelow(1000), 961u);
    EXPECT_EQ(randomState, 0x22640011u);
}

TEST(Random, ZeroStateStaysZero) {
    // Xorshift maps 0 to 0, so every helper gives its lowest answer and the state never changes.
    randomState = 0;
    EXPECT_EQ(randomBelow(10), 0u);
    EXPECT_EQ(randomReal(5.0f), 0.0f);
    EXPECT_EQ(randomChoose(3.0f, 4.0f), 3.0f);
    EXPECT_EQ(randomState, 0u);
}

TEST(Random, RealStaysInRange) {
    randomState = 12345;
    // The check takes 1000 draws and allows both ends of the range.
    for (int i = 0; i < 1000; ++i) {
        float r = randomReal(0.2f);
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 0.2f);
    }
}
