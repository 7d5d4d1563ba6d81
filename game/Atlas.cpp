// Building the atlas sprites from the sprite table.
#include "game/Atlas.h"

#include "QuendaFramework/Renderer.h"

// Shared by every file that draws. Its sprite slots stay null until buildAtlas fills them, and
// each sprite points at this one texture.
Atlas atlas;

// The sprite is bound to the atlas texture and gets n instances, each of size w x h, with position
// and origin at 0,0. The frame rectangles are left for the caller to set with setFrame, as
// makeSprite and buildAtlas do.
std::unique_ptr<Quenda::Sprite> makeSpriteFrames(Quenda::Renderer* renderer, int n, int w, int h) {
    auto s = std::make_unique<Quenda::Sprite>(renderer);
    s->setTexture(&atlas.texture);
    s->setInstanceCount(static_cast<uint32_t>(n));
    s->setPosition(0, 0);
    s->setSize(static_cast<float>(w), static_cast<float>(h));
    s->setOrigin(0, 0);
    return s;
}

std::unique_ptr<Quenda::Sprite> makeSprite(Quenda::Renderer* renderer, int x, int y, int w, int h) {
    auto s = makeSpriteFrames(renderer, 1, w, h);
    s->setFrame(0, x, y, w, h);
    return s;
}

void buildAtlas(Quenda::Renderer* renderer) {
    atlas.texture.loadTexture("GRAPHICS/zaze_the_alltexture.png");
    // The atlas is 1024 x 1024 whatever the file says, so frame rectangles stay put.
    atlas.texture.widthU = atlas.texture.heightU = 1024;
    // Reads 16 palette entries from image row 512, columns 512 to 527. Each entry stays 0 when the
    // loaded image is not 1024 x 1024 or has no pixels. For i = 0 the byte offset is (511 * 1024 +
    // 512) * 4 = 2095104.
    for (int i = 0; i < 16; ++i) {
        atlas.palette[i] = 0;
        const auto& px = atlas.texture.pixels;
        if (atlas.texture.width != 1024 || atlas.texture.height != 1024 || px.empty()) continue;
        // Texture rows are stored upside down: image row 512 is texture row 511.
        std::size_t at = (static_cast<std::size_t>(1023 - 512) * 1024 + 512 + i) * 4;
        // Packs the pixel's fourth byte into the top 8 bits and the first three bytes below it,
        // giving 0xAARRGGBB. drawRectangleColour reads alpha from the top byte in the same way.
        atlas.palette[i] = (uint32_t(px[at + 3]) << 24) | (uint32_t(px[at]) << 16) | (uint32_t(px[at + 1]) << 8) |
                           uint32_t(px[at + 2]);
    }
    // Builds one sprite per table row and stores it at the row's id. The row's origin replaces the
    // 0,0 set by makeSpriteFrames. A bounding box is set only when the row has one.
    for (const SpriteTable::SpriteDef& def : SpriteTable::sprites) {
        auto s = makeSpriteFrames(renderer, def.frameCount, def.frameWidth, def.frameHeight);
        for (int i = 0; i < def.frameCount; ++i) {
            SpriteTable::FramePos p = SpriteTable::framePos(def, i);
            s->setFrame(static_cast<uint32_t>(i), p.x, p.y, def.frameWidth, def.frameHeight);
        }
        s->setOrigin(def.originX, def.originY);
        if (def.box) s->setBoundingBox(def.box->left, def.box->right, def.box->top, def.box->bottom);
        atlas.sprites[static_cast<std::size_t>(def.id)] = std::move(s);
    }
}

// The id is not range-checked here.
Quenda::Sprite* atlasSprite(SpriteTable::SpriteId id) { return atlas.sprites[static_cast<std::size_t>(id)].get(); }
