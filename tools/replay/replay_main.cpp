// redav-replay: the game driven by a script (see README).
#include "tools/replay/ReplayDriver.h"

int main(int argc, char** argv) { return replay::replayMain(argc, argv); }
