// The room source compiler: parses the legend, grid and record statements, reports every error
// with its file and line, and emits the records in statement order.
#include "RoomSource.h"

#include "ObjectTypeTable.h"
#include "RoomText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace velmosroom {

std::string Diagnostic::text() const {
    // Messages read "file:line: message" for errors and "file:line: warning: message" for
    // warnings.
    return file + ":" + std::to_string(line) + ": " + (error ? "" : "warning: ") + message;
}

// Warnings do not count, so a compile with only warnings still succeeds.
bool CompileResult::ok() const {
    for (const Diagnostic& d : diagnostics)
        if (d.error) return false;
    return true;
}

namespace {

struct ObjectItem {
    std::uint16_t id = 0;
    int dx = 0, dy = 0;
};

struct LegendEntry {
    int line = 0;
    std::optional<std::uint16_t> tile;
    std::vector<ObjectItem> objects;
};

// A Grid statement holds no record. Its place in statements_ decides where the grid's records
// appear among the single lines.
struct Statement {
    enum Kind { Grid, Single } kind = Single;
    int line = 0;
    Record record; // for Single
};

// Legend object offsets are limited to ±1000 pixels, so column × 10 + offset stays far inside 16
// bits: at most 310 + 1000.
constexpr int maxLegendOffset = 1000;

// Trims only spaces and tabs; splitLines has already removed the '\r' of a CRLF line end.
std::string_view trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Cuts the text at the first ';' anywhere on the line, so no statement or legend key can contain
// one.
std::string_view stripComment(std::string_view s) {
    std::size_t c = s.find(';');
    return c == std::string_view::npos ? s : s.substr(0, c);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (true) {
        pos = s.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) break;
        std::size_t end = s.find_first_of(" \t", pos);
        if (end == std::string_view::npos) end = s.size();
        out.push_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

class Compiler {
  public:
    Compiler(std::string_view source, std::string_view file) : source_(source), file_(file) {}

    // emit runs only when parsing found no errors, so its replacement warnings appear only on
    // successful compiles. The stable sort orders messages by line and keeps the order of messages
    // on the same line. result_ is moved out, so run is used once per Compiler.
    CompileResult run() {
        splitLines();
        parse();
        if (result_.ok()) emit();
        std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        return std::move(result_);
    }

  private:
    std::string_view source_;
    std::string file_;
    std::vector<std::string_view> lines_;
    std::map<char, LegendEntry> legend_;
    std::vector<std::pair<int, std::string_view>> gridRows_;
    std::vector<Statement> statements_;
    bool sawGrid_ = false;
    bool noEndMarker_ = false;
    std::vector<std::uint8_t> trailing_;
    CompileResult result_;

    void error(int line, std::string message) { result_.diagnostics.push_back({file_, line, true, message}); }
    void warning(int line, std::string message) {
        result_.diagnostics.push_back({file_, line, false, message});
    }

    void splitLines() {
        std::size_t pos = 0;
        // The <= lets text after the last newline form a line. A source ending in '\n' gets one
        // empty final line, and an empty source gives one empty line, both of which parse skips.
        while (pos <= source_.size()) {
            std::size_t end = source_.find('\n', pos);
            if (end == std::string_view::npos) end = source_.size();
            std::string_view line = source_.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            pos = end + 1;
        }
    }

    std::optional<long> number(int line, std::string_view text, std::string_view what) {
        std::optional<long> v = parseNumber(text);
        if (!v) error(line, quoted(text) + " is not a number (" + std::string(what) + ")");
        return v;
    }

    // First reports a non-number through number(), then rejects values outside int16, the range of
    // a record field.
    std::optional<std::int16_t> coordinate(int line, std::string_view text, std::string_view what) {
        std::optional<long> v = number(line, text, what);
        if (!v) return std::nullopt;
        if (*v < -32768 || *v > 32767) {
            error(line,
                  std::string(what) + " " + std::string(text) + " does not fit in 16 bits (-32768..32767)");
            return std::nullopt;
        }
        return static_cast<std::int16_t>(*v);
    }

    std::optional<std::uint16_t> tileCode(int line, std::string_view text) {
        std::optional<long> v = number(line, text, "tile code");
        if (!v) return std::nullopt;
        // The range stops at 0xFFFE because 0xFFFF is the end marker. Codes below 0x1234 are
        // object type ids.
        if (*v < firstTileCode || *v > lastTileCode) {
            error(line, "tile codes run from 0x1234 to 0xFFFE; " + std::string(text) + " is not one");
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(*v);
    }

    // Numeric ids below 0x1234 are accepted even when no class has that id; the game skips them,
    // so this is only a warning. Any other text is looked up as a class name.
    std::optional<std::uint16_t> objectType(int line, std::string_view text) {
        if (std::optional<long> v = parseNumber(text)) {
            if (*v < 0 || *v >= firstTileCode) {
                error(line, "object type ids run from 0 to 0x1233; " + std::string(text) + " is not one");
                return std::nullopt;
            }
            if (!ObjectTypes::isNamed(static_cast<unsigned>(*v)))
                warning(line, "object type id " + std::string(text) + " names no class; the game skips it");
            return static_cast<std::uint16_t>(*v);
        }
        if (std::optional<std::uint16_t> id = ObjectTypes::idOf(text)) return id;
        error(line, "unknown object class " + quoted(text));
        return std::nullopt;
    }

    // The lines of a block up to its "end"; returns the index of the "end" line, or lines_.size().
    std::size_t blockEnd(std::size_t start, std::string_view name) {
        // A nested "legend" or "grid" header inside a block is just another line of that block.
        // Only a line reading exactly "end", after its comment is removed, closes the block.
        for (std::size_t i = start + 1; i < lines_.size(); ++i)
            if (trim(stripComment(lines_[i])) == "end") return i;
        // Reports the error at the block's header line and returns the end of the file, so the
        // caller treats the rest of the file as the block.
        error(static_cast<int>(start + 1), quoted(name) + " has no matching 'end'");
        return lines_.size();
    }

    void parse() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            int line = static_cast<int>(i + 1);
            std::vector<std::string_view> w = words(stripComment(lines_[i]));
            if (w.empty()) continue;
            if (w[0] == "legend" && w.size() == 1) {
                std::size_t end = blockEnd(i, "legend");
                for (std::size_t j = i + 1; j < end; ++j)
                    legendLine(static_cast<int>(j + 1), lines_[j]);
                // Jumping to the "end" line makes the loop's increment resume right after it.
                i = end;
            } else if (w[0] == "grid" && w.size() == 1) {
                std::size_t end = blockEnd(i, "grid");
                if (sawGrid_) error(line, "a room has one grid; this is the second");
                sawGrid_ = true;
                // The grid statement is recorded even when it is the second one, so its rows are
                // still checked and each error is reported.
                statements_.push_back({Statement::Grid, line, {}});
                for (std::size_t j = i + 1; j < end; ++j)
                    gridLine(static_cast<int>(j + 1), lines_[j]);
                // The row count is checked only when "end" was found, which avoids a second error
                // after a missing "end".
                if (end < lines_.size() && gridRows_.size() != screenRows)
                    error(static_cast<int>(end + 1), "the grid has " + std::to_string(gridRows_.size()) +
                                                         " rows; a room has " + std::to_string(screenRows));
                i = end;
            } else if (w[0] == "tile") {
                tileLine(line, w);
            } else if (w[0] == "fill") {
                fillLine(line, w);
            } else if (w[0] == "object") {
                objectLine(line, w);
            } else if (w[0] == "no-end-marker" && w.size() == 1) {
                noEndMarker_ = true;
            } else if (w[0] == "bytes") {
                bytesLine(line, w);
            } else if (w[0] == "legend" || w[0] == "grid" || w[0] == "no-end-marker") {
                // Reached only when legend, grid or no-end-marker carries extra words on its line.
                error(line, quoted(w[0]) + " stands alone on its line");
            } else if (w[0] == "end") {
                error(line, "'end' without a 'legend' or 'grid' to close");
            } else {
                error(line, "unknown statement " + quoted(w[0]) +
                                " (expected legend, grid, tile, fill, object, no-end-marker or bytes)");
            }
        }
    }

    void legendLine(int line, std::string_view raw) {
        std::string_view text = trim(stripComment(raw));
        if (text.empty()) return;
        // The key is the first character after trimming, so '#', a digit or any punctuation other
        // than ';' can be used.
        char key = text[0];
        std::string_view rest = trim(text.substr(1));
        if (rest.empty() || rest[0] != '=') {
            error(line, "a legend line reads 'X = what', with X a single character");
            return;
        }
        rest = trim(rest.substr(1));
        if (key == '.') {
            error(line, "'.' always stands for an empty cell and cannot be defined");
            return;
        }
        if (auto it = legend_.find(key); it != legend_.end()) {
            error(line,
                  std::string("'") + key + "' is already defined on line " + std::to_string(it->second.line));
            return;
        }
        if (rest.empty()) {
            error(line, std::string("nothing after '") + key + " ='");
            return;
        }
        LegendEntry entry;
        entry.line = line;
        bool ok = true;
        std::size_t pos = 0;
        // The <= makes a trailing comma produce an empty last item, so "A = tile 0x1235," reports
        // an empty item.
        while (pos <= rest.size()) {
            std::size_t comma = rest.find(',', pos);
            if (comma == std::string_view::npos) comma = rest.size();
            std::vector<std::string_view> w = words(rest.substr(pos, comma - pos));
            pos = comma + 1;
            if (w.empty()) {
                error(line, "empty item in the legend line");
                ok = false;
            } else if (w[0] == "tile") {
                if (w.size() != 2) {
                    error(line, "a tile item reads 'tile CODE'");
                    ok = false;
                } else if (entry.tile) {
                    error(line, "a cell holds one tile; this legend line names two");
                    ok = false;
                } else if (std::optional<std::uint16_t> code = tileCode(line, w[1])) {
                    entry.tile = *code;
                } else {
                    ok = false;
                }
            } else {
                // objectItem is called before ok is tested, so the errors of every item on the
                // line are reported, not just the first.
                ok = objectItem(line, w, entry) && ok;
            }
        }
        // The key is registered even on failure. Grid uses of it then get no "not in the legend"
        // error, and emit never runs because an error was already recorded.
        if (ok)
            legend_.emplace(key, std::move(entry));
        else
            legend_.emplace(key, LegendEntry{line, {}, {}}); // known key: no follow-up errors in the grid
    }

    bool objectItem(int line, const std::vector<std::string_view>& w, LegendEntry& entry) {
        if (w.size() != 1 && w.size() != 3) {
            error(line, "an object item reads 'CLASS' or 'CLASS DX DY' (pixel offset within the cell)");
            return false;
        }
        std::optional<std::uint16_t> id = objectType(line, w[0]);
        ObjectItem item;
        // The offsets are still parsed when the class is unknown, so bad offsets are reported on
        // the same pass.
        bool ok = id.has_value();
        if (id) item.id = *id;
        if (w.size() == 3) {
            std::optional<long> dx = number(line, w[1], "x offset");
            std::optional<long> dy = number(line, w[2], "y offset");
            if (!dx || !dy) return false;
            if (*dx < -maxLegendOffset || *dx > maxLegendOffset || *dy < -maxLegendOffset ||
                *dy > maxLegendOffset) {
                error(line, "legend offsets stay within -1000..1000 pixels; use an 'object' line instead");
                return false;
            }
            item.dx = static_cast<int>(*dx);
            item.dy = static_cast<int>(*dy);
        }
        if (ok) entry.objects.push_back(item);
        return ok;
    }

    void gridLine(int line, std::string_view raw) {
        // ';' is never a legend key, so it always starts a comment, also right after a row.
        std::string_view row = trim(stripComment(raw));
        if (row.empty()) return;
        // Such a row is still counted, so it does not also cause an error about the number of
        // rows.
        if (row.find_first_of(" \t") != std::string_view::npos) {
            error(line, "a grid row is one run of 32 characters, without spaces");
            gridRows_.emplace_back(line, row); // still a row: no second error about the row count
            return;
        }
        if (gridRows_.size() == screenRows) {
            error(line, "the grid already has its " + std::to_string(screenRows) + " rows");
            gridRows_.emplace_back(line, row);
            return;
        }
        // A row of the wrong width is stored anyway and counted toward the 48 rows; only the width
        // is reported.
        if (row.size() != screenCols)
            error(line, "a grid row has " + std::to_string(screenCols) + " cells; this one has " +
                            std::to_string(row.size()));
        gridRows_.emplace_back(line, row);
    }

    void tileLine(int line, const std::vector<std::string_view>& w) {
        if (w.size() != 4) {
            error(line, "a tile line reads 'tile CODE TX TY' (TX, TY in cells)");
            return;
        }
        // All three fields are parsed before returning, so every bad field on the line gets its
        // own error.
        std::optional<std::uint16_t> code = tileCode(line, w[1]);
        std::optional<std::int16_t> tx = coordinate(line, w[2], "cell column");
        std::optional<std::int16_t> ty = coordinate(line, w[3], "cell row");
        if (!code || !tx || !ty) return;
        // An off-grid tile is kept as a record because the file may hold it. emit's replacement
        // check skips such tiles, since the game ignores them.
        if (!onGrid(*tx, *ty))
            warning(line, "cell (" + std::to_string(*tx) + ", " + std::to_string(*ty) +
                              ") lies outside the room grid (-32..63, -48..95); the game ignores it");
        statements_.push_back({Statement::Single, line, {*code, *tx, *ty}});
    }

    // A rectangle of one tile code, corners included, written row by row.
    void fillLine(int line, const std::vector<std::string_view>& w) {
        if (w.size() != 6) {
            error(line, "a fill line reads 'fill CODE TX1 TY1 TX2 TY2' (corner cells, both included)");
            return;
        }
        std::optional<std::uint16_t> code = tileCode(line, w[1]);
        std::optional<std::int16_t> x1 = coordinate(line, w[2], "cell column");
        std::optional<std::int16_t> y1 = coordinate(line, w[3], "cell row");
        std::optional<std::int16_t> x2 = coordinate(line, w[4], "cell column");
        std::optional<std::int16_t> y2 = coordinate(line, w[5], "cell row");
        if (!code || !x1 || !y1 || !x2 || !y2) return;
        if (*x2 < *x1 || *y2 < *y1) {
            error(line, "the second corner of a fill lies left of or above the first");
            return;
        }
        // 96 × 144 = 13824 is the whole stored grid: x from -32 to 63 and y from -48 to 95. The
        // count is computed in long because the int16 corners can span more than an int16.
        if (long cells = (long{*x2} - *x1 + 1) * (long{*y2} - *y1 + 1); cells > 96 * 144) {
            error(line, "a fill covers at most the whole room grid (13824 cells)");
            return;
        }
        bool outside = false;
        for (int ty = *y1; ty <= *y2; ++ty)
            for (int tx = *x1; tx <= *x2; ++tx) {
                outside = outside || !onGrid(tx, ty);
                statements_.push_back(
                    {Statement::Single,
                     line,
                     {*code, static_cast<std::int16_t>(tx), static_cast<std::int16_t>(ty)}});
            }
        if (outside)
            warning(line,
                    "part of the fill lies outside the room grid (-32..63, -48..95); the game ignores it");
    }

    void objectLine(int line, const std::vector<std::string_view>& w) {
        if (w.size() != 4) {
            error(line, "an object line reads 'object CLASS X Y' (X, Y in pixels)");
            return;
        }
        std::optional<std::uint16_t> id = objectType(line, w[1]);
        std::optional<std::int16_t> x = coordinate(line, w[2], "x");
        std::optional<std::int16_t> y = coordinate(line, w[3], "y");
        if (!id || !x || !y) return;
        statements_.push_back({Statement::Single, line, {*id, *x, *y}});
    }

    void bytesLine(int line, const std::vector<std::string_view>& w) {
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::string_view h = w[i];
            unsigned value = 0;
            // Each word must be one or two hex digits with nothing left over, so "100" and "0x1"
            // are rejected. The first bad word stops the line; bytes already read from it are
            // kept, and several bytes lines add up.
            auto [p, ec] = std::from_chars(h.data(), h.data() + h.size(), value, 16);
            if (h.size() > 2 || ec != std::errc() || p != h.data() + h.size()) {
                error(line, quoted(h) + " is not a byte in hexadecimal (00..FF)");
                return;
            }
            trailing_.push_back(static_cast<std::uint8_t>(value));
        }
    }

    void emit() {
        // Holds the last line that set each on-grid cell. A third tile on the same cell therefore
        // names the second line, not the first.
        std::map<std::pair<int, int>, int> tileLineOf; // cell -> line that set it last
        auto noteTile = [&](const Record& r, int line) {
            if (!onGrid(r.x, r.y)) return;
            auto [it, fresh] = tileLineOf.try_emplace({r.x, r.y}, line);
            if (!fresh) {
                warning(line, "cell (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
                                  ") already has a tile from line " + std::to_string(it->second) +
                                  "; this one replaces it");
                it->second = line;
            }
        };
        for (const Statement& s : statements_) {
            if (s.kind == Statement::Single) {
                if (s.record.isTile()) noteTile(s.record, s.line);
                result_.room.records.push_back(s.record);
                continue;
            }
            // The grid's records go where its statement stood, between the single lines before and
            // after it.
            emitGrid(noteTile);
        }
        result_.room.hasEndMarker = !noEndMarker_;
        result_.room.trailing = trailing_;
    }

    void emitGrid(auto& noteTile) {
        std::vector<Record> objects;
        // Only the first 48 rows and 32 columns are read; extra rows and characters were already
        // reported by gridLine.
        for (std::size_t ty = 0; ty < gridRows_.size() && ty < screenRows; ++ty) {
            auto [line, row] = gridRows_[ty];
            for (std::size_t tx = 0; tx < row.size() && tx < screenCols; ++tx) {
                char c = row[tx];
                if (c == '.') continue;
                auto it = legend_.find(c);
                if (it == legend_.end()) {
                    error(line, std::string("'") + c + "' in column " + std::to_string(tx) +
                                    " is not in the legend");
                    continue;
                }
                const LegendEntry& e = it->second;
                if (e.tile) {
                    Record r{*e.tile, static_cast<std::int16_t>(tx), static_cast<std::int16_t>(ty)};
                    noteTile(r, line);
                    result_.room.records.push_back(r);
                }
                for (const ObjectItem& o : e.objects)
                    objects.push_back({o.id,
                                       static_cast<std::int16_t>(static_cast<int>(tx) * cellSize + o.dx),
                                       static_cast<std::int16_t>(static_cast<int>(ty) * cellSize + o.dy)});
            }
        }
        result_.room.records.insert(result_.room.records.end(), objects.begin(), objects.end());
    }
};

} // namespace

CompileResult compileRoomSource(std::string_view source, std::string_view fileName) {
    return Compiler(source, fileName).run();
}

} // namespace velmosroom
