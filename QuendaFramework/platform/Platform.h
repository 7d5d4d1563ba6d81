// The small platform layer: the few operating-system services the engine and game need
// (timer resolution, socket start-up, current directory, directory listing, the
// high-resolution counter, game-pad state). Linux implementations stand in for the Windows calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quenda::platform {

// Asks for a fine system timer resolution for the process' waits; a no-op where waits are fine.
void timeBeginPeriod(unsigned ms);
void timeEndPeriod(unsigned ms);

// Starts and stops the socket library. Returns 0 on success, as the Windows call does.
int socketStartup(unsigned version);
void socketCleanup();

// The current working directory, at most maxLength characters (empty on failure).
std::string currentDirectory(std::size_t maxLength = 256);

// Lists the plain files of `directory` whose names match `pattern` ('*' and '?' wildcards),
// case-insensitively like the Windows directory search. Names only, sorted by name.
std::vector<std::string> listDirectory(const std::string& directory, const std::string& pattern);

// Case-insensitive wildcard match, the rule listDirectory uses.
bool wildcardMatch(const std::string& pattern, const std::string& name);

// High-resolution counter and its ticks per second.
int64_t performanceCounter();
int64_t performanceFrequency();

// One game pad as the Windows pad API reports it: raw axis values in its integer ranges.
struct PadState {
    uint32_t packetNumber = 0;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};

// Pad button bits.
enum PadButton : uint16_t {
    PAD_DPAD_UP = 0x0001,
    PAD_DPAD_DOWN = 0x0002,
    PAD_DPAD_LEFT = 0x0004,
    PAD_DPAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_BACK = 0x0020,
    PAD_LEFT_THUMB = 0x0040,
    PAD_RIGHT_THUMB = 0x0080,
    PAD_LEFT_SHOULDER = 0x0100,
    PAD_RIGHT_SHOULDER = 0x0200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
};

// Reads pad `pad` (0..3). Returns false when no pad is connected there.
// The packet number changes whenever the reading changes.
bool padGetState(unsigned pad, PadState& out);

// Maps a window-library axis value (-100..100) onto the pad API's signed 16-bit range and a
// trigger axis (-100 released .. 100 fully pressed) onto 0..255.
int16_t axisToThumb(float value, bool invert);
uint8_t axisToTrigger(float value);

} // namespace Quenda::platform

namespace Quenda::platform {
// Seconds since the epoch (the C library's time), unless a fixed value was set for replays.
long long secondsNow();
void setFixedTime(long long seconds); // a negative value clears it
} // namespace Quenda::platform
