// xorshift with a rotation in the middle step.
#include "game/Random.h"

uint32_t randomState = 0;

uint32_t randomStep() {
    uint32_t x = randomState;
    // Zero is a fixed point of every shift-xor below, so it is returned at once and the state is
    // not written.
    if (x == 0) return 0;
    x ^= x << 21;
    x ^= (x >> 3) | (x << 29);
    x ^= x << 4;
    randomState = x;
    return x;
}

uint32_t randomBelow(uint32_t n) {
    if (randomState == 0) return 0;
    return randomStep() % n;
}

float randomReal(float m) {
    if (randomState == 0) return 0.0f;
    // Dividing by 2^32 - 1 maps the step onto 0..m; m itself comes only from a step of 4294967295.
    return static_cast<float>(m * static_cast<double>(randomStep()) / 4294967295.0);
}

float randomChoose(float a, float b) {
    if (randomState == 0) return a;
    return (randomStep() & 1u) ? b : a;
}
