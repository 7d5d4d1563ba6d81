// The limits around a REDAV script's Lua state: a memory cap through the state's allocator, a
// time budget per entry call through an instruction-count hook, and the trimmed library set
// (text-only loading, no file access, no bytecode, a locked string metatable, bounded string
// pattern functions).
// The Sandbox record is the allocator's userdata, so it must outlive the lua_State it serves.
#pragma once

#include "redav/LuaPatterns.h"

#include <lua.hpp>

#include <chrono>
#include <cstddef>

struct ScriptLimits {
    // Wall time one entry call (loading the chunk, open, run or close) may take.
    std::chrono::milliseconds timeBudget{250};
    // Bytes the state may hold at once; a larger request fails as a Lua memory error.
    std::size_t memoryLimit = std::size_t(64) << 20;
    // Work one string pattern call may do before it fails as "pattern too complex" (see
    // PatternLimits::maxSteps); the time budget still applies within it.
    long long patternSteps = PatternLimits{}.maxSteps;
};

struct Sandbox {
    ScriptLimits limits;
    std::size_t used = 0;
    std::chrono::steady_clock::time_point deadline{};
    // Set once the budget has run out; the hook then raises on every instruction.
    bool overBudget = false;
    // The object the script's EXIT and other owner-bound calls act on (a ScriptApp).
    void* owner = nullptr;
};

// The Sandbox a state was made with (every state made by newSandboxState has one).
Sandbox& sandboxOf(lua_State* L);

// A new state with the capped allocator and a panic handler; null when even the state does
// not fit under the cap. The libraries are opened by openSandboxLibraries.
lua_State* newSandboxState(Sandbox& sandbox);

// Opens base, table, string, bit32 and math, then removes or wraps what would reach past the
// sandbox. Raises Lua errors (memory), so it runs inside a protected call.
void openSandboxLibraries(lua_State* L);

// Starts the time budget for one entry call; call before each protected call into the script.
void startBudget(lua_State* L);
