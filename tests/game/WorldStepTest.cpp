// The world step's K key: the world map restarting without a player, the hidden rooms turning
// the player into its past self, and the step back one room anywhere else. The player is a
// stand-in entity with the player's type id, which is all these rules look at.
#include "game/WorldStep.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Buttons.h"
#include "game/ObjectTypeTable.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"
#include "tests/game/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kPlayer = *ObjectTypes::idOf("obj_player");

struct StandInPlayer : Entity {
    explicit StandInPlayer(int32_t busy = 0) : busy(busy) { typeId = kPlayer; }
    int32_t toolBusy() const override { return busy; }
    void copyToolFlagToWorld() override { ++copies; }
    int32_t busy;
    int copies = 0;
};

// An entity that only counts under a type id (for the rooms' "holds an obj_X" conditions).
struct Marker : Entity {
    explicit Marker(uint16_t id) { typeId = id; }
};

class KKey : public WorldFixture {
  protected:
    // The three sounds of the rules.
    static void SetUpTestSuite() {
        openBank([] {
            for (const char* name : {"pmoyb", "pshew", "bwowow"})
                bank().loadSound(std::string("SOUNDS/") + name + ".ogg");
        });
    }

    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_GE(soundId("pmoyb"), 0);
        ASSERT_GE(soundId("bwowow"), 0);
    }

    StandInPlayer* addPlayer(float x, float y, int32_t busy = 0) {
        return static_cast<StandInPlayer*>(room->addEntity(x, y, std::make_unique<StandInPlayer>(busy)));
    }
    // One world step with K pressed in this frame (or held since the last one); the console.
    std::string step(bool pressed = true) {
        buttons.slots[btnK].down = 1;
        buttons.slots[btnK].wasDown = pressed ? 0 : 1;
        bank().loopSound(soundId("bwowow"));
        testing::internal::CaptureStdout();
        worldStep();
        return testing::internal::GetCapturedStdout();
    }
    // The room index of the scene a room change asked for, or -1 when none is pending.
    int pendingRoom() const {
        auto* next = dynamic_cast<scVelmosRoom*>(program.nextScene.get());
        return next ? next->roomIndex : -1;
    }
};

} // namespace

TEST_F(KKey, WorldMapWithoutPlayerRestarts) {
    enter(74);
    EXPECT_EQ(step(), "Blarg\nroom_goto(worldatlas)");
    EXPECT_EQ(pendingRoom(), 74);
    EXPECT_TRUE(playing("pmoyb"));
    EXPECT_TRUE(playing("pshew"));
    EXPECT_FALSE(playing("bwowow"));
}

TEST_F(KKey, NothingFiresWithoutPressOrPlayer) {
    struct Case {
        int room;
        bool pressed;
    } cases[] = {{74, false}, {2, true}, {73, true}, {75, true}, {76, true}, {77, true}};
    for (const Case& c : cases) {
        enter(c.room);
        world.terminalCooldown = c.room >= 75 ? 29 : 0;
        EXPECT_EQ(step(c.pressed), "") << c.room;
        EXPECT_EQ(pendingRoom(), -1) << c.room;
        EXPECT_FALSE(playing("pmoyb")) << c.room;
        EXPECT_TRUE(playing("bwowow")) << c.room;
        EXPECT_EQ(world.pastSelfPending, 0) << c.room;
        EXPECT_EQ(GameControl.countdown, -1) << c.room;
    }
}

TEST_F(KKey, HiddenRoomsTurnThePlayerIntoItsPastSelf) {
    struct Case {
        int room;
        const char* console;
    } cases[] = {{75, "Bloober\nPOP 1\n"}, {77, "Froober\nPOP 2\n"}, {76, "Doober\nPOP 3\n"}};
    for (const Case& c : cases) {
        world = World{};
        GameControl = GameControlBlock{};
        enter(c.room);
        world.terminalCooldown = 30; // 29 after the step's own rule (no ghost): still above 28
        StandInPlayer* player = addPlayer(12.7f, 40.2f);
        EXPECT_EQ(step(), c.console);
        EXPECT_EQ(player->dead, 1) << c.room;
        EXPECT_EQ(room->typeCount[kPlayer], 0) << c.room;
        ASSERT_EQ(room->destroyed.size(), 1u) << c.room;
        EXPECT_EQ(room->destroyed[0], player) << c.room;
        EXPECT_EQ(world.pastSelfX, 12) << c.room;
        EXPECT_EQ(world.pastSelfY, 40) << c.room;
        EXPECT_EQ(GameControl.countdown, 120) << c.room;
        EXPECT_EQ(pendingRoom(), -1) << c.room;
        EXPECT_TRUE(playing("pmoyb")) << c.room;
        EXPECT_FALSE(playing("bwowow")) << c.room;
        bank().stopEverySound();
    }
}

TEST_F(KKey, HiddenRoomWithLowCooldownStepsBackInstead) {
    enter(75);
    world.terminalCooldown = 28;
    StandInPlayer* player = addPlayer(5, 6);
    EXPECT_EQ(step(), "Goober\nroom_goto(XWGVATWUPLARZAALAY)room_goto(XWGVATWUPLARZAALAY)");
    EXPECT_EQ(player->dead, 0);
    EXPECT_EQ(GameControl.countdown, -1);
}

TEST_F(KKey, StepBackRestartsWhenNoCheckpoint) {
    enter(2);
    world.glitchMode = 1;
    StandInPlayer* player = addPlayer(100.9f, 200.5f);
    // The stacks are empty: the room restarts, and again because the requested room is this one.
    EXPECT_EQ(step(), "Goober\nroom_goto(pizzaplace)room_goto(pizzaplace)");
    EXPECT_EQ(pendingRoom(), 2);
    EXPECT_EQ(world.pastSelfX, 100);
    EXPECT_EQ(world.pastSelfY, 200);
    EXPECT_EQ(world.pastSelfPending, 1);
    EXPECT_EQ(world.glitchMode, 0);
    EXPECT_EQ(player->copies, 1);
    EXPECT_EQ(player->dead, 0);
    EXPECT_TRUE(playing("pmoyb"));
    EXPECT_FALSE(playing("pshew"));
    EXPECT_FALSE(playing("bwowow"));
}

TEST_F(KKey, StepBackPopsTheCheckpoints) {
    struct Case {
        std::vector<int32_t> rooms, kinds;
        int requested, entryKind;
        std::string console;
        int pending;
    } cases[] = {
        {{3, 5}, {0, 4}, 5, 4, "Goober\n", -1},                     // the music step changes room
        {{5, 2}, {1, 7}, 2, 7, "Goober\nroom_goto(pizzaplace)", 2}, // back into this room
        {{5}, {}, 2, 0, "Goober\nroom_goto(pizzaplace)room_goto(pizzaplace)", 2}, // uneven: no checkpoint
    };
    for (const Case& c : cases) {
        world = World{};
        GameControl = GameControlBlock{};
        program.nextScene.reset();
        enter(2);
        world.checkpointRooms = c.rooms;
        world.checkpointPositions = c.kinds;
        addPlayer(0, 0);
        EXPECT_EQ(step(), c.console) << c.requested;
        EXPECT_EQ(GameControl.requestedRoom, c.requested);
        EXPECT_EQ(GameControl.entryKind, c.entryKind);
        EXPECT_EQ(pendingRoom(), c.pending);
        std::size_t popped = c.rooms.size() == c.kinds.size() ? 1 : 0;
        EXPECT_EQ(world.checkpointRooms.size(), c.rooms.size() - popped);
        EXPECT_EQ(world.checkpointPositions.size(), c.kinds.size() - popped);
        EXPECT_EQ(world.pastSelfPending, 1);
    }
}

TEST_F(KKey, StepBackSkipsBusyPlayersAndBlockedRooms) {
    // Two players, the first busy with its tool: only the second steps back.
    enter(4);
    world.checkpointRooms = {3};
    world.checkpointPositions = {1};
    StandInPlayer* busy = addPlayer(1, 1, 1);
    StandInPlayer* idle = addPlayer(7, 8);
    EXPECT_EQ(step(), "Goober\n");
    EXPECT_EQ(busy->copies, 0);
    EXPECT_EQ(idle->copies, 1);
    EXPECT_EQ(world.pastSelfX, 7);

    struct Blocker {
        const char* what;
        uint16_t markerType; // 0: none
        uint8_t talking;
        int32_t cooldown;
    } blockers[] = {{"talking", 0, 1, 0},
                    {"pizza end", *ObjectTypes::idOf("obj_PIZZAEND"), 0, 0},
                    {"end scientist", *ObjectTypes::idOf("obj_ENDSCIENTIST"), 0, 0},
                    {"terminal cooldown", 0, 0, 30}};
    for (const Blocker& b : blockers) {
        world = World{};
        GameControl = GameControlBlock{};
        enter(4);
        world.checkpointRooms = {3};
        world.checkpointPositions = {1};
        world.talking = b.talking;
        world.terminalCooldown = b.cooldown;
        if (b.markerType) room->addEntity(0, 0, std::make_unique<Marker>(b.markerType));
        addPlayer(0, 0);
        EXPECT_EQ(step(), "") << b.what;
        EXPECT_EQ(world.checkpointRooms.size(), 1u) << b.what;
        EXPECT_EQ(world.pastSelfPending, 0) << b.what;
        EXPECT_TRUE(playing("bwowow")) << b.what;
    }
}
