// The pattern matcher and the four string functions built on it, after the Lua 5.2 manual's
// description of patterns. The matcher is a backtracking interpreter over the pattern text; it
// returns through plain return values (a fault code in MatchState) and holds only trivially
// destructible state, so the Lua errors it leads to are raised by the entry functions with no
// C++ object left to destroy.
#include "redav/LuaPatterns.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kMaxCaptures = 32;
// Capture lengths that are not lengths: still open, or a position capture "()".
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
// Steps between two questions to the caller's clock.
constexpr int kClockInterval = 1 << 16;
// A pattern without any of these is searched for as plain text by find.
constexpr char kSpecials[] = "^$*+?.([%-";

enum class Fault { None, Message, TimeUp };

struct Capture {
    const char* init;
    ptrdiff_t len; // or kUnfinished / kPosition
};

struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    int level;     // captures opened so far in this attempt
    int depthLeft; // nested matcher calls still allowed
    long long stepsLeft;
    int clockCountdown;
    lua_State* L;
    const PatternLimits* limits;
    Fault fault;
    char message[64];
    Capture capture[kMaxCaptures];
};
// Lua errors unwind past MatchState frames without running destructors.
static_assert(std::is_trivially_destructible_v<MatchState>);
// The limits are copied byte for byte into a userdata.
static_assert(std::is_trivially_copyable_v<PatternLimits>);

unsigned char uc(char c) {
    return static_cast<unsigned char>(c);
}

const char* fail(MatchState& ms, const char* message, int number = -1) {
    ms.fault = Fault::Message;
    if (number >= 0)
        std::snprintf(ms.message, sizeof ms.message, message, number);
    else
        std::snprintf(ms.message, sizeof ms.message, "%s", message);
    return nullptr;
}

// Charges `cost` steps; false (with the fault set) once the budget or the caller's time is spent.
bool step(MatchState& ms, long long cost = 1) {
    ms.stepsLeft -= cost;
    if (ms.stepsLeft < 0) {
        fail(ms, "pattern too complex");
        return false;
    }
    if (--ms.clockCountdown == 0) {
        ms.clockCountdown = kClockInterval;
        if (ms.limits->timeSpent && ms.limits->timeSpent(ms.L)) {
            ms.fault = Fault::TimeUp;
            return false;
        }
    }
    return true;
}

constexpr bool isLower(unsigned c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool isUpper(unsigned c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

// The class letters, and for each byte a bit per letter saying whether the byte is in that
// class. The classes are the C locale's, fixed here so results do not depend on the process
// locale; %z ("\0") is deprecated in 5.2 but still accepted there.
constexpr char kClassLetters[] = "acdglpsuwxz";
constexpr std::array<uint16_t, 256> kClassBits = [] {
    std::array<uint16_t, 256> bits{};
    for (unsigned c = 0; c < 256; ++c) {
        const bool alpha = isLower(c) || isUpper(c), digit = isDigit(c), graph = c > ' ' && c < 127;
        const bool in[] = {alpha,
                           c < ' ' || c == 127,
                           digit,
                           graph,
                           isLower(c),
                           graph && !alpha && !digit,
                           c == ' ' || (c >= '\t' && c <= '\r'),
                           isUpper(c),
                           alpha || digit,
                           digit || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'),
                           c == 0};
        for (unsigned k = 0; k < sizeof in; ++k)
            bits[c] |= static_cast<uint16_t>(in[k] << k);
    }
    return bits;
}();

// %cl against c: a class letter (its upper case the complement), else cl itself.
bool matchClass(unsigned char c, unsigned char cl) {
    const unsigned char lower = isUpper(cl) ? cl + ('a' - 'A') : cl;
    const void* at = std::memchr(kClassLetters, lower, sizeof kClassLetters - 1);
    if (!at) return cl == c;
    const bool in = kClassBits[c] >> (static_cast<const char*>(at) - kClassLetters) & 1;
    return isUpper(cl) ? !in : in;
}

// Whether c is in the set that opens at p ('[') and closes at close (its ']').
bool inSet(unsigned char c, const char* p, const char* close) {
    bool negate = false;
    ++p;
    if (*p == '^') {
        negate = true;
        ++p;
    }
    while (p < close) {
        if (*p == '%') {
            ++p;
            if (matchClass(c, uc(*p))) return !negate;
            ++p;
        } else if (p + 2 < close && p[1] == '-') {
            if (uc(p[0]) <= c && c <= uc(p[2])) return !negate;
            p += 3;
        } else {
            if (uc(*p) == c) return !negate;
            ++p;
        }
    }
    return negate;
}

// The end of the single character class at p, or null with the fault set.
const char* classEnd(MatchState& ms, const char* p) {
    const char c = *p++;
    if (c == '%') {
        if (p >= ms.patEnd) return fail(ms, "malformed pattern (ends with '%')");
        return p + 1;
    }
    if (c == '[') {
        if (p < ms.patEnd && *p == '^') ++p;
        do { // the set's first character never closes it, so "[]]" holds a ']'
            if (p >= ms.patEnd) return fail(ms, "malformed pattern (missing ']')");
            if (*p++ == '%' && p < ms.patEnd) ++p;
        } while (p >= ms.patEnd || *p != ']');
        return p + 1;
    }
    return p;
}

// Steps one test against the class at p..ep costs: a set is read whole each time (twice: for
// its end and for the test), so a long one costs by its length.
long long testCost(const char* p, const char* ep) {
    return *p == '[' ? 1 + ((ep - p) >> 2) : 1;
}

bool singleMatch(const MatchState& ms, const char* s, const char* p, const char* ep) {
    if (s >= ms.srcEnd) return false;
    const unsigned char c = uc(*s);
    switch (*p) {
    case '.':
        return true;
    case '%':
        return matchClass(c, uc(p[1]));
    case '[':
        return inSet(c, p, ep - 1);
    default:
        return uc(*p) == c;
    }
}

const char* doMatch(MatchState& ms, const char* s, const char* p);

const char* startCapture(MatchState& ms, const char* s, const char* p, ptrdiff_t what) {
    if (ms.level >= kMaxCaptures) return fail(ms, "too many captures");
    ms.capture[ms.level] = {s, what};
    ++ms.level;
    const char* r = doMatch(ms, s, p);
    if (!r) --ms.level;
    return r;
}

const char* endCapture(MatchState& ms, const char* s, const char* p) {
    int open = ms.level - 1;
    while (open >= 0 && ms.capture[open].len != kUnfinished)
        --open;
    if (open < 0) return fail(ms, "invalid pattern capture");
    ms.capture[open].len = s - ms.capture[open].init;
    const char* r = doMatch(ms, s, p);
    if (!r) ms.capture[open].len = kUnfinished;
    return r;
}

// %bxy with p at x: the shortest run from an x to the y that balances it.
const char* matchBalance(MatchState& ms, const char* s, const char* p) {
    if (p + 1 >= ms.patEnd) return fail(ms, "malformed pattern (missing arguments to '%b')");
    if (!step(ms)) return nullptr;
    if (s >= ms.srcEnd || *s != p[0]) return nullptr;
    long long open = 1;
    while (++s < ms.srcEnd) {
        if (!step(ms)) return nullptr;
        if (*s == p[1]) { // tested first, so %bxx ends at the next x
            if (--open == 0) return s + 1;
        } else if (*s == p[0]) {
            ++open;
        }
    }
    return nullptr;
}

// %1-%9: the text of a closed capture again. A position capture has no text and never matches.
const char* matchBackReference(MatchState& ms, const char* s, char digit) {
    const int index = digit - '1';
    if (index < 0 || index >= ms.level || ms.capture[index].len == kUnfinished)
        return fail(ms, "invalid capture index %%%d", index + 1);
    const ptrdiff_t len = ms.capture[index].len;
    if (!step(ms, 1 + (len > 0 ? len : 0))) return nullptr;
    if (len < 0 || ms.srcEnd - s < len || std::memcmp(ms.capture[index].init, s, len) != 0) return nullptr;
    return s + len;
}

// The pattern from p against the subject from s: the end of the match, or null for none (and
// for a fault, which the caller tells apart by ms.fault). Choices with nothing left to try after
// them continue in the loop instead of nesting, so plain runs of items cost no depth.
const char* matchHere(MatchState& ms, const char* s, const char* p) {
    for (;;) {
        if (p == ms.patEnd) return s;
        switch (*p) {
        case '(':
            if (p + 1 < ms.patEnd && p[1] == ')') return startCapture(ms, s, p + 2, kPosition);
            return startCapture(ms, s, p + 1, kUnfinished);
        case ')':
            return endCapture(ms, s, p + 1);
        case '$':
            if (p + 1 == ms.patEnd) return s == ms.srcEnd ? s : nullptr;
            break; // elsewhere '$' is itself
        case '%':
            if (p + 1 >= ms.patEnd) break; // classEnd reports it
            if (p[1] == 'b') {
                s = matchBalance(ms, s, p + 2);
                if (!s) return nullptr;
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                p += 2;
                if (p >= ms.patEnd || *p != '[') return fail(ms, "missing '[' after '%f' in pattern");
                const char* ep = classEnd(ms, p);
                if (!ep || !step(ms, testCost(p, ep))) return nullptr;
                // The subject's ends read as '\0'.
                const unsigned char before = s == ms.srcInit ? 0 : uc(s[-1]);
                const unsigned char after = s < ms.srcEnd ? uc(*s) : 0;
                if (inSet(before, p, ep - 1) || !inSet(after, p, ep - 1)) return nullptr;
                p = ep;
                continue;
            }
            if (isDigit(uc(p[1]))) {
                s = matchBackReference(ms, s, p[1]);
                if (!s) return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }

        // A single character class, maybe with a repetition suffix.
        const char* ep = classEnd(ms, p);
        if (!ep) return nullptr;
        const long long cost = testCost(p, ep);
        if (!step(ms, cost)) return nullptr;
        bool matched = singleMatch(ms, s, p, ep);
        const char suffix = ep < ms.patEnd ? *ep : '\0';
        switch (suffix) {
        case '?':
            if (matched) {
                const char* r = doMatch(ms, s + 1, ep + 1);
                if (r || ms.fault != Fault::None) return r;
            }
            p = ep + 1;
            continue;
        case '+':
        case '*': {
            if (suffix == '+' && !matched) return nullptr;
            const char* base = suffix == '+' ? s + 1 : s;
            ptrdiff_t extra = 0; // characters from base that the class takes, longest first
            if (matched) {
                if (suffix == '*') extra = 1;
                for (;;) {
                    if (!step(ms, cost)) return nullptr;
                    if (!singleMatch(ms, base + extra, p, ep)) break;
                    ++extra;
                }
            }
            for (; extra > 0; --extra) {
                const char* r = doMatch(ms, base + extra, ep + 1);
                if (r || ms.fault != Fault::None) return r;
                if (!step(ms)) return nullptr;
            }
            s = base;
            p = ep + 1;
            continue;
        }
        case '-':
            // Shortest first: the rest of the pattern here, then one character more.
            while (matched) {
                const char* r = doMatch(ms, s, ep + 1);
                if (r || ms.fault != Fault::None) return r;
                ++s;
                if (!step(ms, cost)) return nullptr;
                matched = singleMatch(ms, s, p, ep);
            }
            p = ep + 1;
            continue;
        default:
            if (!matched) return nullptr;
            ++s;
            p = ep;
            continue;
        }
    }
}

const char* doMatch(MatchState& ms, const char* s, const char* p) {
    if (ms.depthLeft <= 0) return fail(ms, "pattern too complex");
    --ms.depthLeft;
    const char* r = matchHere(ms, s, p);
    ++ms.depthLeft;
    return r;
}

// ---- the Lua side ----------------------------------------------------------------------------

const PatternLimits& limitsOf(lua_State* L) {
    return *static_cast<const PatternLimits*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void prepare(MatchState& ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
    ms.srcInit = s;
    ms.srcEnd = s + ls;
    ms.patEnd = p + lp;
    ms.L = L;
    ms.limits = &limitsOf(L);
    ms.stepsLeft = ms.limits->maxSteps;
    ms.clockCountdown = kClockInterval;
    ms.fault = Fault::None;
    ms.message[0] = '\0';
}

// Starts one match attempt.
void reset(MatchState& ms) {
    ms.level = 0;
    ms.depthLeft = ms.limits->maxDepth;
}

int raiseFault(lua_State* L, const MatchState& ms) {
    if (ms.fault == Fault::TimeUp) return ms.limits->raiseTimeSpent(L);
    return luaL_error(L, "%s", ms.message);
}

// An integer argument as Lua 5.2 reads one (truncated toward zero), with values far out of any
// string's range held at +-2^62 instead of wrapping, and NaN refused.
long long integerArg(lua_State* L, int arg, long long absent) {
    if (lua_isnoneornil(L, arg)) return absent;
    const lua_Number n = luaL_checknumber(L, arg);
    if (std::isnan(n)) return luaL_argerror(L, arg, "number has no integer representation");
    constexpr lua_Number kLimit = 4611686018427387904.0; // 2^62
    return static_cast<long long>(n > kLimit ? kLimit : n < -kLimit ? -kLimit : std::trunc(n));
}

// Where a search starts (1-based, negative from the end, below 1 read as 1); 0 when past the
// end, where no search can match.
long long startArg(lua_State* L, int arg, size_t length) {
    const long long len = static_cast<long long>(length);
    long long init = integerArg(L, arg, 1);
    if (init < 0) init = len + init + 1;
    if (init < 1) init = 1;
    return init > len + 1 ? 0 : init;
}

void pushOneCapture(const MatchState& ms, int i, const char* s, const char* e) {
    lua_State* L = ms.L;
    if (i >= ms.level) {
        if (i != 0) luaL_error(L, "invalid capture index");
        lua_pushlstring(L, s, e - s); // no captures: the whole match stands for capture 1
        return;
    }
    const Capture& c = ms.capture[i];
    if (c.len == kUnfinished) luaL_error(L, "unfinished capture");
    if (c.len == kPosition)
        lua_pushinteger(L, c.init - ms.srcInit + 1);
    else
        lua_pushlstring(L, c.init, c.len);
}

// Pushes the captures; with none, the whole match when wholeIfNone. Returns how many.
int pushCaptures(const MatchState& ms, const char* s, const char* e, bool wholeIfNone) {
    const int n = ms.level == 0 && wholeIfNone ? 1 : ms.level;
    luaL_checkstack(ms.L, n, "too many captures");
    for (int i = 0; i < n; ++i)
        pushOneCapture(ms, i, s, e);
    return n;
}

bool hasSpecials(const char* p, size_t lp) {
    for (size_t i = 0; i < lp; ++i)
        if (std::memchr(kSpecials, p[i], sizeof kSpecials - 1)) return true;
    return false;
}

int findOrMatch(lua_State* L, bool find) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const long long init = startArg(L, 3, ls);
    if (init == 0) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
        // Plain text: glibc's memmem is linear in the subject, so this needs no budget.
        const char* at =
            lp == 0 ? s + init - 1 : static_cast<const char*>(memmem(s + init - 1, ls - (init - 1), p, lp));
        if (!at) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushinteger(L, at - s + 1);
        lua_pushinteger(L, at - s + lp);
        return 2;
    }

    MatchState ms;
    prepare(ms, L, s, ls, p, lp);
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) ++p;
    const char* start = s + init - 1;
    for (;;) {
        reset(ms);
        const char* e = doMatch(ms, start, p);
        if (e) {
            if (!find) return pushCaptures(ms, start, e, true);
            lua_pushinteger(L, start - s + 1);
            lua_pushinteger(L, e - s);
            return 2 + pushCaptures(ms, nullptr, nullptr, false);
        }
        if (ms.fault != Fault::None) return raiseFault(L, ms);
        if (anchor || start >= ms.srcEnd) break;
        ++start;
        if (!step(ms)) return raiseFault(L, ms);
    }
    lua_pushnil(L);
    return 1;
}

int patternFind(lua_State* L) {
    return findOrMatch(L, true);
}
int patternMatch(lua_State* L) {
    return findOrMatch(L, false);
}

// One step of a gmatch loop. Upvalues: limits, subject, pattern, where the next search starts
// (0-based). '^' is an ordinary character here: an anchor would stop the iteration.
int gmatchStep(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(2), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(3), &lp);
    const lua_Integer from = lua_tointeger(L, lua_upvalueindex(4));
    MatchState ms;
    prepare(ms, L, s, ls, p, lp);
    for (const char* start = s + from; start <= ms.srcEnd; ++start) {
        reset(ms);
        const char* e = doMatch(ms, start, p);
        if (e) {
            // After an empty match the next search starts one further on, or it would repeat.
            lua_pushinteger(L, (e - s) + (e == start ? 1 : 0));
            lua_replace(L, lua_upvalueindex(4));
            return pushCaptures(ms, start, e, true);
        }
        if (ms.fault != Fault::None) return raiseFault(L, ms);
        if (!step(ms)) return raiseFault(L, ms);
    }
    lua_pushinteger(L, static_cast<lua_Integer>(ls) + 1); // later calls end at once
    lua_replace(L, lua_upvalueindex(4));
    return 0;
}

int patternGmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchStep, 4);
    return 1;
}

// Appends the replacement string for the match s..e, with %0-%9 and %%.
void addReplacementString(MatchState& ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms.L;
    size_t length = 0;
    const char* r = lua_tolstring(L, 3, &length);
    // Read whole for every match, even when it adds nothing (all empty captures).
    if (!step(ms, 1 + static_cast<long long>(length >> 1))) return;
    for (size_t i = 0; i < length; ++i) {
        if (r[i] != '%') {
            luaL_addchar(b, r[i]);
            continue;
        }
        ++i;
        if (i < length && r[i] == '%') {
            luaL_addchar(b, '%');
        } else if (i < length && isDigit(uc(r[i]))) {
            if (r[i] == '0') {
                luaL_addlstring(b, s, e - s);
            } else {
                pushOneCapture(ms, r[i] - '1', s, e);
                luaL_addvalue(b); // a position capture is a number, added as its text
            }
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", '%');
        }
    }
}

// Appends what replaces the match s..e; false or nil from a table or function keeps the match.
void addReplacement(MatchState& ms, luaL_Buffer* b, const char* s, const char* e, int replType) {
    lua_State* L = ms.L;
    if (replType == LUA_TNUMBER || replType == LUA_TSTRING) {
        addReplacementString(ms, b, s, e);
        return;
    }
    if (replType == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e, true);
        lua_call(L, n, 1);
    } else {
        pushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, e - s);
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int patternGsub(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int replType = lua_type(L, 3);
    luaL_argcheck(L,
                  replType == LUA_TNUMBER || replType == LUA_TSTRING || replType == LUA_TFUNCTION ||
                      replType == LUA_TTABLE,
                  3, "string/function/table expected");
    // At most this many matches are replaced; none when zero or less.
    const long long maxMatches = integerArg(L, 4, static_cast<long long>(ls) + 1);
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    MatchState ms;
    prepare(ms, L, s, ls, p, lp);
    const char* src = s;
    long long matches = 0;
    while (matches < maxMatches) {
        reset(ms);
        const char* e = doMatch(ms, src, p);
        if (ms.fault != Fault::None) return raiseFault(L, ms);
        if (e) {
            ++matches;
            addReplacement(ms, &b, src, e, replType);
            if (ms.fault != Fault::None) return raiseFault(L, ms);
        }
        if (e && e > src) // an empty match moves on by copying one character
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor) break;
        if (!step(ms)) return raiseFault(L, ms);
    }
    luaL_addlstring(&b, src, ms.srcEnd - src);
    luaL_pushresult(&b);
    lua_pushinteger(L, static_cast<lua_Integer>(matches));
    return 2;
}

} // namespace

void installPatternFunctions(lua_State* L, const PatternLimits& limits) {
    static const luaL_Reg functions[] = {
        {"find", patternFind}, {"match", patternMatch}, {"gmatch", patternGmatch},
        {"gsub", patternGsub}, {nullptr, nullptr},
    };
    void* block = lua_newuserdata(L, sizeof(PatternLimits));
    std::memcpy(block, &limits, sizeof(PatternLimits));
    luaL_setfuncs(L, functions, 1); // each function shares the one limits block
}
