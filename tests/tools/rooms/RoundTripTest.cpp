// Decompiling then compiling gives back the same bytes: for every shipped room, every fixture,
// and room files made at random, however their records are ordered or their ends are broken.
#include "RoomDecompiler.h"
#include "RoomSource.h"
#include "RoomTestFiles.h"

#include <gtest/gtest.h>

#include <random>

using namespace velmosroom;
using roomtest::filesIn;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes -> text -> bytes; fails the test when the text does not compile.
Bytes throughText(const Bytes& bytes, const std::string& name) {
    std::string text = decompileRoom(decodeRoom(bytes), name);
    CompileResult r = compileRoomSource(text, name + ".room");
    EXPECT_TRUE(r.ok()) << name << ": " << r.diagnostics.front().text() << "\n" << text;
    return encodeRoom(r.room);
}

TEST(RoundTrip, EveryShippedRoomCompilesDecompilesAndCompilesToTheSameBytes) {
    auto sources = filesIn(ROOM_SOURCES_DIR, ".room");
    ASSERT_GE(sources.size(), 2u);
    for (const auto& path : sources) {
        CompileResult r = compileRoomSource(roomtest::readText(path), path.string());
        ASSERT_TRUE(r.ok()) << path;
        for (const Diagnostic& d : r.diagnostics)
            ADD_FAILURE() << "a shipped room has a warning: " << d.text();
        Bytes bytes = encodeRoom(r.room);
        EXPECT_EQ(throughText(bytes, path.stem().string()), bytes) << path;
        // A room written from a grid goes back into a grid: no object lines, no stray tile lines.
        std::string text = decompileRoom(r.room, path.stem().string());
        EXPECT_EQ(text.find("\nobject "), std::string::npos) << text;
        EXPECT_EQ(text.find("\ntile "), std::string::npos) << text;
    }
}

TEST(RoundTrip, EveryBinaryFixtureDecompilesToTextThatCompilesToTheSameBytes) {
    auto fixtures = filesIn(ROOM_FIXTURES_DIR, ".velmosroom");
    ASSERT_GE(fixtures.size(), 6u);
    for (const auto& path : fixtures) {
        Bytes bytes = roomtest::readBytes(path);
        EXPECT_EQ(throughText(bytes, path.stem().string()), bytes) << path;
    }
}

TEST(RoundTrip, EverySourceFixtureSurvivesTwoRounds) {
    for (const auto& path : filesIn(ROOM_FIXTURES_DIR, ".room")) {
        CompileResult r = compileRoomSource(roomtest::readText(path), path.string());
        ASSERT_TRUE(r.ok()) << path;
        Bytes bytes = encodeRoom(r.room);
        Bytes once = throughText(bytes, path.stem().string());
        EXPECT_EQ(once, bytes) << path;
        EXPECT_EQ(throughText(once, path.stem().string()), bytes) << path;
    }
}

// Records drawn so that grid-shaped runs, duplicates, off-screen and off-grid cells, unnamed ids
// and odd file ends all turn up.
Bytes randomRoom(std::mt19937& rng) {
    RoomData room;
    int n = static_cast<int>(rng() % 60);
    auto pick = [&](int lo, int hi) {
        return static_cast<int>(lo + rng() % static_cast<unsigned>(hi - lo + 1));
    };
    int cell = pick(0, 200);
    for (int i = 0; i < n; ++i) {
        Record r;
        switch (rng() % 6) {
        case 0: // the next on-screen tile in row order
            cell += pick(0, 40);
            r = {static_cast<std::uint16_t>(pick(0x1234, 0x1250)), static_cast<std::int16_t>(cell % 32),
                 static_cast<std::int16_t>(cell / 32 % 48)};
            break;
        case 1: // any tile, on or off the grid
            r = {static_cast<std::uint16_t>(pick(0x1234, 0xFFFE)), static_cast<std::int16_t>(pick(-40, 70)),
                 static_cast<std::int16_t>(pick(-60, 100))};
            break;
        case 2: // an object on the screen
        case 3:
            r = {static_cast<std::uint16_t>(pick(0, 100)), static_cast<std::int16_t>(pick(0, 319)),
                 static_cast<std::int16_t>(pick(0, 479))};
            break;
        case 4: // an object anywhere, any id
            r = {static_cast<std::uint16_t>(pick(0, 0x1233)), static_cast<std::int16_t>(pick(-32768, 32767)),
                 static_cast<std::int16_t>(pick(-32768, 32767))};
            break;
        default: // the same as the record before
            r = room.records.empty() ? Record{65, 0, 0} : room.records.back();
        }
        room.records.push_back(r);
    }
    room.hasEndMarker = rng() % 4 != 0;
    int extra = rng() % 3 == 0 ? pick(1, room.hasEndMarker ? 9 : 5) : 0;
    for (int i = 0; i < extra; ++i)
        room.trailing.push_back(static_cast<std::uint8_t>(rng()));
    if (!room.hasEndMarker && room.trailing.size() >= 2) room.trailing[0] = 0x35; // not an end word
    return encodeRoom(room);
}

TEST(RoundTrip, RandomRoomFilesComeBackByteForByte) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 400; ++i) {
        Bytes bytes = randomRoom(rng);
        ASSERT_EQ(throughText(bytes, "random"), bytes) << "case " << i;
    }
}

TEST(RoundTrip, MoreKindsOfCellThanLegendKeysFallBackToExplicitLines) {
    RoomData room;
    for (int i = 0; i < 200; ++i) // 200 different tile codes on 200 cells
        room.records.push_back({static_cast<std::uint16_t>(0x1300 + i), static_cast<std::int16_t>(i % 32),
                                static_cast<std::int16_t>(i / 32)});
    Bytes bytes = encodeRoom(room);
    EXPECT_EQ(throughText(bytes, "many"), bytes);
}

} // namespace
