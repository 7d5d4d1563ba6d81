// The binary room records: word order and sign, and that every byte string reads and writes
// back unchanged, whatever its end looks like.
#include "RoomData.h"

#include <gtest/gtest.h>

#include <random>

using namespace velmosroom;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each record is three 16-bit little-endian words: the id or tile code, unsigned, then two signed
// values. For example, 0x1235 gives 35 12, -1 gives FF FF, 300 gives 2C 01 and -32768 gives 00 80,
// and the end word FF FF closes the file.
TEST(RoomData, WritesLittleEndianSignedWordsThenTheEndWord) {
    RoomData room;
    room.records = {{0x1235, -1, 2}, {65, 300, -32768}};
    EXPECT_EQ(encodeRoom(room),
              (Bytes{0x35, 0x12, 0xFF, 0xFF, 0x02, 0x00, 0x41, 0x00, 0x2C, 0x01, 0x00, 0x80, 0xFF, 0xFF}));
}

// decodeRoom takes whole six-byte records, then an end word only at a record boundary, and keeps
// any other bytes in trailing; encodeRoom must rebuild the exact input.
TEST(RoomData, ReadsTheEndOfAnyFile) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t records;
        bool hasEnd;
        Bytes trailing;
    };
    const Case cases[] = {
        {"no bytes", {}, 0, false, {}},
        {"only the end word", {0xFF, 0xFF}, 0, true, {}},
        {"one odd byte", {0xFF}, 0, false, {0xFF}},
        {"an unfinished record", {0x35, 0x12, 0x01, 0x00}, 0, false, {0x35, 0x12, 0x01, 0x00}},
        {"a record and half a word", {0x41, 0, 1, 0, 2, 0, 0x35}, 1, false, {0x35}},
        {"bytes after the end word",
         {0x41, 0, 1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7},
         1,
         true,
         {0xFF, 0xFF, 7}},
        {"an end word inside a record", {0x41, 0, 0xFF, 0xFF, 2, 0, 0xFF, 0xFF}, 1, true, {}},
    };
    for (const Case& c : cases) {
        RoomData room = decodeRoom(c.bytes);
        EXPECT_EQ(room.records.size(), c.records) << c.what;
        EXPECT_EQ(room.hasEndMarker, c.hasEnd) << c.what;
        EXPECT_EQ(room.trailing, c.trailing) << c.what;
        EXPECT_EQ(encodeRoom(room), c.bytes) << c.what;
    }
}

// The fixed seed makes each case reproducible. Lengths run from 0 to 39, and about a quarter of
// the bytes are forced to 0xFF, so end words and broken ends turn up often.
TEST(RoomData, EveryByteStringReadsAndWritesBackUnchanged) {
    std::mt19937 rng(1234);
    for (int i = 0; i < 2000; ++i) {
        Bytes bytes(rng() % 40);
        for (auto& b : bytes)
            b = rng() % 4 == 0 ? 0xFF : static_cast<std::uint8_t>(rng());
        ASSERT_EQ(encodeRoom(decodeRoom(bytes)), bytes) << "case " << i;
    }
}

TEST(RoomData, WarnsAboutWhatTheGameSkips) {
    RoomData room;
    // Five records give four warnings: a tile cell outside the grid, a second tile on cell (-32,
    // -48) with a different code, id 35, and the missing end marker. Record 4, id 65 at (0, 0),
    // gives none.
    room.records = {{0x1235, 64, 0}, {0x1235, -32, -48}, {0x1236, -32, -48}, {35, 0, 0}, {65, 0, 0}};
    room.hasEndMarker = false;
    std::vector<std::string> w = roomWarnings(room);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NE(w[0].find("record 0: tile cell (64, 0) lies outside"), std::string::npos) << w[0];
    EXPECT_NE(w[1].find("record 2: tile cell (-32, -48) replaces the tile of record 1"), std::string::npos)
        << w[1];
    EXPECT_NE(w[2].find("record 3: object type id 35"), std::string::npos) << w[2];
    EXPECT_NE(w[3].find("no end marker"), std::string::npos) << w[3];
}

} // namespace
