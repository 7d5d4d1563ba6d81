// Text in the game's 10 x 10 bitmap font ('=' to '~'): '#' breaks the line, ':' shows as '@',
// other characters without a glyph still advance the pen. drawTextExt also takes in-line
// colour codes (13 red, 9 green, 8 blue, 0 back to the call's colour).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern int32_t textAlign; // 0 left-aligned, 1 each line centred on x

struct Glyph {
    int frame; // font frame (character code - 61)
    int x, y;
    uint32_t colour;
};

// Where each glyph of drawText lands.
std::vector<Glyph> layoutText(float x, float y, const std::string& text, int align);
// Where each glyph of drawTextExt lands, with its colour.
std::vector<Glyph> layoutTextExt(float x, float y, const std::string& text, float scale, uint32_t colour);

void drawText(float x, float y, const std::string& text);
void drawTextExt(float x, float y, const std::string& text, float scale, float alpha, uint32_t colour);
