// Entity queries, drawing helpers and the object factory's lookup.
#include "game/Entity.h"

#include "game/Atlas.h"
#include "game/ObjectRegistry.h"
#include "game/ObjectTypeTable.h"
#include "game/scVelmosRoom.h"

#include <cmath>

// Keeps the box's other fields and replaces only its position, truncated toward zero. For example,
// x = 3.7 gives 3 and x = -0.5 gives 0.
Rect Entity::placedBox() const {
    Rect r = box;
    r.x = static_cast<int32_t>(x);
    r.y = static_cast<int32_t>(y);
    return r;
}

// Returns null for ids beyond the maker table or with no maker.
std::unique_ptr<Entity> createObject(uint16_t typeId) {
    if (typeId < objectMakers.size() && objectMakers[typeId]) {
        std::unique_ptr<Entity> e = objectMakers[typeId]();
        // Markers count under no type whatever row made them; every other class carries its row.
        if (e->typeId != ObjectTypes::noType) e->typeId = typeId;
        return e;
    }
    return nullptr;
}

std::string objectClassName(uint16_t typeId) {
    if (typeId > ObjectTypes::lastId) return std::string();
    return std::string(ObjectTypes::names[typeId]);
}

// Scans the table linearly from firstId to lastId and returns the first name that matches.
uint16_t objectTypeId(const std::string& className) {
    for (uint16_t id = ObjectTypes::firstId; id <= ObjectTypes::lastId; ++id)
        if (ObjectTypes::names[id] == className) return id;
    return 0;
}

// The query takes its corner from the smaller coordinates and its size from the absolute
// differences. For example, corners (10,20) and (4,8) give position 4,8 and size 6 x 12. The
// result is the first entity in room order of that type whose placed box overlaps.
Entity* collisionRectangle(Entity* self, float x1, float y1, float x2, float y2, uint16_t typeId, bool notSelf) {
    if (!self || !self->room) return nullptr;
    Rect query{static_cast<int32_t>(std::fmin(x1, x2)), static_cast<int32_t>(std::fmin(y1, y2)), 0, 0,
               static_cast<int32_t>(std::fabs(x2 - x1)), static_cast<int32_t>(std::fabs(y2 - y1))};
    for (Entity* e : self->room->entities) {
        if (e->typeId != typeId || (notSelf && e == self)) continue;
        if (Quenda::boxesOverlap(query, e->placedBox())) return e;
    }
    return nullptr;
}

float distanceTo(const Entity* self, float x, float y) {
    return std::sqrt((self->x - x) * (self->x - x) + (self->y - y) * (self->y - y));
}

// Gives 0 when there is no room or the room counts none of the type. When self is the only one of
// the type, the 10000000 starting value is returned.
float distanceToNearest(Entity* self, uint16_t typeId) {
    if (!self->room || self->room->typeCount[typeId] == 0) return 0.0f;
    float best = 10000000.0f;
    for (Entity* e : self->room->entities)
        if (e != self && e->typeId == typeId) best = std::fmin(best, distanceTo(self, e->x, e->y));
    return best;
}

// Moves exactly speed along the computed angle on each call, whatever the distance, so it can step
// past the point.
void moveByAngleTo(Entity* self, float x, float y, float speed) {
    float degrees = static_cast<float>(std::atan2(y - self->y, x - self->x) * 180.0 / 3.1415926535);
    double a = degrees * 3.1415926535 / 180.0;
    self->x += static_cast<float>(std::cos(a) * speed);
    self->y -= static_cast<float>(std::sin(a) * speed);
}

// With no current room the entity is not added. The unique_ptr parameter then destroys it when the
// function returns.
Entity* instanceCreate(float x, float y, std::unique_ptr<Entity> entity) {
    scVelmosRoom* room = currentRoomScene;
    return room ? room->addEntity(x, y, std::move(entity)) : nullptr;
}

// Flips, scale, alpha and colour are reset on every call because one sprite is shared by every
// entity drawing it. A null sprite draws nothing.
void drawSpriteExt(Quenda::Sprite* s, int frame, float x, float y, float scale, float alpha, uint32_t colour) {
    if (!s) return;
    s->setCurrentInstance(frame);
    s->setPosition(std::trunc(x), std::trunc(y));
    s->setFlipX(false);
    s->setFlipY(false);
    s->setScale(scale, scale);
    s->setAlpha(alpha);
    s->setColor(colour);
    s->draw();
}

void drawSprite(Quenda::Sprite* s, int frame, float x, float y) { drawSpriteExt(s, frame, x, y, 1.0f, 1.0f, 0xFFFFFFFF); }

// Stretches the one-pixel white sprite to the rectangle's size. Alpha comes from the top byte, so
// 0x80FF0000 gives 128/255, about 0.5.
void drawRectangleColour(float x1, float y1, float x2, float y2, uint32_t colour) {
    Quenda::Sprite* s = atlasSprite(SpriteTable::SpriteId::WhitePixel);
    if (!s) return;
    s->setCurrentInstance(0);
    s->setPosition(std::fmin(x1, x2), std::fmin(y1, y2));
    s->setFlipX(false);
    s->setFlipY(false);
    s->setScale(std::fabs(x2 - x1), std::fabs(y2 - y1));
    s->setAlpha(((colour >> 24) & 0xFF) / 255.0f);
    s->setColor(colour);
    s->draw();
}

void drawRectangle(float x1, float y1, float x2, float y2, uint8_t r, uint8_t g, uint8_t b) {
    drawRectangleColour(x1, y1, x2, y2, 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
}

// h, s and v run from 0 to 255, and h is scaled to degrees. For example, h = 85 gives hue 120,
// sector 2 and f = 0. With s = v = 255 that yields r = 0, g = 1, b = 0, so the result is
// 0xFF00FF00.
uint32_t makeColourHsv(int h, int s, int v) {
    if (s == 0) return v == 255 ? 0xFFFFFFFFu : 0xFF000000u;
    double hue = h / 255.0 * 360.0, sat = s / 255.0, val = v / 255.0;
    int sector = static_cast<int>(std::floor(hue / 60.0)) % 6;
    double f = hue / 60.0 - std::floor(hue / 60.0);
    double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    double r, g, b;
    switch (sector) {
    case 0: r = val, g = t, b = p; break;
    case 1: r = q, g = val, b = p; break;
    case 2: r = p, g = val, b = t; break;
    case 3: r = p, g = q, b = val; break;
    case 4: r = t, g = p, b = val; break;
    default: r = val, g = p, b = q; break;
    }
    // The product is truncated and then masked to one byte, so 1.0 gives 255.
    auto c = [](double x) { return static_cast<uint32_t>(x * 255.0) & 0xFF; };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}
