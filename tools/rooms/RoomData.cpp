// Reading and writing the room file's little-endian word records, and the list of things in a
// room that the game ignores (out-of-grid cells, ids that name no class, overwritten cells).
#include "RoomData.h"

#include "ObjectTypeTable.h"

#include <cstdio>
#include <map>
#include <utility>

namespace velmosroom {

namespace {

// Appends the low byte and then the high byte, the little-endian order the room file uses.
void putWord(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

// Reads the two bytes at pos as a little-endian word; for example, 34 12 gives 0x1234. Callers
// check that pos + 1 is in range.
std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t pos) {
    return static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
}

// Formats into a 256-byte buffer, so snprintf cuts longer messages off at 255 characters.
std::string format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

} // namespace

// Each record becomes six bytes: the code, x and y as words. Signed coordinates are written as
// their 16-bit two's-complement pattern, so -1 becomes FF FF. The marker and the trailing bytes
// follow only as RoomData records them, which lets a decoded file be written back byte for byte.
std::vector<std::uint8_t> encodeRoom(const RoomData& room) {
    std::vector<std::uint8_t> out;
    out.reserve(room.records.size() * 6 + 2 + room.trailing.size());
    for (const Record& r : room.records) {
        putWord(out, r.code);
        putWord(out, static_cast<std::uint16_t>(r.x));
        putWord(out, static_cast<std::uint16_t>(r.y));
    }
    if (room.hasEndMarker) putWord(out, endMarker);
    out.insert(out.end(), room.trailing.begin(), room.trailing.end());
    return out;
}

RoomData decodeRoom(std::span<const std::uint8_t> bytes) {
    RoomData room;
    room.hasEndMarker = false;
    std::size_t pos = 0;
    while (pos + 2 <= bytes.size()) {
        std::uint16_t code = wordAt(bytes, pos);
        // The marker is tested before the record length, so a file ending in just FF FF still
        // counts as terminated.
        if (code == endMarker) {
            room.hasEndMarker = true;
            pos += 2;
            break;
        }
        // For example, 10 bytes without a marker give one record and 4 trailing bytes. A single
        // odd byte at the end fails the loop condition and also lands in trailing.
        if (pos + 6 > bytes.size()) break; // an unfinished record: kept as trailing bytes
        room.records.push_back({code, static_cast<std::int16_t>(wordAt(bytes, pos + 2)),
                                static_cast<std::int16_t>(wordAt(bytes, pos + 4))});
        pos += 6;
    }
    // Takes everything from pos onward: the bytes after the marker, or the pieces of an unfinished
    // record.
    room.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    return room;
}

// Checks records in file order, because a later tile on the same cell is the one that stays.
// Object records at any position are only checked for a known class.
std::vector<std::string> roomWarnings(const RoomData& room) {
    std::vector<std::string> out;
    std::map<std::pair<int, int>, std::size_t> tileAt; // cell -> record index that set it
    for (std::size_t i = 0; i < room.records.size(); ++i) {
        const Record& r = room.records[i];
        if (r.isTile()) {
            if (!onGrid(r.x, r.y)) {
                out.push_back(format("record %zu: tile cell (%d, %d) lies outside the room grid and is "
                                     "ignored",
                                     i, r.x, r.y));
                continue;
            }
            // The map keeps the latest record index for each cell, so a third tile on a cell is
            // reported as replacing the second one, not the first.
            auto [it, fresh] = tileAt.try_emplace({r.x, r.y}, i);
            if (!fresh) {
                out.push_back(format("record %zu: tile cell (%d, %d) replaces the tile of record %zu", i, r.x,
                                     r.y, it->second));
                it->second = i;
            }
        } else if (!ObjectTypes::isNamed(r.code)) {
            out.push_back(
                format("record %zu: object type id %u names no class and is skipped", i, unsigned{r.code}));
        }
    }
    if (!room.hasEndMarker)
        out.push_back("the file has no end marker (0xFFFF); the game reads zeros past its end");
    if (!room.trailing.empty())
        out.push_back(room.hasEndMarker
                          ? format("%zu byte(s) after the end marker are never read", room.trailing.size())
                          : format("%zu byte(s) of an unfinished record; the game fills the rest with zeros",
                                   room.trailing.size()));
    return out;
}

} // namespace velmosroom
