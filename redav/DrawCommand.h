// The draw commands an application appends during a frame and the desktop executes and empties
// in its draw. Coordinates are 10 x 10 cells of the application area (30 pixels below the top).
#pragma once

#include <climits>
#include <cstdint>
#include <string>

enum DrawKind : int32_t {
    cmdClear = 1,
    cmdColor = 2,
    cmdActiveColor = 3,
    cmdTitle = 4,
    cmdRect = 5,
    cmdText = 6,
    cmdButton = 7,
    cmdCheckbox = 8,
};

// The second colour of COLOR/ACTIVECOLOR when only one was given: leave it as it is.
constexpr int32_t kKeepColour = INT32_MIN;

struct DrawCommand {
    int32_t kind = 0;
    int32_t a = 0, b = 0, c = 0, d = 0;
    std::string text;
};
