// Room loading and the room's entity list: file cases, tiles, depth order, the update walk.
#include "redav/REDAVDesktop.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// Makes a temporary folder for each process with a ROOMS subfolder and makes it the current
// directory, so the loader finds the files written here. It restores the old directory on the way
// out.
struct RoomFolder {
    std::filesystem::path dir, old;
    RoomFolder() {
        // The process id keeps test processes running in parallel out of each other's folders.
        dir = std::filesystem::temp_directory_path() / ("redav-rooms-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "ROOMS");
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~RoomFolder() {
        // The old directory is restored before removal because the folder being removed is the
        // current one.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::vector<int>& words, bool oddByte = false) {
        std::ofstream out(dir / "ROOMS" / (name + ".velmosroom"), std::ios::binary);
        for (int w : words) {
            // Each word is written as 16-bit little-endian. For example -49 becomes the bytes
            // 0xCF, 0xFF.
            out.put(static_cast<char>(w & 0xFF));
            out.put(static_cast<char>((w >> 8) & 0xFF));
        }
        // The extra byte leaves a half word at the end of the file.
        if (oddByte) out.put('\x01');
    }
};

std::string load(scVelmosRoom& room, const std::string& name) {
    testing::internal::CaptureStdout();
    // Returns what the loader printed, so tests can check its messages.
    room.loadRecords(name);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(RoomFile, RecordCases) {
    RoomFolder f;
    world.switches.waterfalls() = 1;
    f.write("only", {0xFFFF});
    // The two tile records name the same cell (3, 4), and the later code, 0x1236, is the one kept.
    f.write("dup", {0x1235, 3, 4, 0x1236, 3, 4, 0xFFFF});
    // Tiles at (64, 0) and (0, -49) must leave (0, 0) empty, while the signed corners (-32, -48)
    // and (63, 95) hold their codes.
    f.write("grid", {0x1235, 64, 0, 0x1235, 0, -49, 0x1237, -32, -48, 0x1238, 63, 95, 0xFFFF});
    // Ids 35 and 500 name no class, and the 0x124B tile, with the waterfalls switch on, sets
    // hasWaterfall.
    f.write("skip", {35, 5, 5, 0x124B, 1, 1, 500, 0, 0, 0xFFFF});
    // 0x1236 has no coordinates after it, only a stray byte, so only the first tile counts.
    f.write("cut", {0x1235, 2, 2, 0x1236}, true);
    struct {
        const char* name;
        int tx, ty;
        uint16_t code;
    } cells[] = {{"dup", 3, 4, 0x1236},   {"grid", -32, -48, 0x1237}, {"grid", 63, 95, 0x1238},
                 {"grid", 0, 0, TILE_NONE}, {"skip", 1, 1, 0x124B},   {"cut", 2, 2, 0x1235}};
    for (const auto& c : cells) {
        scVelmosRoom room;
        load(room, c.name);
        EXPECT_EQ(room.tileAt(c.tx, c.ty), c.code) << c.name;
    }
    scVelmosRoom only;
    EXPECT_EQ(load(only, "only"), "Entering room only\n");
    EXPECT_TRUE(only.entities.empty());
    scVelmosRoom skip;
    load(skip, "skip");
    EXPECT_EQ(skip.hasWaterfall, 1);
    EXPECT_TRUE(skip.entities.empty());
}

TEST(RoomFile, MissingAndUndefined) {
    RoomFolder f;
    scVelmosRoom a, b;
    // 21 is the length of "Entering room nowhere".
    EXPECT_EQ(load(a, "nowhere").substr(0, 21), "Entering room nowhere");
    // Loading into the same room a second time gives the same message.
    EXPECT_NE(load(a, "nowhere").find("UNABLE TO OPEN ROOM \"nowhere\"\n"), std::string::npos);
    EXPECT_NE(load(b, "undefined").find("UNABLE TO OPEN ROOM \"undefined\"\n"), std::string::npos);
}

namespace {
struct Probe : Entity {
    explicit Probe(int d, std::vector<std::string>* log, std::string n, bool selfDestroy = false)
        : log(log), name(std::move(n)), selfDestroy(selfDestroy) {
        depth = d;
        typeId = 7;
    }
    // Destroying itself during step lets the walk be checked against an entity leaving the list
    // partway through.
    void step() override {
        log->push_back(name);
        if (selfDestroy) {
            dead = 1;
            room->destroyEntity(this);
        }
    }
    std::vector<std::string>* log;
    std::string name;
    bool selfDestroy;
};
} // namespace

TEST(RoomEntities, DepthOrderAndWalk) {
    std::vector<std::string> log;
    scVelmosRoom room;
    room.addEntity(0, 0, std::make_unique<Probe>(0, &log, "a"));
    room.addEntity(0, 0, std::make_unique<Probe>(0, &log, "b", true));
    room.addEntity(0, 0, std::make_unique<Probe>(0, &log, "c"));
    room.addEntity(0, 0, std::make_unique<Probe>(-10, &log, "top"));
    room.addEntity(0, 0, std::make_unique<Probe>(1, &log, "back"));
    desktop().worldShown = 1;
    room.update();
    // The walk goes from the largest depth to the smallest, equal depths go in the order they were
    // added, and c still steps after b removes itself.
    EXPECT_EQ(log, (std::vector<std::string>{"back", "a", "b", "c", "top"}));
    // Four of type 7 remain after b's removal, and b sits in the destroyed list.
    EXPECT_EQ(room.typeCount[7], 4);
    EXPECT_EQ(room.destroyed.size(), 1u);

    testing::internal::CaptureStdout();
    // The same position appears three times because each removal moves the next entity into
    // position 1.
    room.deactivateAllExcept(room.entities[0]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DEACTIVATING entity at position 1\nDEACTIVATING entity at position 1\n"
              "DEACTIVATING entity at position 1\n");
    EXPECT_EQ(room.entities.size(), 1u);
    room.reactivateAll();
    // Reactivation puts all four back in their former order, with top still last.
    ASSERT_EQ(room.entities.size(), 4u);
    EXPECT_EQ(static_cast<Probe*>(room.entities.back())->name, "top");
    // All the entities sit at (0, 0), so the nearest is the first in the list.
    EXPECT_EQ(room.instanceNearest(0, 0, 7), room.entities[0]);
    EXPECT_EQ(room.instanceNearest(0, 0, 8), nullptr);
}

TEST(RoomTiles, QueriesFollowTheSwitches) {
    scVelmosRoom room;
    // Cells are 10 pixels wide, as the returned rectangle shows, so pixel 10..19 is cell 1, 30 is
    // cell 3 and 50 is cell 5.
    room.setTile(1, 1, 0x1246);
    room.setTile(3, 1, 0x123E);
    room.setTile(5, 1, 0x1249);
    world.dimensionMode = 0;
    world.switches.waterfalls() = 0;
    // The 0x1246 tile at (1, 1) answers a liquid query only while the waterfalls switch is on.
    EXPECT_EQ(room.tileCollision(nullptr, 10, 10, 15, 15, TILE_LIQUID), nullptr);
    world.switches.waterfalls() = 1;
    // The corners are given reversed, and the cell's rectangle still comes back.
    const Rect* r = room.tileCollision(nullptr, 15, 15, 10, 10, TILE_LIQUID);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 10);
    EXPECT_EQ(r->w, 10);
    world.switches.escalators() = 0;
    // The escalator tile at (3, 1) is found by its code only while the escalators switch is on.
    EXPECT_EQ(room.tileCollision(nullptr, 30, 10, 31, 11, 0x123E), nullptr);
    world.switches.escalators() = 1;
    EXPECT_NE(room.tileCollision(nullptr, 30, 10, 31, 11, 0x123E), nullptr);
    EXPECT_NE(room.tileCollision(nullptr, 50, 10, 50, 10, TILE_SOLID), nullptr); // an empty rectangle tests its cell
    EXPECT_EQ(room.tileCollision(nullptr, 30, 10, 31, 11, TILE_SOLID), nullptr);
    EXPECT_TRUE(isSolidTile(0x1239));
    EXPECT_FALSE(isSolidTile(0x123E));
    EXPECT_FALSE(isSolidTile(0x1248));
}

namespace {
// What each entity saw when the loader created it: its position, and the room as it stood.
struct Seen {
    uint16_t typeId;
    float x, y;
    uint16_t tileBelow;  // the cell (0, 1) at creation
    std::size_t earlier; // entities already in the room
};
// This is a global so Recorder::create can append to it. It is cleared before each load.
std::vector<Seen> seen;

struct Recorder : Entity {
    // The new entity is already in the list when create runs, hence the minus one.
    void create() override { seen.push_back({typeId, x, y, room->tileAt(0, 1), room->entities.size() - 1}); }
};

// A test factory: ids 1 and 2 make recorders, every other id nothing.
std::unique_ptr<Entity> recorders(uint16_t id) {
    if (id != 1 && id != 2) return nullptr;
    auto e = std::make_unique<Recorder>();
    e->typeId = id;
    return e;
}
} // namespace

TEST(RoomFile, ObjectsAtTheirPixelsInFileOrder) {
    RoomFolder f;
    // Positions off every edge, between cells and at the ends of the signed range; a tile
    // between the objects, seen only by those after it.
    f.write("objs", {1, -5, 0, 2, 123, 457, 0x1236, 0, 1, 1, 0x7FFF, -1, 2, -32768, 500, 0xFFFF});
    seen.clear();
    scVelmosRoom room;
    testing::internal::CaptureStdout();
    room.loadRecords("objs", recorders);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Entering room objs\n");
    struct {
        uint16_t typeId;
        float x, y;
        uint16_t tileBelow;
    } expected[] = {{1, -5.0f, 0.0f, TILE_NONE},
                    {2, 123.0f, 457.0f, TILE_NONE},
                    {1, 32767.0f, -1.0f, 0x1236},
                    {2, -32768.0f, 500.0f, 0x1236}};
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].typeId, expected[i].typeId) << i;
        EXPECT_EQ(seen[i].x, expected[i].x) << i;
        EXPECT_EQ(seen[i].y, expected[i].y) << i;
        EXPECT_EQ(seen[i].tileBelow, expected[i].tileBelow) << i;
        // Each object sees exactly the ones before it, so creation follows file order.
        EXPECT_EQ(seen[i].earlier, i) << i;
    }
    EXPECT_EQ(room.typeCount[1], 2);
    EXPECT_EQ(room.typeCount[2], 2);
    EXPECT_EQ(room.entities.size(), 4u);
}

TEST(RoomFile, IdsNamingNoClassAreSkipped) {
    // 0, 35 and everything from 95 up to the first tile code name no class, now and later.
    for (uint16_t id : {0, 35, 95, 500, 0x1233}) EXPECT_EQ(createObject(id), nullptr) << id;
    RoomFolder f;
    f.write("none",
            {0, 1, 2, 0x1235, 1, 1, 35, -5, -5, 0x1236, 2, 2, 95, 0, 0, 0x1233, 7, 7, 0x1237, 3, 3, 0xFFFF});
    scVelmosRoom room;
    load(room, "none");
    EXPECT_TRUE(room.entities.empty());
    // Skipped ids leave their type counts untouched.
    for (uint16_t id : {0, 35, 95, 0x1233}) EXPECT_EQ(room.typeCount[id], 0) << id;
    EXPECT_EQ(room.tileAt(1, 1), 0x1235);
    EXPECT_EQ(room.tileAt(2, 2), 0x1236);
    EXPECT_EQ(room.tileAt(3, 3), 0x1237);
}

TEST(RoomFile, CutFilesKeepWholeRecordsOnly) {
    RoomFolder f;
    struct {
        const char* name;
        std::vector<int> words;
        bool oddByte;
        std::size_t objects;
    } cases[] = {
        {"empty", {}, false, 0},
        {"byte", {}, true, 0},
        {"tilecut", {1, 40, 50, 0x1236}, false, 1},         // tile code with no cell
        {"tilehalf", {1, 40, 50, 0x1236, 4}, true, 1},      // tile code, tx and half of ty
        {"objcut", {0x1235, 2, 2, 1, 30}, false, 0},        // object id and x only
        {"objhalf", {0x1235, 2, 2, 2}, true, 0},            // object id and one byte
        {"nomarker", {0x1235, 2, 2, 1, 40, 50}, false, 1},  // whole records, no end marker
    };
    for (const auto& c : cases) {
        f.write(c.name, c.words, c.oddByte);
        seen.clear();
        scVelmosRoom room;
        testing::internal::CaptureStdout();
        room.loadRecords(c.name, recorders);
        // No read errors: the loader never reads past the end.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Entering room ") + c.name + "\n");
        EXPECT_EQ(seen.size(), c.objects) << c.name;
        // The only whole object record in these cases is at x 40, so a creation from objcut's x of
        // 30 would fail here.
        for (const Seen& s : seen) EXPECT_EQ(s.x, 40.0f) << c.name;
        // Nothing from the partial record lands on the cell its missing words would name.
        EXPECT_EQ(room.tileAt(0, 0), TILE_NONE) << c.name;
        EXPECT_EQ(room.typeCount[1] + room.typeCount[2], static_cast<int>(c.objects)) << c.name;
    }
}
