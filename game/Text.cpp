// Text layout and drawing with the font sprite.
#include "game/Text.h"

#include "game/Atlas.h"

#include <cmath>

int32_t textAlign = 0;

namespace {
int glyphFrame(char c) {
    // ':' borrows the '@' glyph. The range '=' (61) to '~' (126) maps to frames 0..65 of the
    // 66-frame font, so 'A' (65) gives frame 4. A space or any other code outside that range gives
    // -1.
    if (c == ':') c = '@';
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= '=' && u <= '~') ? u - 61 : -1;
}
} // namespace

std::vector<Glyph> layoutText(float x, float y, const std::string& text, int align) {
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // The first pass counts characters per line so that centring knows each line's width. Every
    // character except '#' counts, whether or not it has a glyph. Counting stops at the 32nd
    // break, and later lines then centre with width 0.
    int widths[32] = {};
    int line = 0;
    for (char c : text) {
        if (c == '#') {
            if (++line >= 32) break;
        } else {
            ++widths[line];
        }
    }
    std::vector<Glyph> out;
    int penX = x0, penY = y0;
    for (char c : text) {
        if (c == '#') {
            penX = x0;
            penY += 10;
            continue;
        }
        int frame = glyphFrame(c);
        if (frame >= 0) {
            int gx = penX;
            if (align == 1) {
                // The line index comes from how far the pen is below y. With y = 5, the third line
                // has penY = 25, which gives l = 2.
                int l = static_cast<int>((penY - y) / 10);
                int w = (l >= 0 && l < 32) ? widths[l] : 0;
                // Each glyph of a line is shifted left by half the line's character count, rounded
                // down, times 10. A 5-character line at x = 100 starts at 100 - 2 * 10 = 80.
                gx = penX - (w / 2) * 10;
            }
            out.push_back({frame, gx, penY, 0});
        }
        // The pen advances for every character that is not '#', so spaces and other characters
        // without a glyph still take a 10-pixel cell.
        penX += 10;
    }
    return out;
}

std::vector<Glyph> layoutTextExt(float x, float y, const std::string& text, float scale, uint32_t colour) {
    std::vector<Glyph> out;
    int startX = static_cast<int>(x);
    int penX = startX, penY = static_cast<int>(y);
    uint32_t current = colour;
    for (char c : text) {
        switch (c) {
        // The line and pen steps scale with the glyph size, and the int cast truncates them: scale
        // 1.5 moves 15 pixels per line or glyph.
        case '#': penX = startX, penY = static_cast<int>(penY + scale * 10); continue;
        // Colour codes apply to the glyphs that follow and take no cell. Code 0 returns to the
        // colour passed to the call.
        case 0: current = colour; continue;
        case 13: current = 0xFFFF0000u; continue;
        case 9: current = 0xFF00FF00u; continue;
        case 8: current = 0xFF0000FFu; continue;
        default: break;
        }
        int frame = glyphFrame(c);
        if (frame >= 0) out.push_back({frame, penX, penY, current});
        penX = static_cast<int>(penX + scale * 10);
    }
    return out;
}

void drawText(float x, float y, const std::string& text) {
    Quenda::Sprite* font = atlasSprite(SpriteTable::SpriteId::Font);
    if (!font) return;
    // Each glyph sets the shared font sprite's frame and position and then draws it, so one sprite
    // serves the whole string.
    for (const Glyph& g : layoutText(x, y, text, textAlign)) {
        font->setCurrentInstance(g.frame);
        font->setPosition(static_cast<float>(g.x), static_cast<float>(g.y));
        font->draw();
    }
}

void drawTextExt(float x, float y, const std::string& text, float scale, float alpha, uint32_t colour) {
    Quenda::Sprite* font = atlasSprite(SpriteTable::SpriteId::Font);
    if (!font) return;
    font->setScale(scale, scale);
    font->setAlpha(alpha);
    for (const Glyph& g : layoutTextExt(x, y, text, scale, colour)) {
        font->setColor(g.colour);
        font->setCurrentInstance(g.frame);
        font->setPosition(static_cast<float>(g.x), static_cast<float>(g.y));
        font->draw();
    }
    // drawText sets neither alpha nor colour, so both go back to opaque white for later calls on
    // the same font sprite.
    font->setAlpha(1.0f);
    font->setColor(0xFFFFFFFFu);
}
