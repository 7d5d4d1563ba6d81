// The built-in applications' runs. Each appends draw commands like a script would and reads
// its buttons through the desktop's hit test in the frame they are drawn.
#include "redav/BuiltinApps.h"

#include "QuendaFramework/SoundBank.h"
#include "game/RoomNames.h"
#include "game/scVelmosRoom.h"
#include "redav/REDAVDesktop.h"

#include <algorithm>
#include <cstdio>

namespace {
// The script functions' commands, for apps written in C++.
void color(int fg, int bg) {
    // Appends a command instead of drawing; the desktop carries out the queue later in its draw,
    // so the order of calls in a run() is the order things appear.
    desktop().appendCommand(cmdColor, fg, bg);
}
void activeColor(int a, int b) {
    desktop().appendCommand(cmdActiveColor, a, b);
}
void clear() {
    desktop().appendCommand(cmdClear);
}
void rect(int x, int y, int w, int h) {
    desktop().appendCommand(cmdRect, x, y, w, h);
}
void text(int x, int y, const std::string& s) {
    desktop().appendCommand(cmdText, x, y, 0, 0, s);
}
// Unlike the other helpers this returns the desktop's answer at once, so a run() can act on a
// press in the same call that draws the button.
bool button(int x, int y, int w, int h, const std::string& label) {
    return desktop().button(x, y, w, h, label);
}

// Rows 2..10 of each big digit; '.' is a space and 'x' the digit's own character.
constexpr const char* kDigitPatterns[10][9] = {
    {"...xxxx...", "..x...xx..", "..x..x.x..", "..x..x.x..", "..x.x..x..", "..x.x..x..", "..x.x..x..",
     "..xx...x..", "...xxxx..."},
    {".....x....", "...xxx....", ".....x....", ".....x....", ".....x....", ".....x....", ".....x....",
     ".....x....", "..xxxxxx.."},
    {"...xxxxx..", "..x....x..", "..x....x..", "......xx..", "....xx....", "..xx......", "..x.......",
     "..x.......", "..xxxxxx.."},
    {"..xxxxx...", ".......x..", ".......x..", ".......x..", "....xxxx..", ".......x..", ".......x..",
     ".......x..", "..xxxxx..."},
    {"......x...", "..x...x...", "..x...x...", "..x...x...", "..xxxxxx..", "......x...", "......x...",
     "......x...", "......x..."},
    {"..xxxxxx..", "..x.......", "..x.......", "..x.......", "..xxxxx...", ".......x..", ".......x..",
     "......x...", "..xxxx...."},
    {"...xxxxx..", "..x.......", "..x.......", "..x.......", "..xxxxx...", "..x....x..", "..x....x..",
     "..x....x..", "..xxxxxx.."},
    {"..xxxxxx..", ".......x..", "......x...", "......x...", ".....x....", ".....x....", "....x.....",
     "....x.....", "....x....."},
    {"...xxxx...", "..x....x..", "..x....x..", "...xxxx...", "..x....x..", "..x....x..", "..x....x..",
     "..x....x..", "...xxxx..."},
    {"..xxxxxx..", "..x....x..", "..x....x..", "..x....x..", "...xxxxx..", ".......x..", ".......x..",
     ".......x..", "...xxxx..."},
};

// Adds or subtracts the count until the id lies in 0 .. kAppSoundCount - 1. With a count of 40,
// for example, -3 becomes 37 and 45 becomes 5. The loops also cover jumps of 10 that pass more
// than one end.
int wrapSound(int id) {
    while (id < 0)
        id += kAppSoundCount;
    while (id > kAppSoundCount - 1)
        id -= kAppSoundCount;
    return id;
}

// Starts the text half its length left of column 16. A 6-character line starts at column 13;
// integer division drops the odd character, so a 7-character line also starts at 13.
void centredText(int row, const std::string& s) {
    text(16 - static_cast<int>(s.size()) / 2, row, s);
}
} // namespace

// Row 0 is ten spaces. Rows 1..9 copy the pattern, turning each 'x' into the digit character and
// every other byte into a space. The digit must be 0..9 to index the table, which the jukebox's %
// 10 keeps.
std::array<std::string, 10> bigDigitRows(int digit) {
    std::array<std::string, 10> rows;
    rows[0] = std::string(10, ' ');
    const char ch = static_cast<char>('0' + digit);
    for (int r = 0; r < 9; ++r) {
        std::string row = kDigitPatterns[digit][r];
        for (char& c : row)
            c = c == 'x' ? ch : ' ';
        rows[r + 1] = row;
    }
    return rows;
}

// Only clears the screen and writes one line; there are no buttons, so input changes nothing.
void SCMOSAPP_ART::run() {
    color(0, 15);
    clear();
    text(1, 1, "FALSE HOPES");
}

void SCMOSAPP_JUKEBOX::run() {
    auto& bank = Quenda::soundBank();
    color(0, 15);
    activeColor(15, 10);
    clear();
    color(14, 0);
    activeColor(15, 10);
    rect(6, 1, 20, 10);
    // Only the last two digits show, so 123 draws as "2" and "3". selectedSound stays non-negative
    // because every change goes through wrapSound.
    const auto tens = bigDigitRows(selectedSound / 10 % 10), units = bigDigitRows(selectedSound % 10);
    for (int r = 0; r < 10; ++r) {
        text(7, 1 + r, tens[r]);
        text(15, 1 + r, units[r]);
    }
    // The name is looked up only for ids the bank holds; any other id gets a blank line.
    centredText(12, selectedSound < bank.soundCount() ? bank.soundName(selectedSound) : std::string());
    const double hz = bank.soundFrequency(selectedSound);
    char line[32];
    // A negative frequency from the bank shows as 0 Hz, and fractions are cut off, so 39690.7
    // shows as 39690.
    std::snprintf(line, sizeof line, "%i Hz", hz < 0 ? 0 : static_cast<int>(hz));
    centredText(14, line);

    color(0, 15);
    activeColor(15, 10);
    // Stops whatever this app last started, then starts the selection and remembers it, so STOP
    // still reaches it after the selection moves on.
    if (button(2, 17, 13, 5, "  PLAY")) {
        bank.stopSound(playingSound);
        playingSound = selectedSound;
        bank.playSound(playingSound);
    }
    if (button(17, 17, 13, 5, "  STOP")) bank.stopSound(playingSound);
    // The arrow row steps by 1 and the row below by 10, both wrapping. From id 0, the left arrow
    // gives kAppSoundCount - 1.
    if (button(2, 24, 13, 5, std::string("    ") + '\x1B')) selectedSound = wrapSound(selectedSound - 1);
    if (button(17, 24, 13, 5, std::string("    ") + '\x1A')) selectedSound = wrapSound(selectedSound + 1);
    if (button(2, 31, 13, 5, std::string("  ") + '\x1B' + " 10"))
        selectedSound = wrapSound(selectedSound - 10);
    if (button(17, 31, 13, 5, std::string("  10 ") + '\x1A')) selectedSound = wrapSound(selectedSound + 10);
    // Pitches go through the bank as Hz / 44100; the limits keep them audible and finite.
    if (button(2, 38, 5, 5, "-"))
        bank.setSoundFrequency(selectedSound, std::max(1.0, bank.soundFrequency(selectedSound) * 0.9));
    // 44100 Hz is a pitch ratio of 1 under the Hz / 44100 rule above.
    if (button(9, 38, 14, 5, "   RESET")) bank.setSoundFrequency(selectedSound, 44100.0);
    // Each press multiplies the current frequency, capped at 1,000,000 Hz, while "-" has a floor
    // of 1 Hz. From 44100, "-" gives 39690, and "+" takes 39690 to about 44100.002, so repeated
    // pairs drift slightly.
    if (button(25, 38, 5, 5, "+"))
        bank.setSoundFrequency(selectedSound, std::min(1000000.0, bank.soundFrequency(selectedSound) *
                                                                      double(1.1111111640930176f)));
}

// Codes from 0x1234 up are tiles and lower codes are objects, as open() splits them. Any code not
// listed, TILE_NONE among them, returns 0 and stays off the map.
unsigned char travelMapChar(uint16_t code) {
    switch (code) {
    case 46:
        return 0xAE;
    case 47:
        return 0xAF;
    case 55:
        return 0x01;
    case 58:
        return 0xE3;
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
    case 68:
        return 0xEF;
    case 69:
    case 70:
    case 71:
    case 72:
    case 74:
        return 0x03;
    case 102:
        return 0xF0;
    case 0x1235:
        return 0x08;
    case 0x1236:
    case 0x1237:
        return 0xBA;
    case 0x1238:
    case 0x1239:
        return 0xCD;
    case 0x123A:
        return 0xC9;
    case 0x123B:
        return 0xBB;
    case 0x123C:
        return 0xC8;
    case 0x123D:
        return 0xBC;
    case 0x1246:
    case 0x1247:
    case 0x124B:
    case 0x124C:
        return 0xF5;
    case 0x1248:
    case 0x124D:
        return 0xF7;
    case 0x1249:
        return 0xB2;
    case 0x124A:
        return 0xE8;
    case 0x124E:
        return 0xEB;
    case 0x124F:
        return 0xB0;
    case 0x1250:
        return 0xE9;
    default:
        return 0;
    }
}

// Fills all 48 rows with 32 spaces before reading, so a room file that cannot be opened leaves a
// blank map.
void SCMOSAPP_TRAVEL::open() {
    SCMOSAPP::open();
    for (auto& row : mapRows)
        row.assign(32, ' ');
    // Writes outside the 32 x 48 grid are dropped, so records beyond the map area vanish without
    // an error.
    auto put = [this](int cx, int cy, unsigned char c) {
        if (cx < 0 || cx >= 32 || cy < 0 || cy >= 48) return;
        mapRows[cy][cx] = static_cast<char>(c);
    };
    readRoomRecords(roomName(36), [&](uint16_t code, int16_t x, int16_t y) {
        const bool object = code < 0x1234;
        // Object coordinates are divided by 10 to reach a cell; tile coordinates are cells
        // already. An object at (125, 40) lands in cell (12, 4).
        const int cx = object ? x / 10 : x, cy = object ? y / 10 : y;
        // Objects at negative positions truncate toward zero into column or row 0; the map
        // leaves them out as off-screen.
        if (object && (x < 0 || y < 0)) return;
        const unsigned char c = travelMapChar(code);
        if (!c) return;
        put(cx, cy, c);
        // A TILE_GHOST record also marks the cell above it. In row 0 that cell is at -1, and put
        // drops it.
        if (code == 0x1250) put(cx, cy - 1, 0xFF);
    });
}

// Only redraws the rows built in open(); the room file is not read again until the app reopens.
void SCMOSAPP_TRAVEL::run() {
    for (int r = 0; r < 48; ++r)
        text(0, r, mapRows[r]);
}
