// The entity base every room object derives from, the object factory (type id → class), and
// the queries and drawing helpers entity code uses.
#pragma once

#include "QuendaFramework/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

class scVelmosRoom;

using Rect = Quenda::BoundingBox;

class Entity {
  public:
    virtual ~Entity() = default;
    virtual void create() {}
    virtual void beginStep() {}
    virtual void step() {}
    virtual void endStep() {}
    virtual void draw() {}
    virtual void destroy() {}

    scVelmosRoom* room = nullptr;
    uint8_t dead = 0;
    float x = 0.0f, y = 0.0f;
    float imageIndex = 0.0f, imageSpeed = 0.0f;
    uint16_t typeId = 65535;
    Quenda::Sprite* sprite = nullptr;
    Rect box;
    int32_t depth = 0;
    uint8_t visible = 1;
    int32_t reserved1 = 0, reserved2 = 0;

    // The box placed at the entity's position (truncated), as collision tests see it.
    Rect placedBox() const;

    // Hooks the world step's K key calls on every obj_player; the player class overrides them
    // and every other class keeps these answers. ("Marked dead" is the `dead` field above.)
    // The player's tool-busy field: while non-zero the K key leaves that player where it is.
    virtual int32_t toolBusy() const { return 0; }
    // Copies the player's tool flag into the world when the K key sends the player back.
    virtual void copyToolFlagToWorld() {}
};

// ---- factory --------------------------------------------------------------------------------

// A new entity of the class a room file's type id names, or null for ids that name none.
std::unique_ptr<Entity> createObject(uint16_t typeId);
// The class name of a type id ("" when none), and the id of a class name (0 when none).
std::string objectClassName(uint16_t typeId);
uint16_t objectTypeId(const std::string& className);

// ---- queries (on the entity's room) ------------------------------------------------------------

Entity* collisionRectangle(Entity* self, float x1, float y1, float x2, float y2, uint16_t typeId, bool notSelf);
float distanceTo(const Entity* self, float x, float y);
float distanceToNearest(Entity* self, uint16_t typeId);
void moveByAngleTo(Entity* self, float x, float y, float speed);
Entity* instanceCreate(float x, float y, std::unique_ptr<Entity> entity);

// ---- drawing --------------------------------------------------------------------------------

void drawSprite(Quenda::Sprite* sprite, int frame, float x, float y);
void drawSpriteExt(Quenda::Sprite* sprite, int frame, float x, float y, float scale, float alpha, uint32_t colour);
void drawRectangle(float x1, float y1, float x2, float y2, uint8_t r, uint8_t g, uint8_t b);
void drawRectangleColour(float x1, float y1, float x2, float y2, uint32_t colour);
uint32_t makeColourHsv(int h, int s, int v);
