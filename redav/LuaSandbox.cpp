// The sandbox of a REDAV script: capped allocator, time-budget hook, and the library set with
// every way out of plain text scripts removed. Functions that the interpreter runs without
// hooks (finalizers, xpcall's message handler after a hook error) or that loop inside C on a
// script-chosen count (string.rep of empty strings, table.insert/remove over a forged length)
// are wrapped here, and the pattern functions replaced by LuaPatterns' bounded ones, because
// the time budget cannot stop them.
#include "redav/LuaSandbox.h"

#include "redav/LuaPatterns.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Instructions between two looks at the clock while the budget lasts.
constexpr int kHookInterval = 1000;
// How far a table's length (by __len) may run past its raw length in table.insert/remove,
// whose element moves run in C where the budget cannot stop them.
constexpr lua_Number kLengthSlack = 1 << 20;

void* cappedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    Sandbox& s = *static_cast<Sandbox*>(ud);
    const size_t old = ptr ? osize : 0; // with no block, osize names the object's type
    if (nsize == 0) {
        std::free(ptr);
        s.used -= old;
        return nullptr;
    }
    if (nsize > old && s.used - old + nsize > s.limits.memoryLimit)
        return nullptr; // Lua collects garbage, retries once, then raises "not enough memory"
    void* block = std::realloc(ptr, nsize);
    if (!block) return nsize <= old ? ptr : nullptr; // Lua relies on shrinking never failing
    s.used = s.used - old + nsize;
    return block;
}

int panicHandler(lua_State* L) {
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(not a string)";
    std::printf("PANIC: unprotected error in call to Lua API (%s)\n", message);
    std::fflush(stdout);
    return 0;
}

void budgetHook(lua_State* L, lua_Debug*);

// Marks the budget spent and raises the out-of-time error, located at the given call level.
int raiseOverBudget(lua_State* L, int level) {
    // From here every instruction raises, so a pcall loop cannot go on past the budget.
    sandboxOf(L).overBudget = true;
    lua_sethook(L, budgetHook, LUA_MASKCOUNT, 1);
    luaL_where(L, level);
    lua_pushliteral(L, "script ran past its time budget");
    lua_concat(L, 2);
    return lua_error(L);
}

void budgetHook(lua_State* L, lua_Debug*) {
    const Sandbox& s = sandboxOf(L);
    if (!s.overBudget && std::chrono::steady_clock::now() < s.deadline) return;
    // Level 0 is the running Lua function: hooks run without a call frame of their own.
    raiseOverBudget(L, 0);
}

// The pattern matcher's clock: spent only while an entry call's budget runs (the hook is set),
// so calls made outside one, such as a host's own probes, are never cut short.
bool patternTimeSpent(lua_State* L) {
    const Sandbox& s = sandboxOf(L);
    return lua_gethook(L) == budgetHook && (s.overBudget || std::chrono::steady_clock::now() >= s.deadline);
}

// Level 1 is the Lua function that called the string function, as for the library's errors.
int raisePatternTimeSpent(lua_State* L) {
    return raiseOverBudget(L, 1);
}

// Calls upvalue 1 with every argument on the stack and returns all its results.
int forwardToOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// load(ld [, source [, mode [, env]]]) with the mode forced to text: bytecode is not checked
// by the interpreter and can break memory safety.
int textOnlyLoad(lua_State* L) {
    // Pads source and mode with nil; env stays only when given, as load decides by presence.
    lua_settop(L, lua_gettop(L) >= 4 ? 4 : 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    return forwardToOriginal(L);
}

// setmetatable refusing __gc: finalizers run with hooks off, so a looping one would hang the
// program at collection or when the state is closed.
int noFinalizerSetmetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, 2);
        const bool hasGc = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (hasGc) return luaL_error(L, "__gc metamethods are not available to REDAV apps");
    }
    return forwardToOriginal(L);
}

// Message handler wrapper for xpcall: once the budget is spent, the script's handler is not
// run (the interpreter calls it with hooks off, so it could loop forever).
int guardedHandler(lua_State* L) {
    lua_settop(L, 1);
    if (sandboxOf(L).overBudget) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int guardedXpcall(lua_State* L) {
    if (lua_gettop(L) >= 2) {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, guardedHandler, 1);
        lua_replace(L, 2);
    }
    return forwardToOriginal(L);
}

// string.rep: an empty string repeated any number of times is empty at once (the library
// would loop over the count, up to 2^53 times, copying nothing).
int boundedRep(lua_State* L) {
    size_t length = 0, sepLength = 0;
    luaL_checklstring(L, 1, &length);
    luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &sepLength);
    if (length + sepLength == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    return forwardToOriginal(L);
}

// The length table.insert/remove work with, refused when __len claims far more than the
// table holds.
int checkedLength(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_len(L, 1);
    int isNumber = 0;
    const lua_Number n = lua_tonumberx(L, -1, &isNumber);
    lua_pop(L, 1);
    if (!isNumber) luaL_error(L, "object length is not a number");
    const lua_Number raw = static_cast<lua_Number>(lua_rawlen(L, 1));
    if (!(n >= 0 && n <= raw + kLengthSlack)) luaL_error(L, "table length out of range");
    return static_cast<int>(n);
}

int tableInsert(lua_State* L) {
    const int e = checkedLength(L) + 1; // first empty element
    int pos = e;
    switch (lua_gettop(L)) {
    case 2:
        break;
    case 3:
        pos = luaL_checkint(L, 2);
        luaL_argcheck(L, 1 <= pos && pos <= e, 2, "position out of bounds");
        for (int i = e; i > pos; --i) {
            lua_rawgeti(L, 1, i - 1);
            lua_rawseti(L, 1, i);
        }
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(L, 1, pos);
    return 0;
}

int tableRemove(lua_State* L) {
    const int size = checkedLength(L);
    int pos = luaL_optint(L, 2, size);
    if (pos != size) luaL_argcheck(L, 1 <= pos && pos <= size + 1, 1, "position out of bounds");
    lua_rawgeti(L, 1, pos);
    for (; pos < size; ++pos) {
        lua_rawgeti(L, 1, pos + 1);
        lua_rawseti(L, 1, pos);
    }
    lua_pushnil(L);
    lua_rawseti(L, 1, pos);
    return 1;
}

// Replaces field `name` of the table on top with f, keeping the old value as f's upvalue.
void wrapField(lua_State* L, const char* name, lua_CFunction f) {
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, -2, name);
}

void removeField(lua_State* L, const char* name) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
}

} // namespace

Sandbox& sandboxOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<Sandbox*>(ud);
}

lua_State* newSandboxState(Sandbox& sandbox) {
    lua_State* L = lua_newstate(cappedAlloc, &sandbox);
    if (L) lua_atpanic(L, panicHandler);
    return L;
}

void openSandboxLibraries(lua_State* L) {
    luaL_requiref(L, "_G", luaopen_base, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_BITLIBNAME, luaopen_bit32, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    lua_pop(L, 1);

    lua_pushglobaltable(L);
    // No file access and no compiled chunks: scripts come from text only.
    removeField(L, "dofile");
    removeField(L, "loadfile");
    removeField(L, "loadstring");
    wrapField(L, "load", textOnlyLoad);
    wrapField(L, "setmetatable", noFinalizerSetmetatable);
    wrapField(L, "xpcall", guardedXpcall);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_STRLIBNAME);
    removeField(L, "dump");
    wrapField(L, "rep", boundedRep);
    // The library's matcher backtracks inside C without bound; these count their work and
    // watch the budget. Strings index this same table, so s:find(...) gets them too.
    PatternLimits patterns;
    patterns.maxSteps = sandboxOf(L).limits.patternSteps;
    patterns.timeSpent = patternTimeSpent;
    patterns.raiseTimeSpent = raisePatternTimeSpent;
    installPatternFunctions(L, patterns);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_TABLIBNAME);
    lua_pushcfunction(L, tableInsert);
    lua_setfield(L, -2, "insert");
    lua_pushcfunction(L, tableRemove);
    lua_setfield(L, -2, "remove");
    lua_pop(L, 1);

    // getmetatable("") answers this value instead of the table every string indexes through.
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_pushliteral(L, "locked");
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void startBudget(lua_State* L) {
    Sandbox& s = sandboxOf(L);
    s.overBudget = false;
    s.deadline = std::chrono::steady_clock::now() + s.limits.timeBudget;
    lua_sethook(L, budgetHook, LUA_MASKCOUNT, kHookInterval);
}
