// The desktop's drawing primitives: the 8-bit font (256 glyphs of 10 x 10 on the atlas),
// filled rectangles, framed buttons, checkboxes, dialog boxes. Pixel coordinates on the
// 320 x 480 screen; the caller adds the application area's offset.
#pragma once

#include <cstdint>
#include <string>

// One line of text in the 8-bit font, each byte a glyph, starting at pixel (x, y).
void drawText8(int x, int y, const std::string& text, uint32_t colour);
void fillRect(int x, int y, int w, int h, uint32_t colour);
// A framed button of w x h pixels with its label centred; `lit` uses the active colours.
void drawButton(int x, int y, int w, int h, const std::string& label, uint32_t face, uint32_t ink, bool lit);
void drawCheckbox(int x, int y, bool checked, bool secondFlag, const std::string& label, uint32_t face,
                  uint32_t ink);
