// Benchmark helper: runs a piece of code with the console sent to /dev/null, so the engine's
// and the game's own lines do not bury the figures.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

template <class F> void quietly(F f) {
    std::fflush(stdout);
    int saved = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(devnull);
    close(saved);
}
