// The replay driver: runs the linked program's own begin/update/draw without frame pacing,
// feeding it scripted key presses and clicks, and checks or dumps its state.
#pragma once

namespace replay {
// `redav-replay SCRIPT`: exit code 0 at the end of the script, 3 when an expect fails, 2 for a
// bad script, or the program's own code when it asks to exit.
int replayMain(int argc, char** argv);
} // namespace replay
