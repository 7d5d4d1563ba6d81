// The decompiler: finds the part of the record list that the grid can hold, builds a legend for
// the cells in it, and writes the rest as explicit lines in file order.
#include "RoomDecompiler.h"

#include "ObjectTypeTable.h"
#include "RoomText.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

namespace velmosroom {

namespace {

// An object inside a grid cell: its type id and its pixel offset from the cell's top-left corner.
// The ordering makes Cell usable as a map key.
struct PlacedObject {
    std::uint16_t id;
    int dx, dy;
    auto operator<=>(const PlacedObject&) const = default;
};

// The full content of one grid cell. Two cells with equal content share one legend key, which is
// why Cell is ordered.
struct Cell {
    std::optional<std::uint16_t> tile;
    std::vector<PlacedObject> objects;
    bool empty() const { return !tile && objects.empty(); }
    auto operator<=>(const Cell&) const = default;
};

// 32 × 48 = 1536 on-screen cells, indexed row-major.
constexpr int screenCells = screenCols * screenRows;

// Row-major index of the on-screen cell a record sits in, or -1 when the grid cannot hold it.
int tileCell(const Record& r) {
    return r.isTile() && onScreen(r.x, r.y) ? r.y * screenCols + r.x : -1;
}
// Objects are in pixels. Only those inside the 320 × 480 screen map to a cell; for example, (125,
// 37) lands in row 3, column 12, which is cell 108.
int objectCell(const Record& r) {
    if (r.isTile() || r.x < 0 || r.y < 0 || r.x >= screenCols * cellSize || r.y >= screenRows * cellSize)
        return -1;
    return (r.y / cellSize) * screenCols + r.x / cellSize;
}

// Every key a legend may use: letters and digits first, then the other printable characters.
std::string keyPool() {
    // Letters and digits come first, then the rest of the printable ASCII characters except '.'
    // and ';'. Those two mean an empty cell and a comment in the source, which leaves 92 keys in
    // all.
    std::string pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char c = '!'; c <= '~'; ++c)
        if (c != '.' && c != ';' && pool.find(c) == std::string::npos) pool += c;
    return pool;
}

// Offsets of 0 0 are left out, so the item uses the short 'CLASS' form that the compiler reads as
// offset zero.
std::string objectItemText(const PlacedObject& o) {
    std::string s = objectTypeText(o.id);
    if (o.dx != 0 || o.dy != 0) s += " " + std::to_string(o.dx) + " " + std::to_string(o.dy);
    return s;
}

std::string recordLine(const Record& r) {
    if (r.isTile())
        return "tile " + tileCodeText(r.code) + " " + std::to_string(r.x) + " " + std::to_string(r.y);
    std::string s =
        "object " + objectTypeText(r.code) + " " + std::to_string(r.x) + " " + std::to_string(r.y);
    // When the text written for a named id differs from its class name, the name is added after
    // ';', which the compiler strips as a comment.
    if (std::string name = objectTypeText(r.code);
        name != ObjectTypes::nameOf(r.code) && ObjectTypes::isNamed(r.code))
        s += "  ; " + std::string(ObjectTypes::nameOf(r.code));
    return s;
}

// Explicit lines for records [begin, end): runs of one tile code that fill a rectangle row by
// row (the order a fill statement writes) become one fill line; everything else one line each.
void writeRecords(std::string& out, const std::vector<Record>& r, std::size_t begin, std::size_t end) {
    // True when record i continues the tile run of record i-1: the same code, the same row and the
    // next column.
    auto continuesRow = [&](std::size_t i) {
        return r[i].isTile() && r[i].code == r[i - 1].code && r[i].y == r[i - 1].y &&
               r[i].x == r[i - 1].x + 1;
    };
    std::size_t i = begin;
    while (i < end) {
        if (!r[i].isTile()) {
            out += recordLine(r[i++]) + "\n";
            continue;
        }
        std::size_t rowEnd = i + 1;
        while (rowEnd < end && continuesRow(rowEnd))
            ++rowEnd;
        const std::size_t width = rowEnd - i;
        // Further rows of the same width, starting in the same column on the next row down.
        std::size_t rectEnd = rowEnd, rows = 1;
        // A further row only counts if it starts in the first row's column on the next row down
        // and has exactly the same width. For example, code C at (2,5) (3,5) (4,5) (2,6) (3,6)
        // (4,6) is width 3 over 2 rows and becomes "fill C 2 5 4 6".
        while (rectEnd + width <= end && r[rectEnd].isTile() && r[rectEnd].code == r[i].code &&
               r[rectEnd].x == r[i].x && r[rectEnd].y == r[i].y + static_cast<int>(rows)) {
            std::size_t k = rectEnd + 1;
            while (k < rectEnd + width && continuesRow(k))
                ++k;
            if (k != rectEnd + width) break;
            rectEnd = k;
            ++rows;
        }
        // Fewer than three covered records stay as single tile lines, because a fill would save
        // nothing.
        if (rectEnd - i < 3) {
            out += recordLine(r[i++]) + "\n";
            continue;
        }
        const Record& last = r[rectEnd - 1];
        out += "fill " + tileCodeText(r[i].code) + " " + std::to_string(r[i].x) + " " +
               std::to_string(r[i].y) + " " + std::to_string(last.x) + " " + std::to_string(last.y) + "\n";
        // The fill line stands for every record in [i, rectEnd). The compiler's fill loop writes
        // rows outer and columns inner, so the bytes come out the same.
        i = rectEnd;
    }
}

} // namespace

// Maps a tile code to a fixed legend character, which keeps keys for the same tile alike across
// rooms. Codes not listed give 0, and the caller then falls back to the key pool.
char preferredTileKey(std::uint16_t code) {
    switch (code) {
    case 0x1235:
        return '#';
    case 0x1236:
        return '%';
    case 0x1237:
        return '&';
    case 0x1238:
        return '+';
    case 0x1239:
        return '$';
    case 0x123A:
        return '[';
    case 0x123B:
        return ']';
    case 0x123C:
        return '_';
    case 0x123D:
        return '*';
    case 0x123E:
        return 'H';
    case 0x1246:
        return '|';
    case 0x1247:
        return '!';
    case 0x1248:
        return '~';
    case 0x1249:
        return '@';
    case 0x124A:
        return '=';
    case 0x124B:
        return '/';
    case 0x124C:
        return '\\';
    case 0x124D:
        return '^';
    case 0x124E:
        return '-';
    case 0x124F:
        return ':';
    default:
        return 0;
    }
}

// Maps an object type id to a fixed legend character. A cell holding objects is keyed by its first
// object's id; ids not listed give 0.
char preferredObjectKey(std::uint16_t id) {
    switch (id) {
    case 50:
        return '1';
    case 51:
        return '2';
    case 52:
        return '3';
    case 53:
        return '4';
    case 54:
        return '5';
    case 55:
        return 'C';
    case 58:
        return 'T';
    case 65:
        return 'D';
    case 66:
        return 'O';
    case 67:
        return 'S';
    case 68:
        return 'X';
    case 43:
        return 'F';
    case 41:
        return 'f';
    case 40:
        return 'G';
    case 1:
        return 'M';
    default:
        return 0;
    }
}

// The compiler emits a grid as on-screen tiles in strictly rising cell order, followed by
// on-screen objects in non-falling cell order. The grid can therefore stand only for a stretch of
// records with that shape, and this function finds the longest such stretch. Records before and
// after it are written as explicit lines, in file order.
std::string decompileRoom(const RoomData& room, std::string_view roomName) {
    const std::vector<Record>& r = room.records;
    const std::size_t n = r.size();

    // tileStart[j]: first index of the longest run of grid tiles ending at j, cells strictly rising.
    // objectEnd[j]: end of the longest run of grid objects starting at j, cells never falling.
    std::vector<std::size_t> tileStart(n + 1), objectEnd(n + 1);
    // tileStart[j] describes the run ending just before index j. When r[j-1] is not an on-screen
    // tile, the run is empty and tileStart[j] is j. Tile cells must strictly rise because a grid
    // cell holds at most one tile.
    tileStart[0] = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        int c = tileCell(r[j - 1]);
        if (c < 0)
            tileStart[j] = j;
        else if (tileStart[j - 1] < j - 1 && tileCell(r[j - 2]) < c)
            tileStart[j] = tileStart[j - 1];
        else
            tileStart[j] = j - 1;
    }
    // This is the mirror of tileStart, filled from the end. Equal cells are allowed, because one
    // cell may hold several objects.
    objectEnd[n] = n;
    for (std::size_t j = n; j-- > 0;) {
        int c = objectCell(r[j]);
        if (c < 0)
            objectEnd[j] = j;
        else if (objectEnd[j + 1] > j + 1 && c <= objectCell(r[j + 1]))
            objectEnd[j] = objectEnd[j + 1];
        else
            objectEnd[j] = j + 1;
    }
    std::size_t gridBegin = 0, gridSplit = 0, gridEnd = 0;
    // Split j puts tiles in [tileStart[j], j) and objects in [j, objectEnd[j]). The strict > keeps
    // the earliest split among equal lengths. With no records, all three bounds stay 0.
    for (std::size_t j = 0; j <= n; ++j)
        if (objectEnd[j] - tileStart[j] > gridEnd - gridBegin)
            std::tie(gridBegin, gridSplit, gridEnd) = std::tuple{tileStart[j], j, objectEnd[j]};

    std::vector<Cell> cells(screenCells);
    for (std::size_t i = gridBegin; i < gridSplit; ++i)
        cells[tileCell(r[i])].tile = r[i].code;
    for (std::size_t i = gridSplit; i < gridEnd; ++i)
        cells[objectCell(r[i])].objects.push_back({r[i].code, r[i].x % cellSize, r[i].y % cellSize});

    // One legend key per distinct cell content, in order of first appearance.
    const std::string pool = keyPool();
    std::map<Cell, char> keyOf;
    std::vector<std::pair<char, const Cell*>> legend;
    std::string used;
    bool useGrid = gridEnd > gridBegin;
    // Cells are visited row-major, so keys are handed out in the order their content first appears
    // in the grid.
    for (const Cell& cell : cells) {
        if (!useGrid) break;
        if (cell.empty() || keyOf.count(cell)) continue;
        char want =
            cell.objects.empty() ? preferredTileKey(*cell.tile) : preferredObjectKey(cell.objects[0].id);
        // When the preferred key is 0 or already taken, the first unused pool character is used
        // instead.
        if (want == 0 || used.find(want) != std::string::npos) {
            want = 0;
            for (char c : pool)
                if (used.find(c) == std::string::npos) {
                    want = c;
                    break;
                }
        }
        if (want == 0) {
            useGrid = false; // more kinds of cell than keys: everything goes into explicit lines
            break;
        }
        used += want;
        auto it = keyOf.emplace(cell, want).first;
        // The legend points at the map's own key. std::map nodes never move, so the pointer stays
        // valid while more cells are added.
        legend.emplace_back(want, &it->first);
    }
    // Resetting all bounds to 0 makes the first writeRecords call write nothing and the last one
    // write every record.
    if (!useGrid) gridBegin = gridSplit = gridEnd = 0;

    std::string out;
    out += "; " + std::string(roomName) + ": written back from its binary form by velmosroom decompile.\n";
    out += "; Cells are 10 x 10 pixels and '.' is an empty cell; assets/rooms/README.md has the rest.\n";
    if (useGrid) {
        out += "\nlegend\n";
        for (auto [key, cell] : legend) {
            out += "  ";
            out += key;
            out += " =";
            const char* sep = " ";
            if (cell->tile) {
                out += sep + std::string("tile ") + tileCodeText(*cell->tile);
                sep = ", ";
            }
            for (const PlacedObject& o : cell->objects) {
                out += sep + objectItemText(o);
                sep = ", ";
            }
            out += "\n";
        }
        out += "end\n";
    }
    // Blank lines only separate sections that are present; the same rule applies before the
    // trailing lines and the no-end-marker line.
    if (gridBegin > 0) out += "\n";
    writeRecords(out, r, 0, gridBegin);
    if (useGrid) {
        out += "\ngrid\n";
        for (int row = 0; row < screenRows; ++row) {
            for (int col = 0; col < screenCols; ++col) {
                const Cell& cell = cells[row * screenCols + col];
                out += cell.empty() ? '.' : keyOf.at(cell);
            }
            out += "\n";
        }
        out += "end\n";
    }
    if (gridEnd < n) out += "\n";
    writeRecords(out, r, gridEnd, n);
    if (!room.hasEndMarker || !room.trailing.empty()) out += "\n";
    if (!room.hasEndMarker) out += "no-end-marker\n";
    if (!room.trailing.empty()) {
        out += "bytes";
        // Holds one " XX" item plus its terminating NUL, and each byte is written as two uppercase
        // hex digits.
        char buf[4];
        for (std::uint8_t b : room.trailing) {
            std::snprintf(buf, sizeof buf, " %02X", unsigned{b});
            out += buf;
        }
        out += "\n";
    }
    return out;
}

} // namespace velmosroom
