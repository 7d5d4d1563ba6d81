// The game's sprites: one engine sprite per row of the sprite table, all on the one atlas
// texture, plus the 16-colour palette read from the atlas image. Built once at start.
#pragma once

#include "QuendaFramework/Sprite.h"
#include "QuendaFramework/Texture.h"
#include "game/SpriteTable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Quenda {
class Renderer;
}

struct Atlas {
    Quenda::Texture texture;
    std::array<std::unique_ptr<Quenda::Sprite>, SpriteTable::spriteCount> sprites;
    uint32_t palette[16] = {};
};
extern Atlas atlas;

// Loads the atlas image and makes every sprite of the table, in table order.
void buildAtlas(Quenda::Renderer* renderer);
// The sprite of a table row (null before buildAtlas).
Quenda::Sprite* atlasSprite(SpriteTable::SpriteId id);
// A sprite with one frame at (x, y) of w x h; and one with n frames of w x h to be set by the caller.
std::unique_ptr<Quenda::Sprite> makeSprite(Quenda::Renderer* renderer, int x, int y, int w, int h);
std::unique_ptr<Quenda::Sprite> makeSpriteFrames(Quenda::Renderer* renderer, int n, int w, int h);
