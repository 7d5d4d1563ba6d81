// Linux implementations of the platform layer. The game pad goes through SFML's joystick
// module; the other calls map onto POSIX.
#include "QuendaFramework/platform/Platform.h"

#include <SFML/Window/Joystick.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace Quenda::platform {

// Linux needs no timer-resolution request, so both calls do nothing.
void timeBeginPeriod(unsigned) {}
void timeEndPeriod(unsigned) {}

// No socket library start-up is needed here, and 0 reports success.
int socketStartup(unsigned) { return 0; }
void socketCleanup() {}

std::string currentDirectory(std::size_t maxLength) {
    // maxLength + 1 zeroed bytes leave room for the terminator; getcwd returns null when the path
    // does not fit, which gives an empty string.
    std::vector<char> buffer(maxLength + 1, 0);
    if (!getcwd(buffer.data(), buffer.size())) return std::string();
    return std::string(buffer.data());
}

bool wildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative match with backtracking to the last '*'.
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    while (n < name.size()) {
        // Both characters are lowered through unsigned char, so bytes above 127 are never passed
        // to tolower as negative values.
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // A star first matches nothing: the pattern index moves on while the name index stays
            // put.
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character: for "*.png" against "a.png",
            // '.' fails on 'a', then mark becomes 1 and '.' is retried on '.'.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> listDirectory(const std::string& directory, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code error;
    // An empty directory means the current one; an error opening it gives an empty list instead of
    // an exception.
    std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error);
    if (error) return names;
    for (const auto& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        if (wildcardMatch(pattern, name)) names.push_back(name);
    }
    // The sort is byte-wise, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

int64_t performanceCounter() {
    // Steady-clock nanoseconds, which is why performanceFrequency returns 1e9.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t performanceFrequency() { return 1000000000; }

int16_t axisToThumb(float value, bool invert) {
    // The value is scaled to -1..1 and then to the uneven 16-bit range: 100 gives 32767, -100
    // gives -32768, and 50 gives 16383.5, which rounds to 16384.
    double v = std::clamp(static_cast<double>(value), -100.0, 100.0) / 100.0;
    if (invert) v = -v;
    double raw = v >= 0 ? v * 32767.0 : v * 32768.0;
    return static_cast<int16_t>(std::lround(raw));
}

uint8_t axisToTrigger(float value) {
    // -100 gives 0, 0 gives 127.5 (rounded to 128), and 100 gives 255.
    double v = (std::clamp(static_cast<double>(value), -100.0, 100.0) + 100.0) / 200.0;
    return static_cast<uint8_t>(std::lround(v * 255.0));
}

bool padGetState(unsigned pad, PadState& out) {
    if (pad >= 4 || !sf::Joystick::isConnected(pad)) return false;
    PadState s;
    using J = sf::Joystick;
    auto axis = [&](J::Axis a) { return J::hasAxis(pad, a) ? J::getAxisPosition(pad, a) : 0.0f; };
    // SFML reports y growing downwards; the pad API reports it growing upwards.
    s.thumbLX = axisToThumb(axis(J::X), false);
    s.thumbLY = axisToThumb(axis(J::Y), true);
    s.thumbRX = axisToThumb(axis(J::U), false);
    s.thumbRY = axisToThumb(axis(J::V), true);
    s.leftTrigger = J::hasAxis(pad, J::Z) ? axisToTrigger(axis(J::Z)) : 0;
    s.rightTrigger = J::hasAxis(pad, J::R) ? axisToTrigger(axis(J::R)) : 0;
    // Indexed by SFML button number; index 8 maps to 0 and sets no bit, and buttons past the
    // eleventh are never read.
    static const uint16_t buttonBits[] = {PAD_A,    PAD_B,    PAD_X,          PAD_Y,
                                          PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_BACK, PAD_START,
                                          0,        PAD_LEFT_THUMB, PAD_RIGHT_THUMB};
    unsigned count = std::min<unsigned>(J::getButtonCount(pad), sizeof(buttonBits) / sizeof(buttonBits[0]));
    for (unsigned b = 0; b < count; ++b)
        if (J::isButtonPressed(pad, b)) s.buttons |= buttonBits[b];
    float povX = axis(J::PovX), povY = axis(J::PovY);
    // A hat reading beyond ±50 on an axis sets that direction, so a diagonal sets two bits.
    if (povX < -50) s.buttons |= PAD_DPAD_LEFT;
    if (povX > 50) s.buttons |= PAD_DPAD_RIGHT;
    if (povY < -50) s.buttons |= PAD_DPAD_UP;
    if (povY > 50) s.buttons |= PAD_DPAD_DOWN;

    // The packet number advances when anything in the reading changed.
    static PadState last[4];
    static uint32_t packets[4];
    PadState& l = last[pad];
    if (s.buttons != l.buttons || s.leftTrigger != l.leftTrigger || s.rightTrigger != l.rightTrigger ||
        s.thumbLX != l.thumbLX || s.thumbLY != l.thumbLY || s.thumbRX != l.thumbRX || s.thumbRY != l.thumbRY)
        ++packets[pad];
    l = s;
    s.packetNumber = packets[pad];
    out = s;
    return true;
}

} // namespace Quenda::platform

#include <ctime>

namespace Quenda::platform {
static long long fixedTime = -1;
// Any negative fixedTime, including the initial -1, means the real clock is used.
long long secondsNow() { return fixedTime >= 0 ? fixedTime : static_cast<long long>(std::time(nullptr)); }
void setFixedTime(long long seconds) { fixedTime = seconds; }
} // namespace Quenda::platform
