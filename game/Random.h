// The game's one random generator: a 32-bit xorshift state shared by everything.
// A state of 0 stays 0 and every draw then gives 0 (or the first choice).
#pragma once

#include <cstdint>

extern uint32_t randomState;

// Steps the state once and returns it (0 stays 0).
uint32_t randomStep();
// x mod n after one step; 0 while the state is 0.
uint32_t randomBelow(uint32_t n);
// m * s / 4294967295 for the stepped state s.
float randomReal(float m);
// a for an even new state, b for an odd one; a while the state is 0.
float randomChoose(float a, float b);
