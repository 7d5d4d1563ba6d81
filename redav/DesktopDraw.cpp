// The desktop's widgets, drawn from the atlas: the 8-bit font's glyphs and the white pixel
// stretched into rectangles. Drawn without the room camera's offset.
#include "redav/DesktopDraw.h"

#include "QuendaFramework/Sprite.h"
#include "game/Atlas.h"
#include "game/Entity.h"

namespace {
// Darker shade of a colour for frame shadows.
uint32_t shade(uint32_t c) {
    const uint32_t r = ((c >> 16) & 0xFF) / 2, g = ((c >> 8) & 0xFF) / 2, b = (c & 0xFF) / 2;
    return (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Runs a drawing with the sprite view offset at 0, so desktop pixels are screen pixels.
template <typename F> void unshifted(F&& f) {
    const int32_t ox = Quenda::viewOffsetX, oy = Quenda::viewOffsetY;
    Quenda::viewOffsetX = 0;
    Quenda::viewOffsetY = 0;
    f();
    Quenda::viewOffsetX = ox;
    Quenda::viewOffsetY = oy;
}
} // namespace

void drawText8(int x, int y, const std::string& text, uint32_t colour) {
    Quenda::Sprite* font = atlasSprite(SpriteTable::SpriteId::Font8);
    if (!font) return;
    const float alpha = ((colour >> 24) & 0xFF) / 255.0f;
    unshifted([&] {
        int pen = x;
        for (unsigned char c : text) {
            if (c != ' ')
                drawSpriteExt(font, c, static_cast<float>(pen), static_cast<float>(y), 1.0f, alpha, colour);
            pen += 10;
        }
    });
}

void fillRect(int x, int y, int w, int h, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    unshifted([&] {
        drawRectangleColour(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                            static_cast<float>(y + h), colour);
    });
}

void drawButton(int x, int y, int w, int h, const std::string& label, uint32_t face, uint32_t ink, bool lit) {
    // A raised key: ink outline, face, a darker lower-right edge; lit keys look pressed in.
    fillRect(x, y, w, h, ink);
    fillRect(x + 1, y + 1, w - 2, h - 2, face);
    if (lit) {
        fillRect(x + 1, y + 1, w - 2, 2, shade(face));
        fillRect(x + 1, y + 1, 2, h - 2, shade(face));
    } else {
        fillRect(x + 1, y + h - 3, w - 2, 2, shade(face));
        fillRect(x + w - 3, y + 1, 2, h - 2, shade(face));
    }
    const int textW = 10 * static_cast<int>(label.size());
    const int tx = x + (w - textW) / 2 + (lit ? 1 : 0);
    const int ty = y + (h - 10) / 2 + (lit ? 1 : 0);
    drawText8(tx, ty, label, ink);
}

void drawCheckbox(int x, int y, bool checked, bool secondFlag, const std::string& label, uint32_t face,
                  uint32_t ink) {
    // A 20 x 10 box (two cells), filled inside when checked; the second flag shows a dot.
    fillRect(x, y, 20, 10, ink);
    fillRect(x + 1, y + 1, 18, 8, face);
    if (checked)
        fillRect(x + 3, y + 3, 14, 4, ink);
    else if (secondFlag)
        fillRect(x + 8, y + 3, 4, 4, ink);
    drawText8(x + 30, y, label, ink);
}
