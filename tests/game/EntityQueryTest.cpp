// The queries room objects ask of their room: rectangle collisions, nearest instances, distances,
// the angle move, and the random choice.
#include "game/Entity.h"
#include "game/Random.h"
#include "game/scVelmosRoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An entity of a given type with a 10 x 10 box at its position.
struct Box : Entity {
    explicit Box(uint16_t id) {
        typeId = id;
        box = Rect{0, 0, 0, 0, 10, 10};
    }
};

Entity* add(scVelmosRoom& room, float x, float y, uint16_t id) {
    return room.addEntity(x, y, std::make_unique<Box>(id));
}

} // namespace

TEST(EntityQueries, CollisionRectangleCases) {
    scVelmosRoom room;
    Entity* self = add(room, 0, 0, 7);
    Entity* a = add(room, 20, 20, 7); // covers 20..29
    Entity* b = add(room, 40, 20, 7);
    add(room, 20, 20, 8); // another type on the same spot
    const struct {
        float x1, y1, x2, y2;
        uint16_t id;
        bool notSelf;
        Entity* expected;
    } cases[] = {
        {25, 25, 26, 26, 7, true, a},       // inside
        {29, 29, 35, 35, 7, true, a},       // touching a's last pixel
        {30, 20, 39, 29, 7, true, nullptr}, // the gap between a and b
        {39, 29, 30, 20, 7, true, nullptr}, // corners given the other way round
        {35, 25, 45, 26, 7, true, b},       // only b: the first overlap in list order is b
        {15, 25, 45, 26, 7, true, a},       // both: the earlier one
        {0, 0, 5, 5, 7, true, nullptr},     // only self, skipped
        {0, 0, 5, 5, 7, false, self},       // self counts when asked
        {25.9f, 25.9f, 26.9f, 26.9f, 8, true, room.entities[3]}, // truncated, other type
    };
    for (const auto& c : cases)
        EXPECT_EQ(collisionRectangle(self, c.x1, c.y1, c.x2, c.y2, c.id, c.notSelf), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(EntityQueries, NearestAndDistances) {
    scVelmosRoom room;
    Entity* self = add(room, 0, 0, 3);
    EXPECT_EQ(distanceToNearest(self, 4), 0.0f);        // none of the type
    EXPECT_EQ(distanceToNearest(self, 3), 10000000.0f); // only itself
    Entity* far = add(room, 30, 40, 3);
    Entity* near1 = add(room, 3, 4, 3);
    Entity* near2 = add(room, -4, 3, 3); // the same distance as near1, later in the list
    EXPECT_FLOAT_EQ(distanceTo(self, 30, 40), 50.0f);
    EXPECT_FLOAT_EQ(distanceToNearest(self, 3), 5.0f);
    EXPECT_EQ(room.instanceNearest(0, 0, 3), self);
    EXPECT_EQ(room.instanceNearest(1, 1, 99), nullptr);
    EXPECT_EQ(room.instanceNearest(28, 38, 3), far);
    room.destroyEntity(self);
    EXPECT_EQ(room.instanceNearest(0, 0, 3), near1); // ties go to the earlier entity
    (void)near2;
}

TEST(EntityQueries, MoveByAngleGoesTowardInXAndAwayInY) {
    scVelmosRoom room;
    Entity* e = add(room, 0, 0, 3);
    moveByAngleTo(e, 10, 10, std::sqrt(2.0f));
    EXPECT_NEAR(e->x, 1.0f, 1e-4);
    EXPECT_NEAR(e->y, -1.0f, 1e-4);
}

TEST(EntityQueries, RandomChooseFollowsTheStateParity) {
    randomState = 0;
    EXPECT_EQ(randomChoose(1, 2), 1.0f);
    EXPECT_EQ(randomState, 0u);
    randomState = 12345;
    const float first = randomChoose(1, 2);
    EXPECT_EQ(first, (randomState & 1u) ? 2.0f : 1.0f);
}
