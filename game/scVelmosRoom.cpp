// Room scene: loading, the update passes, drawing, tiles and the entity lists.
#include "redav/REDAVDesktop.h"
#include "game/scVelmosRoom.h"

#include "QuendaFramework/Buffer.h"
#include "QuendaFramework/GL.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Atlas.h"
#include "game/Random.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

RoomGlobals roomGlobals;
scVelmosRoom* currentRoomScene = nullptr;

using SpriteTable::SpriteId;

// Used both by collision (TILE_SOLID) and by the dimension-mode drawing to choose which cells
// count as walls.
bool isSolidTile(uint16_t code) {
    return (code >= 0x1235 && code <= 0x123D && code != TILE_ESCALATOR) || code == 0x1249 || code == 0x124A ||
           code == 0x124E || code == 0x124F;
}

// typeCount has one slot for every possible uint16_t type id, so indexing by typeId never goes
// past its end.
scVelmosRoom::scVelmosRoom() : tiles(kColumns * kRows, TILE_NONE), typeCount(65536, 0) {}

// The global is cleared only if it still points here, because the next room's begin may already
// have replaced it.
scVelmosRoom::~scVelmosRoom() {
    if (currentRoomScene == this) currentRoomScene = nullptr;
}

// Tile coordinates are shifted by kMinTx/kMinTy into the grid; anything outside reads as
// TILE_NONE, so collision and drawing beyond the edges find nothing.
uint16_t scVelmosRoom::tileAt(int tx, int ty) const {
    int c = tx - kMinTx, r = ty - kMinTy;
    if (c < 0 || c >= kColumns || r < 0 || r >= kRows) return TILE_NONE;
    return tiles[static_cast<std::size_t>(r) * kColumns + c];
}

// Out-of-range writes are ignored. Clearing a ghost cell also destroys the ghost entity nearest
// the cell's centre; for tile (3, 4) that centre is (35, 45).
void scVelmosRoom::setTile(int tx, int ty, uint16_t code) {
    int c = tx - kMinTx, r = ty - kMinTy;
    if (c < 0 || c >= kColumns || r < 0 || r >= kRows) return;
    uint16_t& cell = tiles[static_cast<std::size_t>(r) * kColumns + c];
    if (code == TILE_NONE && cell == TILE_GHOST) {
        if (Entity* ghost = instanceNearest(tx * 10.0f + 5, ty * 10.0f + 5, objectTypeId("obj_ghost"))) {
            ghost->dead = 1;
            destroyEntity(ghost);
        }
        // The player's "held by a ghost" flag is cleared by the player family when it arrives.
    }
    cell = code;
}

// Records are three 16-bit words (code, x, y) read until 0xFFFF or the end of the file. Returns
// false only when the name is "undefined" or the file cannot be read.
bool readRoomRecords(const std::string& name, const std::function<void(uint16_t, int16_t, int16_t)>& record) {
    std::printf("Entering room %s\n", name.c_str());
    Quenda::Buffer buffer;
    if (name == "undefined" || !buffer.readfromfile("ROOMS/" + name + ".velmosroom")) {
        std::printf("UNABLE TO OPEN ROOM \"%s\"\n", name.c_str());
        return false;
    }
    std::clock_t start = std::clock();
    // The loop is also bounded by one second of processor time.
    while (static_cast<double>(std::clock() - start) <= CLOCKS_PER_SEC) {
        // A file without its end marker stops at its end instead of reading zeros for a second.
        if (buffer.cursor + 2 > buffer.size) break;
        uint16_t first = buffer.readuint16();
        if (first == 0xFFFF) break;
        // A record cut off by the end of the file is dropped whole: its missing words would
        // read as 0 and put a stray tile or object at (0, 0).
        if (buffer.cursor + 4 > buffer.size) break;
        int16_t x = buffer.readint16();
        int16_t y = buffer.readint16();
        record(first, x, y);
    }
    return true;
}

// Codes below 0x1234 are objects made by the factory, and a null result is skipped. All other
// codes are tiles written at (x, y) in tile coordinates; the two waterfall codes mark the room as
// having a waterfall.
void scVelmosRoom::loadRecords(const std::string& name, ObjectFactory make) {
    readRoomRecords(name, [this, make](uint16_t code, int16_t x, int16_t y) {
        if (code < 0x1234) {
            if (std::unique_ptr<Entity> e = make(code)) addEntity(x, y, std::move(e));
        } else {
            setTile(x, y, code);
            if (code == 0x1246 || code == 0x124B) hasWaterfall = 1;
        }
    });
}

// All per-room state is cleared before loading, and currentRoomScene is set first so that code
// reaching the room through the global during loading finds this one.
void scVelmosRoom::begin() {
    shakeFrames = shakeMagnitude = 0;
    roomGlobals.cameraX = roomGlobals.cameraY = 0;
    hasWaterfall = 0;
    std::fill(tiles.begin(), tiles.end(), TILE_NONE);
    std::fill(typeCount.begin(), typeCount.end(), 0);
    programState.currentRoomIndex = roomIndex;
    programState.roomMode = 1;
    currentRoomScene = this;
    loadRecords(roomName(roomIndex));
    // With waterfalls switched off, the flag is dropped so the music step stops the "rngg" loop
    // that was started just below.
    if (!world.switches.waterfalls()) hasWaterfall = 0;
    Quenda::SoundBank& bank = Quenda::soundBank();
    bank.loopSound(bank.idOf("SOUNDS/rngg.ogg"));
    for (uint32_t& t : roomGlobals.animTick) t = 0;
    // The player arrives through the spawn points and edge rules once the player family exists.
}

// Entities stay in descending depth order. A new one goes after existing ones of equal depth:
// inserting depth 5 into [10, 5, 0] gives [10, 5, 5new, 0].
void scVelmosRoom::insertByDepth(Entity* e) {
    auto at = std::find_if(entities.begin(), entities.end(), [&](Entity* o) { return o->depth < e->depth; });
    entities.insert(at, e);
}

// The room takes ownership through owned. The type count rises before create(), so the new
// entity's create code already sees its type as present.
Entity* scVelmosRoom::addEntity(float x, float y, std::unique_ptr<Entity> entity) {
    Entity* e = entity.get();
    owned.push_back(std::move(entity));
    e->room = this;
    e->x = x;
    e->y = y;
    ++typeCount[e->typeId];
    insertByDepth(e);
    e->create();
    return e;
}

// The entity leaves the active list but stays in owned, so the pointer kept in destroyed remains
// valid.
void scVelmosRoom::destroyEntity(Entity* e) {
    auto it = std::find(entities.begin(), entities.end(), e);
    if (it != entities.end()) entities.erase(it);
    --typeCount[e->typeId];
    e->destroy();
    destroyed.push_back(e);
}

// Only active entities are searched, the first one found wins a tie, and the result is null when
// none has the type.
Entity* scVelmosRoom::instanceNearest(float x, float y, uint16_t typeId) {
    Entity* best = nullptr;
    double bestDistance = 0;
    for (Entity* e : entities) {
        if (e->typeId != typeId) continue;
        double d = std::hypot(static_cast<double>(e->x) - x, static_cast<double>(e->y) - y);
        if (!best || d < bestDistance) best = e, bestDistance = d;
    }
    return best;
}

// Deactivated entities move to inactive without changing typeCount.
void scVelmosRoom::deactivateAllExcept(Entity* keep) {
    for (std::size_t i = 0; i < entities.size();) {
        if (entities[i] == keep) {
            ++i;
            continue;
        }
        std::printf("DEACTIVATING entity at position %i\n", static_cast<int>(i));
        inactive.push_back(entities[i]);
        entities.erase(entities.begin() + static_cast<long>(i));
    }
}

void scVelmosRoom::deactivateType(uint16_t typeId) {
    for (std::size_t i = 0; i < entities.size();) {
        if (entities[i]->typeId != typeId) {
            ++i;
            continue;
        }
        std::printf("DEACTIVATING entity at position %i\n", static_cast<int>(i));
        inactive.push_back(entities[i]);
        entities.erase(entities.begin() + static_cast<long>(i));
    }
}

// Entities are reinserted by depth rather than appended, so draw order is restored.
void scVelmosRoom::reactivateAll() {
    for (Entity* e : inactive) insertByDepth(e);
    inactive.clear();
}

void scVelmosRoom::reactivateType(uint16_t typeId) {
    std::vector<Entity*> keep;
    for (Entity* e : inactive) {
        if (e->typeId == typeId)
            insertByDepth(e);
        else
            keep.push_back(e);
    }
    inactive = std::move(keep);
}

// The box given by two corners becomes a tile range via floor(/10); x from 15 to 24 checks columns
// 1 and 2. A hit returns sharedRect, which the next hit overwrites.
const Rect* scVelmosRoom::tileCollision(Entity*, float x1, float y1, float x2, float y2, uint16_t code) {
    float left = std::fmin(x1, x2), top = std::fmin(y1, y2);
    float width = std::fabs(x2 - x1), height = std::fabs(y2 - y1);
    if (code == TILE_LIQUID && world.dimensionMode) return nullptr;
    if (code == TILE_ESCALATOR && !world.switches.escalators()) return nullptr;
    int c0 = static_cast<int>(std::floor(left / 10)), c1 = static_cast<int>(std::floor((left + width) / 10));
    int r0 = static_cast<int>(std::floor(top / 10)), r1 = static_cast<int>(std::floor((top + height) / 10));
    // Waterfall tiles count as liquid only while the waterfall switch is on.
    bool falls = world.switches.waterfalls() != 0;
    for (int cx = c0; cx <= c1; ++cx)
        for (int cy = r0; cy <= r1; ++cy) {
            uint16_t t = tileAt(cx, cy);
            bool match;
            if (code == TILE_SOLID)
                match = isSolidTile(t);
            else if (code == TILE_LIQUID)
                match = t == 0x1248 || t == 0x124D || (falls && (t == 0x1246 || t == 0x1247 || t == 0x124B || t == 0x124C));
            else
                match = t == code;
            if (match) {
                sharedRect = Rect{cx * 10, cy * 10, 0, 0, 10, 10};
                return &sharedRect;
            }
        }
    return nullptr;
}

// Only the step pass stops early, when an entity hides the world on the desktop; the other passes
// always run to the end.
void scVelmosRoom::update() {
    roomGlobals.peakEntityCount = std::max(roomGlobals.peakEntityCount, entities.size());
    // Each pass continues after the current entity even when the call removed or added entities
    // at or before it.
    auto pass = [this](void (Entity::*op)(), bool stopWhenHidden) {
        for (std::size_t i = 0; i < entities.size();) {
            std::size_t before = entities.size();
            (entities[i]->*op)();
            if (stopWhenHidden && !desktop().worldShown) return false;
            // The index is moved by how much the list changed size. At i = 4, a step that destroys
            // its own entity shrinks the list by 1, so next is 4, the entity that followed.
            long next = static_cast<long>(i) + 1 + static_cast<long>(entities.size()) - static_cast<long>(before);
            i = next < 0 ? 0 : static_cast<std::size_t>(next);
        }
        return true;
    };
    pass(&Entity::beginStep, false);
    if (!pass(&Entity::step, true)) return;
    pass(&Entity::endStep, false);
    // Frames wrap by the sprite's frame count; with 4 frames, an index of 3.5 plus a speed of 1
    // becomes 0.5.
    for (Entity* e : entities) {
        if (!e->sprite) continue;
        if (e->imageSpeed != 0) e->imageIndex += e->imageSpeed;
        float frames = static_cast<float>(e->sprite->getInstanceCount());
        while (e->imageIndex >= frames) e->imageIndex -= frames;
    }
}

// A tile sits at pixel (tx*10, ty*10). Animated tiles pick their frame as a tick counter modulo
// the sprite's frame count, and escalators and waterfalls draw only while their switches are on.
void scVelmosRoom::drawTile(int tx, int ty, uint16_t code) {
    float px = tx * 10.0f, py = ty * 10.0f;
    uint32_t* tick = roomGlobals.animTick;
    auto animated = [&](SpriteId id, uint32_t counter) {
        Quenda::Sprite* s = atlasSprite(id);
        if (s) drawSprite(s, static_cast<int>(counter % s->getInstanceCount()), px, py);
    };
    bool falls = world.switches.waterfalls() != 0;
    switch (code) {
    case 0x1235: drawSprite(atlasSprite(SpriteId::Tile1235), 0, px, py); break;
    case 0x1236: drawSprite(atlasSprite(SpriteId::Tile1236), 0, px, py); break;
    case 0x1237: drawSprite(atlasSprite(SpriteId::Tile1237), 0, px, py); break;
    case 0x1238: drawSprite(atlasSprite(SpriteId::Tile1238), 0, px, py); break;
    case 0x1239: drawSprite(atlasSprite(SpriteId::Tile1239), 0, px, py); break;
    case 0x123A: drawSprite(atlasSprite(SpriteId::Tile123A), 0, px, py); break;
    case 0x123B: drawSprite(atlasSprite(SpriteId::Tile123B), 0, px, py); break;
    case 0x123C: drawSprite(atlasSprite(SpriteId::Tile123C), 0, px, py); break;
    case 0x123D: drawSprite(atlasSprite(SpriteId::Tile123D), 0, px, py); break;
    case 0x123E:
        if (world.switches.escalators()) animated(SpriteId::Escalator, tick[3]);
        break;
    case 0x1246:
    case 0x1247:
        if (!falls) break;
        animated(SpriteId::WaterfallA, tick[6]);
        if (code == 0x1247) animated(SpriteId::WaterfallOverlayA, tick[6]);
        break;
    case 0x1248: animated(SpriteId::LiquidC, tick[6]); break;
    case 0x1249: drawSprite(atlasSprite(SpriteId::Tile1249), 0, px, py); break;
    case 0x124A: drawSprite(atlasSprite(SpriteId::Tile124A), 0, px, py); break;
    case 0x124B:
    case 0x124C:
        if (!falls) break;
        animated(SpriteId::WaterfallB, tick[6]);
        if (code == 0x124C) animated(SpriteId::WaterfallOverlayB, tick[6]);
        break;
    case 0x124D: animated(SpriteId::LiquidD, tick[6]); break;
    case 0x124E: drawSprite(atlasSprite(SpriteId::Tile124E), 0, px, py); break;
    case 0x124F: drawSprite(atlasSprite(SpriteId::Tile124F), 0, px, py); break;
    default: break;
    }
}

// A room holding a terminal draws only its terminals: no clear, no tiles, no tick advance and no
// shake.
void scVelmosRoom::draw() {
    uint16_t terminalId = objectTypeId("obj_terminal");
    if (has(terminalId)) {
        for (Entity* e : entities)
            if (e->typeId == terminalId) e->draw();
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    uint32_t* tick = roomGlobals.animTick;
    // tick[1] counts draws and each tick[k] for k from 2 to 10 advances every k draws, so tick[6]
    // moves once per six frames.
    ++tick[1];
    for (int k = 2; k <= 10; ++k)
        if (tick[1] % k == 0) ++tick[k];

    if (!world.dimensionMode && !world.glitchMode) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                uint16_t code = tiles[static_cast<std::size_t>(r) * kColumns + c];
                if (code != TILE_NONE) drawTile(c + kMinTx, r + kMinTy, code);
            }
    } else if (world.dimensionMode && !has(objectTypeId("obj_BLACKBLOCK"))) {
        for (int i = 0; i < 32 * 48; ++i) {
            int column = i % 32, row = i / 32;
            if (!isSolidTile(tileAt(column, row))) continue;
            int frame = randomState == 0 ? 3 : 3 + static_cast<int>(randomStep() % 7);
            int j = static_cast<int>(randomBelow(3)) - 1;
            int k = static_cast<int>(randomBelow(3)) - 1;
            drawSprite(atlasSprite(SpriteId::GlitchBlock), frame, column * 10.0f + j, row * 10.0f + k);
        }
    }
    for (Entity* e : entities)
        if (e->visible) e->draw();

    // overlayCells holds bit flags per screen cell. With shaders, the lowest set bit picks the
    // alpha (a value of 6 gives 0.2); without shaders, only single-bit values 1 to 16 are drawn.
    if (world.glitchMode) {
        bool shaders = gameProgram && gameProgram->renderer && gameProgram->renderer->pipeline == 2;
        for (int i = 0; i < 32 * 48; ++i) {
            uint8_t bits = overlayCells[static_cast<std::size_t>(i)];
            if (!bits) continue;
            int frame = randomState == 0 ? 0 : static_cast<int>(randomStep() % 8);
            float px = (i % 32) * 10.0f, py = (i / 32) * 10.0f;
            if (shaders) {
                float alpha = (bits & 1) ? 0.1f : (bits & 2) ? 0.2f : (bits & 4) ? 0.5f : (bits & 8) ? 0.7f : 0.9f;
                drawSpriteExt(atlasSprite(SpriteId::GlitchOverlay), frame, px, py, 1.0f, alpha, 0xFFFFFFFF);
            } else {
                SpriteId id = bits == 16  ? SpriteId::GlitchOverlay16
                              : bits == 8 ? SpriteId::GlitchOverlay8
                              : bits == 4 ? SpriteId::GlitchOverlay4
                              : bits == 2 ? SpriteId::GlitchOverlay2
                              : bits == 1 ? SpriteId::GlitchOverlay1
                                          : SpriteId::Count;
                if (id != SpriteId::Count) drawSprite(atlasSprite(id), frame, px, py);
            }
        }
    }
    // The shake lasts shakeFrames draws, and the last one recenters the camera. Each offset is
    // round(magnitude·s/2³²−1) with a random sign, so with magnitude 1 the offset is 0 or ±1.
    if (shakeFrames > 0) {
        --shakeFrames;
        if (shakeFrames == 0) {
            roomGlobals.cameraX = roomGlobals.cameraY = 0;
        } else {
            auto offset = [&]() {
                double s = randomStep();
                int32_t magnitude = static_cast<int32_t>(std::floor(shakeMagnitude * s / 4294967295.0 + 0.5));
                return (randomStep() & 1u) ? -magnitude : magnitude;
            };
            roomGlobals.cameraX = offset();
            roomGlobals.cameraY = offset();
        }
    }
}
