// The pixel-art source reader and the atlas painter. A source is read line by line: directive
// lines act on the current sprite and its selected frames; grid blocks (up to a line "end") paint
// pictures. Everything is checked against the sprite table, so a picture of the wrong size, an
// unknown sprite or colour letter, or a sprite drawn twice stops the build at its line.
#include "ArtSource.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace AtlasArt {

using SpriteTable::SpriteDef;
using SpriteTable::sprites;

namespace {

// A source error: the line it names and what is wrong.
struct Failure {
    // The 1-based source line the message is reported at.
    int line;
    std::string message;
};

// Splits on runs of spaces and tabs and yields no empty words, e.g. " a\t b " gives {"a", "b"};
// the words are views into s.
std::vector<std::string_view> splitWords(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

std::string_view trim(std::string_view s) {
    // Only spaces and tabs are trimmed; a '\r' is removed when the lines are split.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole word must be a decimal int: "12x" and "+5" fail, "-3" passes, and a value out of int
// range fails because from_chars reports an error.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int hexDigit(char c) {
    // Returns -1 for anything that is not a hex digit, so callers reject the colour.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The source being read: its lines, the position, its own legend and the sprite being drawn.
class Reader {
  public:
    // The lines are kept as views into text, so text must outlive the Reader.
    Reader(std::string_view text, std::array<Rgba, SpriteTable::paletteSize>& palette,
           std::array<bool, SpriteTable::paletteSize>& paletteSet, std::map<char, Rgba>& paletteLetters,
           std::vector<SpriteArt>& art, const std::string& fileName)
        : palette_(palette), paletteSet_(paletteSet), paletteLetters_(paletteLetters), art_(art),
          fileName_(fileName) {
        std::size_t start = 0;
        // The <= keeps text after the last newline as a line, and a text ending in '\n' gets a
        // final empty line: "a\nb" gives {"a", "b"}, and an empty text gives one empty line.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Strips the '\r' of CRLF line ends.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
        // Each source starts with the palette letters of every earlier source; its own legend
        // lines change only this copy.
        legend_ = paletteLetters_;
    }

    void run() {
        // Block directives consume their own lines through next_, so the loop resumes after a
        // block's "end".
        while (next_ < lines_.size()) {
            std::size_t index = next_++;
            std::string_view line = trim(lines_[index]);
            if (line.empty() || line.front() == '#') continue;
            directive(static_cast<int>(index + 1), splitWords(line));
        }
    }

  private:
    // The throw ends the whole read; ArtBook::parseText catches it and turns it into "file:line:
    // message".
    [[noreturn]] void fail(int line, std::string message) { throw Failure{line, std::move(message)}; }

    int number(int line, std::string_view word, const char* what) {
        int v = 0;
        if (!parseInt(word, v))
            fail(line, std::string("expected a number for ") + what + ", got '" + std::string(word) + "'");
        return v;
    }

    void expectWords(int line, const std::vector<std::string_view>& w, std::size_t n, const char* usage) {
        // The word count must be exact, so extra words are an error as well.
        if (w.size() != n) fail(line, std::string("usage: ") + usage);
    }

    Rgba colour(int line, std::string_view text) {
        // "clear" is fully transparent black; everything else goes through parseColour.
        if (text == "clear") return Rgba{0, 0, 0, 0};
        Rgba c;
        if (!parseColour(text, palette_, paletteSet_, c))
            fail(line, "bad colour '" + std::string(text) +
                           "' (want #rrggbb, #rrggbbaa, a palette index or clear)");
        return c;
    }

    // The colour of one grid letter; '.' paints nothing (returns false).
    bool letter(int line, char c, Rgba& out) {
        // The legend holds palette letters and legend lines; '.' can never be in it, because both
        // directives reject it.
        if (c == '.') return false;
        auto it = legend_.find(c);
        if (it == legend_.end()) fail(line, std::string("unknown colour letter '") + c + "'");
        out = it->second;
        return true;
    }

    const SpriteDef& current(int line) {
        if (!sprite_) fail(line, "no sprite selected (use: sprite NAME)");
        return *sprite_;
    }

    void paint(int frame, int x, int y, Rgba c) {
        // Frames are stored one under another in one buffer per sprite: in an 8x8 sprite, frame 2
        // at (3,1) is (2*8+1)*8+3 = 139. There is no bounds check here; the callers keep
        // coordinates inside the frame through checkArea, their loop bounds or clipping.
        const SpriteDef& s = *sprite_;
        SpriteArt& a = art_[static_cast<std::size_t>(s.id)];
        a.pixels[(static_cast<std::size_t>(frame) * s.frameHeight + y) * s.frameWidth + x] = c;
    }

    void checkArea(int line, int x, int y, int w, int h) {
        const SpriteDef& s = current(line);
        // A zero width or height passes and paints nothing; negative sizes and rectangles past the
        // frame edge fail.
        if (w < 0 || h < 0 || x < 0 || y < 0 || x + w > s.frameWidth || y + h > s.frameHeight)
            fail(line, "area " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                           std::to_string(h) + " lies outside the " + std::to_string(s.frameWidth) + "x" +
                           std::to_string(s.frameHeight) + " frame of " + std::string(s.name));
    }

    // The lines of a block up to its "end" line, with their line numbers.
    std::vector<std::pair<int, std::string_view>> block(int openLine) {
        std::vector<std::pair<int, std::string_view>> out;
        while (next_ < lines_.size()) {
            std::size_t index = next_++;
            std::string_view raw = lines_[index];
            // "end" may be indented; the other rows keep their leading whitespace, because it
            // counts as columns.
            if (trim(raw) == "end") return out;
            // Only trailing spaces and tabs are stripped, and blank lines and '#' lines are kept
            // as rows.
            while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t'))
                raw.remove_suffix(1);
            out.emplace_back(static_cast<int>(index + 1), raw);
        }
        // Running out of lines is reported at the line that opened the block.
        fail(openLine, "block has no 'end' line");
    }

    // A rectangular picture (no blank lines, all rows equally wide).
    std::vector<std::pair<int, std::string_view>> picture(int openLine) {
        auto rows = block(openLine);
        if (rows.empty()) fail(openLine, "empty picture");
        for (auto& [ln, row] : rows) {
            if (row.empty()) fail(ln, "blank line inside a picture");
            // Every row is compared with the first, so the picture is rectangular.
            if (row.size() != rows.front().second.size())
                fail(ln, "row is " + std::to_string(row.size()) + " wide, the picture's first row is " +
                             std::to_string(rows.front().second.size()));
        }
        return rows;
    }

    void directive(int line, const std::vector<std::string_view>& w) {
        std::string_view op = w[0];
        // palette, legend and sprite work without a selected sprite; every directive after
        // current() needs one.
        if (op == "palette") return paletteEntry(line, w);
        if (op == "legend") {
            expectWords(line, w, 3, "legend LETTER COLOUR");
            if (w[1].size() != 1 || w[1][0] == '.')
                fail(line, "a legend letter is one character other than '.'");
            legend_[w[1][0]] = colour(line, w[2]);
            return;
        }
        if (op == "sprite") return selectSprite(line, w);
        const SpriteDef& s = current(line);
        if (op == "frame") {
            expectWords(line, w, 2, "frame N | frame A-B | frame all");
            if (w[1] == "all") {
                first_ = 0, last_ = s.frameCount - 1;
                return;
            }
            std::size_t dash = w[1].find('-');
            int a = 0, b = 0;
            // "frame 3" selects 3..3 and "frame 2-5" selects 2..5; "frame 5-2" fails the range
            // check, and "frame -3" fails because the empty first part is not a number.
            if (dash == std::string_view::npos) {
                a = b = number(line, w[1], "the frame");
            } else {
                a = number(line, w[1].substr(0, dash), "the first frame");
                b = number(line, w[1].substr(dash + 1), "the last frame");
            }
            if (a < 0 || b < a || b >= s.frameCount)
                fail(line, "frames " + std::string(w[1]) + " out of range: " + std::string(s.name) + " has " +
                               std::to_string(s.frameCount));
            first_ = a, last_ = b;
            return;
        }
        if (op == "fill") {
            expectWords(line, w, 2, "fill LETTER");
            // Fill covers the whole frame, so it needs no area check.
            return area(line, 0, 0, s.frameWidth, s.frameHeight, w[1], false);
        }
        if (op == "rect" || op == "box") {
            expectWords(line, w, 6, "rect|box X Y W H LETTER");
            int x = number(line, w[1], "x"), y = number(line, w[2], "y");
            int ww = number(line, w[3], "width"), hh = number(line, w[4], "height");
            // The area is checked before anything is painted, so a bad rectangle paints nothing.
            checkArea(line, x, y, ww, hh);
            return area(line, x, y, ww, hh, w[5], op == "box");
        }
        if (op == "noise") return noise(line, w);
        if (op == "disc" || op == "ring") {
            expectWords(line, w, 5, "disc|ring CX CY R LETTER");
            int cx = number(line, w[1], "the centre x"), cy = number(line, w[2], "the centre y");
            int r = number(line, w[3], "the radius");
            // The circle is not checked against the frame; circle() clips it instead.
            if (r < 0) fail(line, "the radius must not be negative");
            return circle(line, cx, cy, r, w[4], op == "ring");
        }

        if (op == "copy") {
            expectWords(line, w, 2, "copy FRAME");
            int from = number(line, w[1], "the frame");
            // The source frame need not be among the selected frames.
            if (from < 0 || from >= s.frameCount) fail(line, "frame " + std::string(w[1]) + " out of range");
            SpriteArt& a = art_[static_cast<std::size_t>(s.id)];
            std::size_t n = static_cast<std::size_t>(s.frameWidth) * s.frameHeight;
            for (int f = first_; f <= last_; ++f)
                if (f != from) std::copy_n(a.pixels.begin() + from * n, n, a.pixels.begin() + f * n);
            return;
        }
        if (op == "grid") {
            expectWords(line, w, 3, "grid X Y, then the picture and 'end'");
            int x = number(line, w[1], "x"), y = number(line, w[2], "y");
            auto rows = picture(line);
            // The picture's width and height must fit at (x, y) in the frame.
            checkArea(line, x, y, static_cast<int>(rows.front().second.size()),
                      static_cast<int>(rows.size()));
            for (int f = first_; f <= last_; ++f)
                pastePicture(rows, f, x, y);
            return;
        }
        if (op == "tile") {
            expectWords(line, w, 1, "tile, then the picture and 'end'");
            auto rows = picture(line);
            int pw = static_cast<int>(rows.front().second.size()), ph = static_cast<int>(rows.size());
            for (int f = first_; f <= last_; ++f)
                for (int y = 0; y < s.frameHeight; ++y)
                    for (int x = 0; x < s.frameWidth; ++x) {
                        Rgba c;
                        // The picture repeats from the frame's origin: a 2-wide picture on a
                        // 5-wide frame uses columns 0,1,0,1,0.
                        auto& [ln, row] = rows[static_cast<std::size_t>(y % ph)];
                        if (letter(ln, row[static_cast<std::size_t>(x % pw)], c)) paint(f, x, y, c);
                    }
            return;
        }
        if (op == "frames") {
            expectWords(line, w, 1, "frames, then frames side by side and 'end'");
            return bands(line);
        }
        fail(line, "unknown directive '" + std::string(op) + "'");
    }

    void paletteEntry(int line, const std::vector<std::string_view>& w) {
        // Words after the colour, such as a name, are ignored.
        if (w.size() < 4) fail(line, "usage: palette INDEX LETTER #rrggbb [name]");
        int index = number(line, w[1], "the palette index");
        if (index < 0 || index >= SpriteTable::paletteSize) fail(line, "palette index must be 0..15");
        // paletteSet_ belongs to the ArtBook, so a second definition fails even when it is in
        // another file.
        if (paletteSet_[static_cast<std::size_t>(index)])
            fail(line, "palette entry " + std::to_string(index) + " defined twice");
        if (w[2].size() != 1 || w[2][0] == '.')
            fail(line, "a palette letter is one character other than '.'");
        // Only the #-form is accepted, so an entry cannot be given as clear or as another palette
        // index.
        if (w[3].empty() || w[3][0] != '#') fail(line, "palette colours are written #rrggbb");
        Rgba c = colour(line, w[3]);
        // #rrggbbaa passes only with alpha ff.
        if (c.a != 255) fail(line, "palette colours are opaque");
        palette_[static_cast<std::size_t>(index)] = c;
        paletteSet_[static_cast<std::size_t>(index)] = true;
        // The letter is kept for the sources read later and is usable at once in this one.
        paletteLetters_[w[2][0]] = c;
        legend_[w[2][0]] = c;
    }

    void selectSprite(int line, const std::vector<std::string_view>& w) {
        expectWords(line, w, 2, "sprite NAME");
        const SpriteDef* s = SpriteTable::findSprite(w[1]);
        if (!s) fail(line, "no sprite named '" + std::string(w[1]) + "' in the sprite table");
        SpriteArt& a = art_[static_cast<std::size_t>(s->id)];
        // The defined flag lives in the ArtBook's art, so drawing a sprite a second time fails
        // across files too, and the message names the first place.
        if (a.defined) fail(line, "sprite " + std::string(w[1]) + " is already drawn at " + a.where);
        a.defined = true;
        a.where = fileName_ + ":" + std::to_string(line);
        sprite_ = s;
        // Selecting a sprite resets the selection to all of its frames.
        first_ = 0, last_ = s->frameCount - 1;
    }

    void area(int line, int x, int y, int w, int h, std::string_view letterWord, bool outline) {
        if (letterWord.size() != 1)
            fail(line, "expected one colour letter, got '" + std::string(letterWord) + "'");
        Rgba c;
        // A '.' letter makes the whole directive paint nothing.
        if (!letter(line, letterWord[0], c)) return;
        for (int f = first_; f <= last_; ++f)
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx)
                    if (!outline || yy == y || yy == y + h - 1 || xx == x || xx == x + w - 1)
                        paint(f, xx, yy, c);
    }

    // Pixels whose centre lies within r + 0.5 of (cx, cy); a ring keeps those with a neighbour
    // outside. Parts outside the frame are cut off.
    void circle(int line, int cx, int cy, int r, std::string_view letterWord, bool ringOnly) {
        if (letterWord.size() != 1)
            fail(line, "expected one colour letter, got '" + std::string(letterWord) + "'");
        Rgba c;
        if (!letter(line, letterWord[0], c)) return;
        const SpriteDef& s = *sprite_;
        // The integer form of distance < r + 0.5: d² ≤ r² + r. For r = 2 the limit is 6, so offset
        // (2,1) (5) is inside and (2,2) (8) is not; r = 0 paints only the centre.
        auto inside = [&](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r; };
        for (int f = first_; f <= last_; ++f)
            for (int y = std::max(0, cy - r); y <= std::min(s.frameHeight - 1, cy + r); ++y)
                for (int x = std::max(0, cx - r); x <= std::min(s.frameWidth - 1, cx + r); ++x) {
                    if (!inside(x, y)) continue;
                    // Neighbours are tested with inside() even beyond the frame, so a disc cut off
                    // by the frame edge gets no outline along that edge.
                    if (ringOnly && inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) &&
                        inside(x, y + 1))
                        continue;
                    paint(f, x, y, c);
                }
    }

    void noise(int line, const std::vector<std::string_view>& w) {
        expectWords(line, w, 7, "noise X Y W H SEED LETTERS");
        int x = number(line, w[1], "x"), y = number(line, w[2], "y");
        int ww = number(line, w[3], "width"), hh = number(line, w[4], "height");
        int seed = number(line, w[5], "the seed");
        checkArea(line, x, y, ww, hh);
        std::string_view letters = w[6];
        // Every letter is checked up front, because the random pick might never reach a bad one.
        for (char c : letters) {
            Rgba unused;
            letter(line, c, unused);
        }
        for (int f = first_; f <= last_; ++f) {
            // xorshift32; the frame number varies the pattern from frame to frame.
            std::uint32_t state =
                static_cast<std::uint32_t>(seed) * 2654435761u + static_cast<std::uint32_t>(f) * 40503u + 1u;
            // Xorshift never leaves a zero state, so zero is replaced.
            if (state == 0) state = 1;
            for (int yy = y; yy < y + hh; ++yy)
                for (int xx = x; xx < x + ww; ++xx) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    Rgba c;
                    // A '.' among the letters leaves that pixel as it was; letters is never empty,
                    // because splitWords yields no empty words.
                    if (letter(line, letters[state % letters.size()], c)) paint(f, xx, yy, c);
                }
        }
    }

    void pastePicture(const std::vector<std::pair<int, std::string_view>>& rows, int frame, int x, int y) {
        // Each row carries its own source line, so an unknown letter is reported where it stands.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t col = 0; col < rows[r].second.size(); ++col) {
                Rgba c;
                if (letter(rows[r].first, rows[r].second[col], c))
                    paint(frame, x + static_cast<int>(col), y + static_cast<int>(r), c);
            }
    }

    // Frames side by side, separated by one space; bands of frameHeight rows separated by blank lines.
    void bands(int openLine) {
        // For 4-wide frames the row "abcd efgh" has 9 characters; (9+1) % 5 == 0 gives 2 frames,
        // with the separator at index 4.
        const SpriteDef& s = *sprite_;
        auto rows = block(openLine);
        // Bands fill the selected frames in order, starting at the first, and each band moves the
        // counter on by the number of frames it holds.
        int frame = first_;
        std::size_t i = 0;
        while (i < rows.size()) {
            // Blank lines only separate bands.
            if (rows[i].second.empty()) {
                ++i;
                continue;
            }
            // A band needs frameHeight rows before the block ends.
            if (i + static_cast<std::size_t>(s.frameHeight) > rows.size())
                fail(rows[i].first, "band is cut short: " + std::string(s.name) + " frames are " +
                                        std::to_string(s.frameHeight) + " rows high");
            int count = -1;
            for (int r = 0; r < s.frameHeight; ++r) {
                auto& [ln, row] = rows[i + static_cast<std::size_t>(r)];
                if (row.empty())
                    fail(ln, "band is cut short: " + std::string(s.name) + " frames are " +
                                 std::to_string(s.frameHeight) + " rows high");
                if ((row.size() + 1) % static_cast<std::size_t>(s.frameWidth + 1) != 0)
                    fail(ln, "row is " + std::to_string(row.size()) + " wide; " + std::string(s.name) +
                                 " frames are " + std::to_string(s.frameWidth) +
                                 " wide, separated by one space");
                int k = static_cast<int>((row.size() + 1) / static_cast<std::size_t>(s.frameWidth + 1));
                // Every row of a band must hold the same number of frames as its first row.
                if (count >= 0 && k != count)
                    fail(ln, "row holds " + std::to_string(k) + " frames, the band's first row " +
                                 std::to_string(count));
                count = k;
                for (int j = 1; j < k; ++j)
                    if (row[static_cast<std::size_t>(j * (s.frameWidth + 1) - 1)] != ' ')
                        fail(ln, "frames in a row are separated by one space");
            }
            // A band may not write past the last selected frame.
            if (frame + count - 1 > last_)
                fail(rows[i].first, std::string(s.name) + " has no frame " +
                                        std::to_string(frame + count - 1) + " (selected frames end at " +
                                        std::to_string(last_) + ")");
            for (int k = 0; k < count; ++k) {
                std::vector<std::pair<int, std::string_view>> pic;
                for (int r = 0; r < s.frameHeight; ++r) {
                    auto& [ln, row] = rows[i + static_cast<std::size_t>(r)];
                    // Frame k of a row starts at k*(frameWidth+1), skipping the k separators
                    // before it.
                    pic.emplace_back(ln, row.substr(static_cast<std::size_t>(k * (s.frameWidth + 1)),
                                                    static_cast<std::size_t>(s.frameWidth)));
                }
                pastePicture(pic, frame + k, 0, 0);
            }
            frame += count;
            i += static_cast<std::size_t>(s.frameHeight);
        }
    }

    std::vector<std::string_view> lines_;
    // The index of the next unread line, shared by run() and block().
    std::size_t next_ = 0;
    // These references point into the ArtBook, so what one source defines is seen by the sources
    // read after it.
    std::array<Rgba, SpriteTable::paletteSize>& palette_;
    std::array<bool, SpriteTable::paletteSize>& paletteSet_;
    std::map<char, Rgba>& paletteLetters_;
    std::vector<SpriteArt>& art_;
    const std::string& fileName_;
    std::map<char, Rgba> legend_;
    // Null until a sprite line; current() fails on it.
    const SpriteDef* sprite_ = nullptr;
    // The inclusive range of frames that the painting directives write to.
    int first_ = 0, last_ = 0;
};

} // namespace

bool parseColour(std::string_view text, const std::array<Rgba, SpriteTable::paletteSize>& palette,
                 const std::array<bool, SpriteTable::paletteSize>& paletteSet, Rgba& out) {
    // "#ff8000" gives (255,128,0,255); eight digits also set alpha, and any other length fails.
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        std::uint8_t v[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            // i steps by two digits, so i/2 is the channel: red, green, blue, then alpha.
            v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    int index = 0;
    // A number must name a palette entry that is already set, so palette lines must come before
    // the colours that refer to them.
    if (!parseInt(text, index) || index < 0 || index >= SpriteTable::paletteSize ||
        !paletteSet[static_cast<std::size_t>(index)])
        return false;
    out = palette[static_cast<std::size_t>(index)];
    return true;
}

ArtBook::ArtBook() : art_(sprites.size()) {
    // art_ is indexed by sprite id, and each sprite gets frameCount frames of default Rgba pixels.
    for (const SpriteDef& s : sprites)
        art_[static_cast<std::size_t>(s.id)].pixels.assign(
            static_cast<std::size_t>(s.frameCount) * s.frameWidth * s.frameHeight, Rgba{});
}

bool ArtBook::parseFile(const std::string& path, std::string& error) {
    // Binary mode keeps '\r' in the text, and the Reader strips it from each line.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ":0: cannot open the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until parseText returns, which covers the Reader's views into it.
    return parseText(text.str(), path, error);
}

bool ArtBook::parseText(std::string_view text, const std::string& fileName, std::string& error) {
    // A failure leaves in the book whatever this text painted or defined before the failing line.
    try {
        Reader reader(text, palette_, paletteSet_, paletteLetters_, art_, fileName);
        reader.run();
    } catch (const Failure& f) {
        error = fileName + ":" + std::to_string(f.line) + ": " + f.message;
        return false;
    }
    return true;
}

std::vector<std::string> ArtBook::missing() const {
    // Lists the sprites never drawn, then the palette entries never set; an empty result means
    // everything is defined.
    std::vector<std::string> out;
    for (const SpriteDef& s : sprites)
        if (!art_[static_cast<std::size_t>(s.id)].defined) out.emplace_back(s.name);
    for (int i = 0; i < SpriteTable::paletteSize; ++i)
        if (!paletteSet_[static_cast<std::size_t>(i)]) out.push_back("palette " + std::to_string(i));
    return out;
}

std::vector<std::uint8_t> ArtBook::compose() const {
    constexpr int size = SpriteTable::atlasSize;
    // The atlas is row-major RGBA, four bytes a pixel; pixels no frame covers stay all zero.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size) * size * 4, 0);
    auto put = [&](int x, int y, Rgba c) {
        // put clips writes that fall outside the atlas.
        if (x < 0 || y < 0 || x >= size || y >= size) return;
        std::uint8_t* p = &image[(static_cast<std::size_t>(y) * size + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    for (const SpriteDef& s : sprites) {
        const SpriteArt& a = art_[static_cast<std::size_t>(s.id)];
        for (int f = 0; f < s.frameCount; ++f) {
            // Each frame is placed where the sprite table's framePos puts it.
            SpriteTable::FramePos at = SpriteTable::framePos(s, f);
            for (int y = 0; y < s.frameHeight; ++y)
                for (int x = 0; x < s.frameWidth; ++x)
                    put(at.x + x, at.y + y,
                        a.pixels[(static_cast<std::size_t>(f) * s.frameHeight + y) * s.frameWidth + x]);
        }
    }
    // The palette is written as one row of single pixels starting at (paletteX, paletteY), after
    // the sprites, so it overwrites any sprite pixel there.
    for (int i = 0; i < SpriteTable::paletteSize; ++i)
        put(SpriteTable::paletteX + i, SpriteTable::paletteY, palette_[static_cast<std::size_t>(i)]);
    return image;
}

} // namespace AtlasArt
