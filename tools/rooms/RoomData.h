// The room file as a list of records: the binary layout read by the game's room loader, kept
// here byte for byte (including a missing end marker and stray bytes after the last record) so
// that any file, well formed or not, can be read and written back unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmosroom {

inline constexpr std::uint16_t endMarker = 0xFFFF;
inline constexpr std::uint16_t firstTileCode = 0x1234; // codes below it are object type ids
inline constexpr std::uint16_t noTile = 0x1234;
inline constexpr std::uint16_t lastTileCode = 0xFFFE;

// The visible screen in cells, and the stored grid that reaches one screen beyond each edge.
inline constexpr int screenCols = 32, screenRows = 48, cellSize = 10;
inline constexpr int gridMinX = -32, gridMaxX = 63, gridMinY = -48, gridMaxY = 95;

inline bool isTileCode(std::uint16_t code) {
    return code >= firstTileCode && code != endMarker;
}
inline bool onGrid(int tx, int ty) {
    return tx >= gridMinX && tx <= gridMaxX && ty >= gridMinY && ty <= gridMaxY;
}
inline bool onScreen(int tx, int ty) {
    return tx >= 0 && tx < screenCols && ty >= 0 && ty < screenRows;
}

// One three-word record: an object (type id, x, y in pixels) or a tile (code, tx, ty in cells).
struct Record {
    std::uint16_t code = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;

    bool isTile() const { return code >= firstTileCode; }
    bool operator==(const Record&) const = default;
};

struct RoomData {
    std::vector<Record> records;
    bool hasEndMarker = true;
    // Bytes after the end marker, or the pieces of an unfinished record when there is none.
    std::vector<std::uint8_t> trailing;

    bool operator==(const RoomData&) const = default;
};

std::vector<std::uint8_t> encodeRoom(const RoomData& room);
// Never fails: every byte sequence has exactly one reading.
RoomData decodeRoom(std::span<const std::uint8_t> bytes);

// What the game will quietly skip or override in a room: for modders, never an error.
std::vector<std::string> roomWarnings(const RoomData& room);

} // namespace velmosroom
