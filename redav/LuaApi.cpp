// The 18 script functions and the REDAV variables. Each binding reads its arguments first
// (which may raise Lua errors while no C++ object lives), then acts on the desktop, the sound
// bank or the world, then pushes its result from plain values.
#include "redav/LuaApi.h"

#include "QuendaFramework/SoundBank.h"
#include "game/WorldState.h"
#include "redav/LuaSandbox.h"
#include "redav/REDAVDesktop.h"

#include <cmath>
#include <cstring>

namespace {

// A number argument rounded to the nearest integer (halves away from zero); anything that is
// not a number reads 0. Kept off INT32_MIN, which the desktop reads as "keep this colour".
int32_t intArg(lua_State* L, int i) {
    // lua_tonumberx also accepts strings that convert to numbers; other values clear isNumber and
    // read 0.
    int isNumber = 0;
    const lua_Number v = lua_tonumberx(L, i, &isNumber);
    if (!isNumber || std::isnan(v)) return 0;
    const lua_Number r = std::round(v);
    // Out-of-range values are clamped: 3e9 gives INT32_MAX and -3e9 gives -INT32_MAX, one above
    // INT32_MIN. So no script value can become kKeepColour. std::round turns 2.5 into 3 and -2.5
    // into -3.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483647.0) return -INT32_MAX;
    return static_cast<int32_t>(r);
}

struct TextArg {
    const char* data;
    size_t size;
};

// A string argument; anything that is not a string (numbers read as their text) is "".
TextArg textArg(lua_State* L, int i) {
    const int type = lua_type(L, i);
    // lua_tolstring turns a number argument into a string in its stack slot; other types are
    // refused here and read as empty.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return {"", 0};
    size_t size = 0;
    const char* data = lua_tolstring(L, i, &size);
    return {data, size};
}

// Built from the size rather than up to a zero byte, so embedded zeros are kept.
std::string toString(TextArg t) {
    return std::string(t.data, t.size);
}

// Sound-effect ids a script may touch; -1 for any other.
int soundId(lua_State* L, int i) {
    const int32_t id = intArg(L, i);
    return id >= 0 && id < kAppSoundCount ? id : -1;
}

int apiTitle(lua_State* L) {
    const TextArg text = textArg(L, 1);
    desktop().setAppTitle(toString(text));
    return 0;
}

int apiRect(lua_State* L) {
    desktop().appendCommand(cmdRect, intArg(L, 1), intArg(L, 2), intArg(L, 3), intArg(L, 4));
    return 0;
}

int apiClear(lua_State*) {
    desktop().appendCommand(cmdClear);
    return 0;
}

int apiColor(lua_State* L) {
    // Dispatch has already limited the count to 1 or 2. With one argument, the second colour is
    // sent as kKeepColour.
    const int32_t second = lua_gettop(L) == 2 ? intArg(L, 2) : kKeepColour;
    desktop().appendCommand(cmdColor, intArg(L, 1), second);
    return 0;
}

int apiActiveColor(lua_State* L) {
    const int32_t second = lua_gettop(L) == 2 ? intArg(L, 2) : kKeepColour;
    desktop().appendCommand(cmdActiveColor, intArg(L, 1), second);
    return 0;
}

int apiText(lua_State* L) {
    const int32_t x = intArg(L, 1), y = intArg(L, 2);
    const TextArg text = textArg(L, 3);
    desktop().appendCommand(cmdText, x, y, 0, 0, toString(text));
    // TEXT always gives the script false.
    lua_pushboolean(L, 0);
    return 1;
}

int apiButton(lua_State* L) {
    const int32_t x = intArg(L, 1), y = intArg(L, 2), w = intArg(L, 3), h = intArg(L, 4);
    const TextArg label = textArg(L, 5);
    lua_pushboolean(L, desktop().button(x, y, w, h, toString(label)));
    return 1;
}

int apiCheckbox(lua_State* L) {
    const int32_t x = intArg(L, 1), y = intArg(L, 2);
    const TextArg label = textArg(L, 3);
    const int checked = lua_toboolean(L, 4), second = lua_toboolean(L, 5);
    // The braces end the std::string's life before lua_pushboolean, so no C++ object is alive when
    // Lua might raise an error.
    bool hit;
    {
        const std::string text = toString(label);
        desktop().appendCommand(cmdCheckbox, x, y, checked, second, text);
        hit = desktop().checkboxTest(x, y, text);
    }
    lua_pushboolean(L, hit);
    return 1;
}

int apiExit(lua_State* L) {
    // Sets only the flag, and does nothing when the sandbox has no owner.
    if (void* owner = sandboxOf(L).owner) static_cast<SCMOSAPP*>(owner)->quitRequested = 1;
    return 0;
}

int apiInput(lua_State* L) {
    const int32_t x = intArg(L, 1), y = intArg(L, 2), w = intArg(L, 3), h = intArg(L, 4);
    // Tests the rectangle without appending any draw command, so nothing shows on screen.
    lua_pushboolean(L, desktop().buttonTest(x, y, w, h));
    return 1;
}

int apiAudioPlay(lua_State* L) {
    if (const int id = soundId(L, 1); id >= 0) Quenda::soundBank().playSound(id);
    return 0;
}

// The table accepts two arguments, but only the first is read. A bad id answers the boolean false;
// a valid one answers the number 1 only when the bank reports exactly 1.0, else 0.
int apiAudioIsPlaying(lua_State* L) {
    const int id = soundId(L, 1);
    if (id < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushnumber(L, Quenda::soundBank().soundPlaying(id) == 1.0 ? 1 : 0);
    return 1;
}

int apiAudioStop(lua_State* L) {
    if (const int id = soundId(L, 1); id >= 0) Quenda::soundBank().stopSound(id);
    return 0;
}

int apiAudioLoop(lua_State* L) {
    if (const int id = soundId(L, 1); id >= 0) Quenda::soundBank().loopSound(id);
    return 0;
}

int apiAudioSetFreq(lua_State* L) {
    const int id = soundId(L, 1);
    const int32_t hz = intArg(L, 2);
    // The clamped integer is widened to the bank's double, so fractions of a Hz cannot be set from
    // a script.
    if (id >= 0) Quenda::soundBank().setSoundFrequency(id, hz); // the bank treats below 0 as 0
    return 0;
}

int apiAudioGetFreq(lua_State* L) {
    const int id = soundId(L, 1);
    const double hz = id >= 0 ? Quenda::soundBank().soundFrequency(id) : 0.0;
    lua_pushnumber(L, hz < 0 ? 0 : hz); // the bank answers -1 for ids it does not hold
    return 1;
}

int apiScmosSet(lua_State* L) {
    const TextArg name = textArg(L, 1);
    const RedavVariable* v = findRedavVariable(name.data);
    // strcmp stops at a zero byte, so "MAPX" followed by a zero and more text would find MAPX.
    // Comparing strlen with the real size refuses such names.
    if (!v || std::strlen(name.data) != name.size) return 0;
    if (v->text) {
        const TextArg value = textArg(L, 2);
        v->text()->assign(value.data, value.size);
    } else {
        const int32_t value = intArg(L, 2);
        *v->number() = value < 0 ? 0 : value > v->high ? v->high : value;
    }
    return 0;
}

// Returns no value (nil to the script) for an unknown name. Numbers read back as stored, already
// clamped by SCMOSSET.
int apiScmosGet(lua_State* L) {
    const TextArg name = textArg(L, 1);
    const RedavVariable* v = findRedavVariable(name.data);
    if (!v || std::strlen(name.data) != name.size) return 0;
    if (v->text) {
        const std::string& s = *v->text();
        lua_pushlstring(L, s.data(), s.size());
    } else {
        lua_pushnumber(L, *v->number());
    }
    return 1;
}

// Every registered global is this closure over its row of kLuaApi. A C++ exception (only
// bad_alloc can occur) must not cross into Lua; it becomes a Lua error once the handler ends.
int dispatch(lua_State* L) {
    // The upvalue is the row index that registerLuaApi gave this closure.
    const LuaApiFunction& f = kLuaApi[static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)))];
    const int args = lua_gettop(L);
    // A wrong argument count returns no results and raises no error, so bindings can index their
    // arguments freely.
    if (args < f.minArgs || args > f.maxArgs) return 0;
    int results = -1;
    // results stays -1 when an exception is caught. luaL_error is called only after the handler
    // has ended, so no C++ unwinding is in progress when Lua's error leaves this frame.
    try {
        results = f.binding(L);
    } catch (...) {
    }
    if (results < 0) return luaL_error(L, "%s failed", f.name);
    return results;
}

} // namespace

const std::array<LuaApiFunction, 18> kLuaApi = {{
    {"TITLE", 1, 1, apiTitle},
    {"RECT", 4, 4, apiRect},
    {"CLEAR", 0, 0, apiClear},
    {"COLOR", 1, 2, apiColor},
    {"ACTIVECOLOR", 1, 2, apiActiveColor},
    {"TEXT", 3, 3, apiText},
    {"BUTTON", 5, 5, apiButton},
    {"CHECKBOX", 5, 5, apiCheckbox},
    {"EXIT", 0, 0, apiExit},
    {"INPUT", 4, 4, apiInput},
    {"AUDIOPLAY", 1, 1, apiAudioPlay},
    {"AUDIOISPLAYING", 2, 2, apiAudioIsPlaying},
    {"AUDIOSTOP", 1, 1, apiAudioStop},
    {"AUDIOLOOP", 1, 1, apiAudioLoop},
    {"AUDIOSETFREQ", 2, 2, apiAudioSetFreq},
    {"AUDIOGETFREQ", 1, 1, apiAudioGetFreq},
    {"SCMOSSET", 2, 2, apiScmosSet},
    {"SCMOSGET", 1, 1, apiScmosGet},
}};

// Each global is a separate closure of dispatch carrying its index i into kLuaApi.
void registerLuaApi(lua_State* L) {
    for (size_t i = 0; i < kLuaApi.size(); ++i) {
        lua_pushinteger(L, static_cast<lua_Integer>(i));
        lua_pushcclosure(L, dispatch, 1);
        lua_setglobal(L, kLuaApi[i].name);
    }
}

// Expands to a text row for world.switchText[n]. The capture-free lambdas convert to the plain
// function pointers RedavVariable holds.
#define SWITCH_TEXT(n)                                                                                       \
    {                                                                                                        \
        "SWITCH" #n, [] { return &world.switchText[n]; }, nullptr, 0                                         \
    }
// Expands to a number row for world.misc[n], with writes clamped to 0 .. 65535.
#define MISC_NUMBER(n)                                                                                       \
    {                                                                                                        \
        "MISC" #n, nullptr, [] { return &world.misc[n]; }, 65535                                             \
    }

const std::array<RedavVariable, 16> kRedavVariables = {{
    SWITCH_TEXT(0),
    SWITCH_TEXT(1),
    SWITCH_TEXT(2),
    SWITCH_TEXT(3),
    SWITCH_TEXT(4),
    SWITCH_TEXT(5),
    SWITCH_TEXT(6),
    SWITCH_TEXT(7),
    {"MAPX", nullptr, [] { return &world.carriedX; }, 1023},
    {"MAPY", nullptr, [] { return &world.carriedY; }, 1023},
    {"PLAYERNAME", [] { return &world.playerName; }, nullptr, 0},
    MISC_NUMBER(0),
    MISC_NUMBER(1),
    MISC_NUMBER(2),
    MISC_NUMBER(3),
    {"ROOM", nullptr, [] { return &desktop().savedRoom; }, 65535},
}};

#undef SWITCH_TEXT
#undef MISC_NUMBER

// The search is linear and the first exact match wins. name must end in a zero byte; the callers
// check its true length separately.
const RedavVariable* findRedavVariable(const char* name) {
    for (const RedavVariable& v : kRedavVariables)
        if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
}
