// Level checks on the shipped rooms: each has the spawn points for the ways it is entered, every
// spawn point and door stands on a floor with room for the player, and the pizza shop has its
// terminal and telephone.
#include "ObjectTypeTable.h"
#include "RoomSource.h"
#include "RoomTestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace velmosroom;

namespace {

struct Room {
    std::map<std::pair<int, int>, std::uint16_t> tiles; // the state after all records
    std::vector<Record> objects;

    bool solid(int tx, int ty) const {
        auto it = tiles.find({tx, ty});
        if (it == tiles.end()) return false;
        std::uint16_t c = it->second;
        return (c >= 0x1235 && c <= 0x123D && c != 0x123E) || c == 0x1249 || c == 0x124A || c == 0x124E ||
               c == 0x124F;
    }
    bool deadly(int tx, int ty) const {
        auto it = tiles.find({tx, ty});
        return it != tiles.end() && ((it->second >= 0x1246 && it->second <= 0x1248) ||
                                     (it->second >= 0x124B && it->second <= 0x124D));
    }
    std::multiset<std::string_view> classes() const {
        std::multiset<std::string_view> out;
        for (const Record& o : objects)
            out.insert(ObjectTypes::nameOf(o.code));
        return out;
    }
};

Room load(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(ROOM_SOURCES_DIR) / (name + ".room");
    CompileResult r = compileRoomSource(roomtest::readText(path), path.string());
    EXPECT_TRUE(r.ok()) << path;
    Room room;
    for (const Record& rec : r.room.records) {
        if (rec.isTile())
            room.tiles[{rec.x, rec.y}] = rec.code;
        else
            room.objects.push_back(rec);
    }
    return room;
}

TEST(ShippedRooms, EachRoomHasTheSpawnPointsForTheWaysItIsEntered) {
    struct Case {
        const char* room;
        std::vector<std::string_view> spawns;
    };
    const Case cases[] = {
        // entry 0 (front door, first start, sent home), 1 (house door), 9 (terminal, desktop)
        {"pizzaplace", {"obj_player1", "obj_player2", "obj_player3"}},
        // entry 0 (through the shop's doors), 9 (desktop)
        {"pizzaport", {"obj_player1", "obj_player3"}},
    };
    for (const Case& c : cases) {
        auto classes = load(c.room).classes();
        for (std::string_view s : c.spawns)
            EXPECT_EQ(classes.count(s), 1u) << c.room << " " << s;
    }
}

TEST(ShippedRooms, SpawnPointsAndDoorsStandOnAFloorWithRoomAbove) {
    const std::set<std::string_view> standing = {"obj_player1",   "obj_player2",  "obj_player3",
                                                 "obj_player4",   "obj_player5",  "obj_door",
                                                 "obj_housedoor", "obj_computer", "obj_telephone"};
    for (const auto& path : roomtest::filesIn(ROOM_SOURCES_DIR, ".room")) {
        Room room = load(path.stem().string());
        for (const Record& o : room.objects) {
            std::string_view name = ObjectTypes::nameOf(o.code);
            if (!standing.count(name)) continue;
            int tx = o.x / cellSize, ty = o.y / cellSize;
            EXPECT_TRUE(room.solid(tx, ty + 1))
                << path.stem() << ": no floor under " << name << " at " << tx << "," << ty;
            EXPECT_FALSE(room.solid(tx, ty) || room.deadly(tx, ty))
                << path.stem() << ": " << name << " is inside a tile at " << tx << "," << ty;
        }
    }
}

TEST(ShippedRooms, ThePizzaShopHasItsTerminalTelephoneAndDoorsOut) {
    auto classes = load("pizzaplace").classes();
    EXPECT_EQ(classes.count("obj_computer"), 1u);
    EXPECT_EQ(classes.count("obj_telephone"), 1u);
    EXPECT_GE(classes.count("obj_door") + classes.count("obj_housedoor"), 1u);
}

TEST(ShippedRooms, ThePizzaShopWrapsAtFloorLevel) {
    // Walking out of one side comes in through the other at the same height: both side walls are
    // open just above the floor, and the floor runs from edge to edge.
    Room room = load("pizzaplace");
    for (int tx = 0; tx < screenCols; ++tx)
        EXPECT_TRUE(room.solid(tx, 40)) << tx;
    for (int ty = 37; ty <= 39; ++ty) {
        EXPECT_FALSE(room.solid(0, ty)) << ty;
        EXPECT_FALSE(room.solid(screenCols - 1, ty)) << ty;
    }
}

TEST(ShippedRooms, PizzaportIsOpenAtItsSideEdgesAndItsGirderIsAboveTheScreen) {
    Room room = load("pizzaport");
    for (int tx : {0, screenCols - 1}) {
        EXPECT_TRUE(room.solid(tx, 40)) << tx;
        EXPECT_FALSE(room.solid(tx, 39)) << tx;
    }
    EXPECT_FALSE(room.solid(screenCols - 1, 19)); // the gantry's exit to the right
    EXPECT_TRUE(room.solid(screenCols - 1, 20));
    for (int tx = 18; tx <= 27; ++tx)
        EXPECT_TRUE(room.solid(tx, -2)) << tx;
}

} // namespace
