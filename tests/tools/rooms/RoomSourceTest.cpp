// The room source compiler: the order of the records it writes, and an error with its file and
// line for every kind of mistake in a source.
#include "RoomSource.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmosroom;

namespace {

// A grid of 48 empty rows with the given rows replaced.
std::string grid(std::initializer_list<std::pair<int, std::string>> rows) {
    // Starts from screenRows rows of screenCols dots. Replaced rows are used exactly as given, so
    // a test can pass a short row or one with a comment after it.
    std::vector<std::string> lines(screenRows, std::string(screenCols, '.'));
    for (const auto& [y, row] : rows)
        lines[y] = row;
    std::string out = "grid\n";
    for (const std::string& l : lines)
        out += l + "\n";
    return out + "end\n";
}

// Pads with '.' up to screenCols; resize would also cut a longer start down to that width.
std::string row(std::string_view start) {
    std::string r(start);
    r.resize(screenCols, '.');
    return r;
}

// Tracing the expected records: the grid's tiles come first, row by row, so E's tile at (3, 39)
// comes before the ## cells at (0, 40) and (1, 40). Objects sit at ten times their cell plus their
// offset: P at cell (1, 39) gives obj_player1 (id 50) at (10, 390) and obj_door (id 65) at (13,
// 388). The fill's corners are inclusive, giving four cells.
TEST(RoomSource, WritesRecordsInStatementOrderAndTheGridTilesBeforeItsObjects) {
    std::string src = "legend\n"
                      "  # = tile 0x1235\n"
                      "  P = obj_player1, obj_door 3 -2\n"
                      "  E = tile 0x123E, 21\n"
                      "end\n"
                      "tile 0x1249 -1 40\n" +
                      grid({{39, row(".P.E")}, {40, row("##")}}) +
                      "object obj_computer -5 7\n"
                      "fill 0x124F 40 1 41 2\n";
    // The file name is used only in the text of diagnostics.
    CompileResult r = compileRoomSource(src, "a.room");
    ASSERT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text());
    const std::vector<Record> expected = {
        {0x1249, -1, 40},                                                    // before the grid
        {0x123E, 3, 39},  {0x1235, 0, 40}, {0x1235, 1, 40},                  // grid tiles, row by row
        {50, 10, 390},    {65, 13, 388},   {21, 30, 390},                    // grid objects, legend order
        {55, -5, 7},                                                         // after the grid
        {0x124F, 40, 1},  {0x124F, 41, 1}, {0x124F, 40, 2}, {0x124F, 41, 2}, // fill, row by row
    };
    EXPECT_EQ(r.room.records, expected);
    EXPECT_TRUE(r.room.hasEndMarker);
    EXPECT_TRUE(r.room.trailing.empty());
}

// A ';' after the last cell starts a comment, whether it follows the cell directly or after
// spaces.
TEST(RoomSource, CommentsMayFollowAGridRowWithOrWithoutASpace) {
    std::string src = "legend\n  # = tile 0x1235\nend\n" +
                      grid({{0, row("#") + ";right after"}, {1, row("#") + "  ; later"}});
    CompileResult r = compileRoomSource(src, "a.room");
    ASSERT_TRUE(r.ok()) << r.diagnostics.front().text();
    EXPECT_EQ(r.room.records, (std::vector<Record>{{0x1235, 0, 0}, {0x1235, 0, 1}}));
}

// The CR of each CRLF is dropped. no-end-marker clears hasEndMarker, and bytes appends its hex
// values to trailing: "35 1 ff" becomes 0x35, 0x01, 0xFF.
TEST(RoomSource, KeepsOddEndsAndAcceptsWindowsLineEnds) {
    CompileResult r = compileRoomSource("object 65 1 2\r\nno-end-marker\r\nbytes 35 1 ff\r\n", "a.room");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.room.records, (std::vector<Record>{{65, 1, 2}}));
    EXPECT_FALSE(r.room.hasEndMarker);
    EXPECT_EQ(r.room.trailing, (std::vector<std::uint8_t>{0x35, 0x01, 0xFF}));
}

TEST(RoomSource, ReportsEachMistakeWithItsFileAndLine) {
    struct Case {
        std::string source;
        int line;
        std::string message;
    };
    const std::string legend = "legend\n  # = tile 0x1235\nend\n"; // lines 1-3
    const Case cases[] = {
        {"legend\n  X = obj_nothing\nend\n", 2, "unknown object class 'obj_nothing'"},
        {"legend\n  X = tile 0x1235, tile 0x1236\nend\n", 2, "one tile"},
        {"legend\n  X = tile 0x1233\nend\n", 2, "tile codes run from 0x1234"},
        {"legend\n  X = obj_door 5\nend\n", 2, "CLASS DX DY"},
        {"legend\n  X = obj_door 2000 0\nend\n", 2, "-1000..1000"},
        {"legend\n  X obj_door\nend\n", 2, "'X = what'"},
        {"legend\n  . = obj_door\nend\n", 2, "'.' always stands for an empty cell"},
        {"legend\n  X = obj_door\n  X = obj_computer\nend\n", 3, "already defined on line 2"},
        {"legend\n  X =\nend\n", 2, "nothing after"},
        {"legend\n  X = obj_door,\nend\n", 2, "empty item"},
        {"legend\n  X = obj_door\n", 1, "'legend' has no matching 'end'"},
        {legend + grid({{5, row("#Q#")}}), 4 + 1 + 5, "'Q' in column 1 is not in the legend"},
        {legend + grid({{7, "###"}}), 4 + 1 + 7, "this one has 3"},
        {legend + grid({{7, row("#") + " #"}}), 4 + 1 + 7, "without spaces"},
        {"tile 0x1233 0 0\n", 1, "tile codes run from 0x1234 to 0xFFFE"},
        {"tile 0x1235 0\n", 1, "'tile CODE TX TY'"},
        {"tile 0x1235 zero 0\n", 1, "'zero' is not a number"},
        {"\n\nobject 0x1234 0 0\n", 3, "object type ids run from 0 to 0x1233"},
        {"object obj_door 40000 0\n", 1, "does not fit in 16 bits"},
        {"object obj_door 1 2 3\n", 1, "'object CLASS X Y'"},
        {"fill 0x1235 5 5 4 5\n", 1, "second corner"},
        {"fill 0x1235 -30000 -30000 30000 30000\n", 1, "at most the whole room grid"},
        {"bytes 1FF\n", 1, "not a byte"},
        {"wall 1 2\n", 1, "unknown statement 'wall'"},
        {"grid please\n", 1, "stands alone"},
        {"end\n", 1, "'end' without"},
        {grid({}) + grid({}), 51, "one grid"},
    };
    for (const Case& c : cases) {
        CompileResult r = compileRoomSource(c.source, "rooms/bad.room");
        EXPECT_FALSE(r.ok()) << c.source;
        bool found = false;
        // Any diagnostic may match, not only the first; it must be an error, and its text must
        // start with "file:line: ".
        for (const Diagnostic& d : r.diagnostics)
            found = found || (d.error && d.line == c.line && d.message.find(c.message) != std::string::npos &&
                              d.text().rfind("rooms/bad.room:" + std::to_string(c.line) + ": ", 0) == 0);
        EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.message << "\nin:\n"
                           << c.source << "\ngot: "
                           << (r.diagnostics.empty() ? std::string("nothing") : r.diagnostics[0].text());
    }
}

TEST(RoomSource, AGridOfTheWrongHeightIsAnErrorAtItsEnd) {
    for (int rows : {47, 49}) {
        std::string src = "grid\n";
        for (int i = 0; i < rows; ++i)
            src += std::string(screenCols, '.') + "\n";
        src += "end\n";
        CompileResult r = compileRoomSource(src, "a.room");
        ASSERT_FALSE(r.ok()) << rows;
        const Diagnostic& d = r.diagnostics.front();
        EXPECT_EQ(d.line, rows == 47 ? 49 : 50) << d.text();
    }
}

// Warnings leave ok() true, and their text begins "file:line: warning: ". A fill that is only
// partly outside the grid is warned about too.
TEST(RoomSource, WhatTheGameSkipsIsAWarningNotAnError) {
    struct Case {
        std::string source;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"tile 0x1235 64 0\n", 1, "outside the room grid"},
        {"\nfill 0x1235 60 0 70 0\n", 2, "outside the room grid"},
        {"object 35 0 0\n", 1, "names no class"},
        {"tile 0x1235 1 1\ntile 0x1236 1 1\n", 2, "already has a tile from line 1"},
    };
    for (const Case& c : cases) {
        CompileResult r = compileRoomSource(c.source, "a.room");
        EXPECT_TRUE(r.ok()) << c.source;
        ASSERT_FALSE(r.diagnostics.empty()) << c.source;
        EXPECT_FALSE(r.diagnostics[0].error);
        EXPECT_EQ(r.diagnostics[0].line, c.line);
        EXPECT_NE(r.diagnostics[0].message.find(c.message), std::string::npos) << r.diagnostics[0].text();
        EXPECT_EQ(r.diagnostics[0].text().rfind("a.room:" + std::to_string(c.line) + ": warning: ", 0), 0u);
    }
}

} // namespace
