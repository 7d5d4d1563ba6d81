// The functions a REDAV script calls: one table of name, accepted argument counts and binding,
// registered as globals in table order, and the table of REDAV variables that SCMOSSET and
// SCMOSGET reach (the sharecart values and the room the game icon enters).
#pragma once

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <string>

struct LuaApiFunction {
    const char* name;
    // A call with fewer or more arguments does nothing and returns no result.
    int minArgs, maxArgs;
    lua_CFunction binding;
};

extern const std::array<LuaApiFunction, 18> kLuaApi;

// Registers every function of kLuaApi as a global; may raise a Lua memory error.
void registerLuaApi(lua_State* L);

struct RedavVariable {
    const char* name; // exact, upper case
    // Text variables hold a string; number variables are clamped to 0 .. high when written.
    std::string* (*text)();
    int32_t* (*number)();
    int32_t high;
};

extern const std::array<RedavVariable, 16> kRedavVariables;

// The variable of that exact name, or null.
const RedavVariable* findRedavVariable(const char* name);
