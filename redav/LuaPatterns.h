// Lua 5.2's string pattern functions (find, match, gmatch, gsub) with a matcher that bounds its
// own work: it counts steps and nested calls, and asks the caller's clock, so a script's pattern
// cannot freeze the program from inside C, where the sandbox's instruction hook cannot reach.
// The limits travel with the functions as a userdata upvalue; nothing here is global.
#pragma once

#include <lua.hpp>

struct PatternLimits {
    // Work one call (one gmatch iteration) may do: every single-character test, every backtrack
    // and every new start position is a step, and long sets and replacement strings cost more
    // by their length. Past it the call fails with "pattern too complex". Ten million steps take
    // about 50 ms optimised and 150 ms unoptimised, under a script's default time budget, so a
    // runaway pattern is reported as such; linear work gets through several megabytes.
    long long maxSteps = 10'000'000;
    // Matcher calls nested at once (each capture, and each repetition with choices left, nests
    // one); past it "pattern too complex", so no pattern can overflow the C stack.
    int maxDepth = 200;
    // Asked every 65536 steps whether the caller's time has run out; null for no clock.
    bool (*timeSpent)(lua_State*) = nullptr;
    // Raises the caller's out-of-time error once timeSpent said so; called with no matcher
    // frames left on the C stack. Does not return.
    int (*raiseTimeSpent)(lua_State*) = nullptr;
};

// Sets find, match, gmatch and gsub of the table on top of the stack to the bounded versions.
// Allocates (raises Lua memory errors), so it runs inside a protected call.
void installPatternFunctions(lua_State* L, const PatternLimits& limits = PatternLimits{});
