// The bounded pattern functions: the same results as the interpreter's own string library on a
// table of cases, on a cross product of subjects and patterns and on random patterns (all values
// and errors compared); the step, depth and clock limits; and script apps that use patterns.
#include "redav/LuaPatterns.h"

#include "QuendaFramework/SoundBank.h"
#include "redav/REDAVDesktop.h"
#include "redav/ScriptApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Turns each case into one line: every value returned by pcall, typed and quoted, joined.
// Also `collect` for gmatch: every call of the iterator until it gives nothing or nil, and
// `members` for classes: the bytes a one-character subject matches a pattern at.
const char* const kHarness = R"LUA(
local function ser(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) == "number" then return string.format("%.17g", v) end
  return tostring(v)
end
local function serAll(r)
  local out = {}
  for i = 1, r.n do out[i] = ser(r[i]) end
  return table.concat(out, ", ")
end
function collect(it)
  local rounds = {}
  for _ = 1, 200 do
    local r = table.pack(it())
    rounds[#rounds + 1] = "{" .. serAll(r) .. "}"
    if r[1] == nil then break end
  end
  return table.concat(rounds)
end
function members(p)
  local out = {}
  for c = 0, 255 do
    if string.find(string.char(c), p) then out[#out + 1] = c end
  end
  return table.concat(out, ",")
end
function runCase(code)
  local f, err = load("return " .. code, "=case")
  if not f then return "LOAD " .. err end
  return serAll(table.pack(pcall(f)))
end
)LUA";

// One case a line; lines starting with "--" name the group below them.
const char* const kCases = R"LUA(
-- classes, each against every byte
members("%a")
members("%A")
members("%c")
members("%C")
members("%d")
members("%D")
members("%g")
members("%G")
members("%l")
members("%L")
members("%p")
members("%P")
members("%s")
members("%S")
members("%u")
members("%U")
members("%w")
members("%W")
members("%x")
members("%X")
members("%z")
members("%Z")
members(".")
-- escapes: %x for a non-alphanumeric x, and letters that are no class
members("%%")
members("%.")
members("%]")
members("%q")
members("%Q")
members("%_")
string.find("a+b", "a%+b")
string.find("50%", "%d+%%")
string.find("a$b", "%$b")
string.find("x^y", "%^y")
string.find("[x]", "%[x%]")
string.find("(x)", "%((x)%)")
string.find("a-b?c*d", "a%-b%?c%*d")
string.find("aqb", "%q")
-- sets: ranges, classes, complements, ']' first, '-' at the ends
members("[%w_]")
members("[_%w]")
members("[0-7]")
members("[0-7%l%-]")
members("[]]")
members("[^]]")
members("[a-]")
members("[-a]")
members("[%]]")
members("[%-a]")
members("[z-a]")
members("[^^]")
members("[b^]")
members("[^%d%s]")
members("[%a-]")
members("[\0-\31]")
members("[\128-\255]")
members("[a%]z]")
string.find("hello_world", "[%w_]+")
string.find("x]y", "[^]]+")
string.find("abc", "[")
string.find("abc", "[a")
string.find("abc", "[]")
string.find("abc", "[^]")
string.find("abc", "[%")
string.find("abc", "[a%]")
string.find("abc", "x[")
string.find("a]b", "[a%]]+")
-- single items and repetitions: '*' greedy, '-' lazy, '+', '?'
string.find("abc", ".")
string.find("", ".")
string.find("aaab", "a*")
string.find("baaa", "a*")
string.find("aaab", "a+")
string.find("bbb", "a+")
string.find("aaab", "a-b")
string.find("aaab", "a-")
string.find("<a><b>", "<.*>")
string.find("<a><b>", "<.->")
string.match("abcabc", "(.*)c")
string.match("abcabc", "(.-)c")
string.match("aaa", "^(a*)(a*)$")
string.match("aaa", "^(a-)(a*)$")
string.match("aaa", "^(a-)(a-)$")
string.match("aaa", "^(a+)(a+)$")
string.find("color colour", "colou?r", 2)
string.find("b", "a?b")
string.find("aab", "a?a?a?b")
string.find("a**", "a**")
string.find("*a", "*a")
string.find("+?-", "+?-")
string.find("a?", "a*?")
string.find(" x ", "^%s*(.-)%s*$")
string.match("key = value", "(%w+)%s*=%s*(%w+)")
string.find(("a"):rep(1000) .. "b", "a*b")
string.find(("a"):rep(1000), ".-b")
-- anchors
string.find("abc", "^a")
string.find("abc", "^b")
string.find("abc", "c$")
string.find("abc", "b$")
string.find("a$c", "a$c")
string.find("a^c", "a^c")
string.find("abc", "^abc$")
string.find("abc", "^$")
string.find("", "^$")
string.find("abc", "$")
string.find("abc", "^")
string.find("b^a", "^a", 3)
string.find("abc", "^c", -1)
string.find("a$", "a$$")
string.find("a$", "^a%$$")
string.gsub("abc", "^.", "x")
string.gsub("abc", ".$", "x")
string.gsub("aaa", "^a", "b")
string.gsub("abc", "^", "x")
string.gsub("abc", "$", "x")
string.gsub("abc", "^$", "x")
string.gsub("", "^$", "x")
collect(string.gmatch("^a^a", "^a"))
collect(string.gmatch("abc", "^."))
collect(string.gmatch("ab", ".$"))
-- captures, position captures, the limit of 32
string.find("hello world", "(o)(r)")
string.match("hello world", "(h)(e)(l)")
string.match("flaaap", "()aa()")
string.find("flaaap", "()aa()")
string.match("abc", "()")
string.match("abc", "()", 4)
string.match("abc", "(a(b(c)))")
string.match("abc", "((a)(b))(c)")
string.match("abc", "(a)()(b)")
string.match("date 2024-01-31", "(%d+)-(%d+)-(%d+)")
string.match("abc", "(a")
string.match("abc", "(a)(")
string.match("abc", "(()")
string.find("abc", "a.)")
string.match("abc", ")")
string.find("abc", "a)")
string.match(("a"):rep(40), ("(a)"):rep(32))
string.match(("a"):rep(40), ("(a)"):rep(33))
string.find(("a"):rep(40), ("()"):rep(32))
string.find(("a"):rep(40), ("()"):rep(33))
string.gsub(("a"):rep(40), ("(a)"):rep(32), "%9%1")
-- back-references
string.find("abcabc", "(abc)%1")
string.match("xyzzy", "(.)%1")
string.match("say \"hi\" and 'bye'", "([\"'])(.-)%1")
string.find("abab", "(a)(b)%1%2")
string.match("abba", "(a)(b)%2%1")
string.match("aaaa", "^(a*)%1$")
string.match("aaaaa", "^(a*)%1$")
string.find("aa", "%1(a)")
string.find("aa", "(a%1)")
string.find("aa", "(a)%2")
string.find("aa", "(a)%0")
string.find("aa", "()a%1")
string.find("aa", "(a)%1%1")
-- balanced %bxy
string.find("f(a(b)c)d", "%b()")
string.find("f(a(b)c d", "%b()")
string.find("((x)", "%b()")
string.find("a)b(", "%b()")
string.match("x = {a={b}}; y", "%b{}")
string.find("'a'b'", "%b''")
string.find("abc", "%b")
string.find("abc", "%ba")
string.gsub("(a)(b)(c(d))", "%b()", "[]")
string.find("(x)*", "%b()*")
string.find("<<a>>", "%b<>")
string.find("", "%b()")
string.match("((a)", "(%b())")
-- frontier %f[set], the subject's ends reading as "\0"
string.find("THE (quick) fox", "%f[%a]%a+")
string.find("THE (quick) fox", "%f[%a]%a+", 5)
collect(string.gmatch("THE (quick) fox", "%f[%a]%a+"))
string.gsub("hello world", "%f[%w]%w+", "<%0>")
string.gsub("THE (quick) brown fox", "%f[%a]%u+%f[%A]", "X")
string.find("abc", "%f[%z]")
string.find("abc", "%f[^%z]")
string.find("", "%f[%z]")
string.find("", "%f[^%z]")
string.find("abc", "%f[a]")
string.find("abc", "%f[c]")
string.find("abc", "%f[%W]")
string.find("abc", "%f[%w]$")
string.find("a\0b", "%f[%z]")
string.find("abc", "%f")
string.find("abc", "%fa")
string.find("abc", "%f[a")
-- start positions, including negative and beyond the end
string.find("abcabc", "b", 3)
string.find("abcabc", "b", -2)
string.find("abcabc", "b", -3)
string.find("abc", "b", -10)
string.find("abc", "b", 0)
string.find("abc", "", 3)
string.find("abc", "", 4)
string.find("abc", "", 5)
string.find("abc", "", -1)
string.find("abc", "")
string.find("", "")
string.find("", "", 2)
string.find("", "a")
string.match("abc", "", 4)
string.match("abc", ".", 4)
string.match("abc", "()$", -1)
string.match("abcdef", "()", 2.7)
string.match("abcdef", "()", -1.5)
string.find("abc", "b", "2")
string.find("abc", "b", {})
string.match("abc", "b", 10)
string.find("abc", "()", 2)
-- plain find, and patterns without special characters
string.find("a.b", ".", 1, true)
string.find("a.b", "%.", 1, true)
string.find("a[b", "[", 1, true)
string.find("a(b)", "(b)", 1, true)
string.find("abab", "ab", 2, true)
string.find("abab", "ab", 4, true)
string.find("abc", "", 2, true)
string.find("abc", "", 10, true)
string.find("abc", "abcd", 1, true)
string.find("a.b", ".", 1, false)
string.find("a.b", ".", 1, nil)
string.find("a.b", ".", 1, 0)
string.find("a\0b\0c", "\0c", 1, true)
string.find("abc", "b", nil, true)
string.find("a)b", "a)")
string.find("a]b", "]")
string.find("a\0b", "\0.")
string.match("a\0b", "(\0)(.)")
-- gsub with a replacement string: %0-%9, %%, and errors
string.gsub("hello world", "(%w+)", "%1 %1")
string.gsub("hello world", "%w+", "%0 %0", 1)
string.gsub("hello world from Lua", "(%w+)%s*(%w+)", "%2 %1")
string.gsub("abc", "%w", "%%")
string.gsub("abc", "%w", "%1")
string.gsub("abc", "%w", "%2")
string.gsub("abc", "(%w)", "%2")
string.gsub("abc", "%w", "%")
string.gsub("abc", "%w", "x%")
string.gsub("abc", "%w", "%x")
string.gsub("abc", "%w", "% ")
string.gsub("abc", "x", "%")
string.gsub("abc", "()", "%1")
string.gsub("abc", "b()", "[%1]")
string.gsub("abc", "", "-")
string.gsub("", "", "-")
string.gsub("", "x", "-")
string.gsub("abc", "%w*", "-")
string.gsub("abc def", "%w*", "-")
string.gsub("abc", ".-", "-")
string.gsub("abc", "b*", "-")
string.gsub("abc", "b", 5)
string.gsub("abc", "b", 2.5)
string.gsub(12345, 3, 0)
string.gsub("a\0b", "\0", "%%0")
string.gsub("abc", "b", "\0")
string.gsub("abc", "(a", "x")
string.gsub("abc", "(a", "%0")
string.gsub("abc", "(a", "%1")
-- gsub with a table: the first capture is the key; false and nil keep the match
string.gsub("$name-$version.tar.gz", "%$(%w+)", {name="lua", version="5.2"})
string.gsub("abc", "%w", {a=1, b=true})
string.gsub("abc", "%w", {a=1, b=false})
string.gsub("abc", "%w", {a="A", c={}})
string.gsub("abc", "%w", {})
string.gsub("hello", "()ll()", {[3]="X"})
string.gsub("abc", "(%w)(%w)", {a="1", b="2"})
string.gsub("abc", "%w", setmetatable({}, {__index=function(t, k) return k:upper() end}))
string.gsub("hello", "l", {l=2.5})
-- gsub with a function: all captures are its arguments
string.gsub("abc", "%w", string.upper)
string.gsub("abc", "(%w)", function(c) if c == "b" then return nil end return c .. c end)
string.gsub("abc", "(%w)", function(c) return false end)
string.gsub("abc", "(%w)", function(c) return 42 end)
string.gsub("abc", "(%w)", function(c) return {} end)
string.gsub("abc", "(%w)", function(c) return true end)
string.gsub("abc", "(.)()", function(...) return select('#', ...) end)
string.gsub("abc", "(.)()", function(a, b) return a .. b end)
string.gsub("abc", ".", function(...) return select('#', ...) end)
string.gsub("abc", "", function(...) return "<" .. select('#', ...) .. tostring((...)) .. ">" end)
string.gsub("4+5 = $return 4+5$", "%$(.-)%$", function(s) return load(s)() end)
string.gsub("abc", "%w", function() error("boom") end)
string.gsub("abc", "%w", function(c) return string.gsub(c, ".", "%0%0") end)
string.gsub("abc", "(%w)", function(c) return c end, 2)
-- gsub's count limit
string.gsub("aaaa", "a", "b", 0)
string.gsub("aaaa", "a", "b", 1)
string.gsub("aaaa", "a", "b", 3)
string.gsub("aaaa", "a", "b", 10)
string.gsub("aaaa", "a", "b", 2.9)
string.gsub("aaaa", "a", "b", "2")
string.gsub("aaaa", "", "-", 2)
string.gsub("aaaa", "a", "b", {})
string.gsub("aaaa", "a", "b", nil)
string.gsub("abc", "x", "y", 1)
-- '%' at the end of a pattern, reached or not
string.find("a%", "a%")
string.find("abc", "%")
string.match("abc", "a%")
string.gsub("abc", "%", "x")
collect(string.gmatch("abc", "%"))
string.find("abc", "b%")
string.find("xyz", "a%")
-- gmatch
collect(string.gmatch("hello world from Lua", "%a+"))
collect(string.gmatch("from=world, to=Lua", "(%w+)=(%w+)"))
collect(string.gmatch("abc", ""))
collect(string.gmatch("", ""))
collect(string.gmatch("abc", "%a*"))
collect(string.gmatch("a,b,,c", "([^,]*)"))
collect(string.gmatch("abc", "()"))
collect(string.gmatch("abc", "(a"))
collect(string.gmatch("abc", "x"))
collect(string.gmatch(123, 2))
collect(string.gmatch("a1b2", "%a(%d)"))
collect(string.gmatch("aaa", "a-"))
collect(string.gmatch("abc", ".", 2))
string.gmatch("abc")
string.gmatch()
-- method calls through the string metatable
("hello"):find("l")
("hello"):match("(h)(e)")
("hello"):gsub("l", "L")
collect(("a b"):gmatch("%a"))
("a"):rep(40):find(("a*"):rep(3) .. "b")
-- argument errors
string.find()
string.find("abc")
string.find("abc", {})
string.find({}, "a")
string.match("abc", nil)
string.find(123, 2)
string.match(1.5, "%.")
string.gsub("abc", "b")
string.gsub("abc", "b", true)
string.gsub("abc", "b", nil)
string.gsub()
-- nesting depth at the interpreter's own limit of 200 calls
string.find(("a"):rep(300), ("a?"):rep(199))
string.find(("a"):rep(300), ("a?"):rep(200))
string.find(("a"):rep(400), ("(a)"):rep(16) .. ("a?"):rep(167))
string.find(("a"):rep(400), ("(a)"):rep(16) .. ("a?"):rep(168))
string.find(("a"):rep(400), ("()"):rep(16) .. ("a?"):rep(184))
string.find(("a"):rep(400), ("a*"):rep(400))
string.find(("a"):rep(400), ("a-"):rep(199))
string.find(("a"):rep(400), ("a-"):rep(300))
string.find("", ("a-"):rep(300))
string.find("b", ("a-"):rep(300))
string.gsub(("a"):rep(400), ("a?"):rep(199), "x")
string.gsub(("a"):rep(400), ("a?"):rep(200), "x")
)LUA";

// A Lua string literal holding any bytes.
std::string luaQuote(const std::string& s) {
    // Builds a double-quoted Lua literal byte by byte so any subject or pattern can go into case
    // source; quotes and backslashes get a backslash, other printable ASCII is copied as is.
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            char escape[8]; // three digits always, so a digit after it is not read into it
            // Byte 0 followed by '1' becomes \000 then 1; a shorter \0 would be read together with
            // the 1 as \01, byte 1.
            std::snprintf(escape, sizeof escape, "\\%03u", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Each state gets the standard libraries; when bounded, the string table is pushed so
// installPatternFunctions can replace its entries, then popped to leave the stack as it was.
lua_State* newHarnessState(bool bounded, const PatternLimits& limits) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (bounded) {
        lua_getglobal(L, "string");
        installPatternFunctions(L, limits);
        lua_pop(L, 1);
    }
    // The harness must load in both states; a failure is reported with Lua's message, and the
    // state is still returned so TearDown can close it.
    EXPECT_EQ(luaL_dostring(L, kHarness), LUA_OK) << lua_tostring(L, -1);
    return L;
}

// The harness's line for one case, run in L.
std::string runCase(lua_State* L, const std::string& code) {
    // The case text goes to the harness's runCase, which wraps it in load and pcall; only an error
    // in the harness itself fails this outer call, reported with a HARNESS prefix.
    lua_getglobal(L, "runCase");
    lua_pushlstring(L, code.data(), code.size());
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) return std::string("HARNESS ") + lua_tostring(L, -1);
    size_t n = 0;
    // Reading with a length keeps embedded zero bytes that a C string would cut short.
    const char* s = lua_tolstring(L, -1, &n);
    std::string out(s, n);
    // The result is popped so the stack stays level across the thousands of cases run in one
    // state.
    lua_pop(L, 1);
    return out;
}

// The interpreter's own string library beside one with the bounded functions installed.
class LuaPatternTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both states are rebuilt for every test, ours with default limits, so nothing a test
        // leaves behind reaches the next.
        stock = newHarnessState(false, {});
        ours = newHarnessState(true, {});
    }
    void TearDown() override {
        lua_close(stock);
        lua_close(ours);
    }

    static std::string run(lua_State* L, const std::string& code) { return runCase(L, code); }
    // Runs the case in both states; true when the results agree.
    bool same(const std::string& code) {
        // Both strings are compared whole, values and error texts alike.
        const std::string expected = run(stock, code);
        const std::string actual = run(ours, code);
        // A case that does not compile would agree with itself.
        EXPECT_NE(expected.rfind("LOAD ", 0), 0u) << code << ": " << expected;
        EXPECT_EQ(actual, expected) << code;
        // The result is returned so the random test can count disagreements.
        return actual == expected;
    }

    lua_State* stock = nullptr;
    lua_State* ours = nullptr;
};

TEST_F(LuaPatternTest, TheFourFunctionsAreReplaced) {
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
        SCOPED_TRACE(name);
        lua_getglobal(stock, "string");
        lua_getfield(stock, -1, name);
        lua_getglobal(ours, "string");
        lua_getfield(ours, -1, name);
        // Each of the four must be a C function different from the stock one, so the comparisons
        // below are not the stock library checked against itself.
        ASSERT_TRUE(lua_iscfunction(ours, -1));
        EXPECT_NE(lua_tocfunction(ours, -1), lua_tocfunction(stock, -1));
        // Two values were pushed per state, the string table and the field, so two are popped each
        // round.
        lua_pop(stock, 2);
        lua_pop(ours, 2);
    }
}

// The manual's own examples, with the results it gives; these also show that the harness
// reports values (the comparisons below would pass on two broken states alike).
TEST_F(LuaPatternTest, ManualExamplesGiveTheManualsResults) {
    const std::pair<const char*, const char*> cases[] = {
        {R"~(string.gsub("hello world", "(%w+)", "%1 %1"))~", R"~(true, "hello hello world world", 2)~"},
        {R"~(string.gsub("hello world", "%w+", "%0 %0", 1))~", R"~(true, "hello hello world", 1)~"},
        {R"~(string.gsub("hello world from Lua", "(%w+)%s*(%w+)", "%2 %1"))~",
         R"~(true, "world hello Lua from", 2)~"},
        {R"~(string.gsub("$name-$version.tar.gz", "%$(%w+)", {name="lua", version="5.2"}))~",
         R"~(true, "lua-5.2.tar.gz", 2)~"},
        {R"~(string.match("flaaap", "()aa()"))~", "true, 3, 5"},
        {R"~(collect(string.gmatch("from=world, to=Lua", "(%w+)=(%w+)")))~",
         R"~(true, "{\"from\", \"world\"}{\"to\", \"Lua\"}{}")~"},
        {R"~(string.find("THE (quick) fox", "%f[%a]%a+", 5))~", "true, 6, 10"},
        {R"~(string.find("abc", "%"))~", R"~(false, "case:1: malformed pattern (ends with '%')")~"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(run(ours, code), expected) << code;
        EXPECT_EQ(run(stock, code), expected) << code;
    }
}

TEST_F(LuaPatternTest, TableOfCasesMatchesTheLibrary) {
    std::istringstream lines(kCases);
    std::string line;
    int compared = 0;
    while (std::getline(lines, line)) {
        // Blank lines and group headings are skipped; every other line is one case.
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        same(line);
        ++compared;
    }
    // A floor on the count catches a case table that is no longer read, which would otherwise pass
    // with nothing compared.
    EXPECT_GT(compared, 300);
}

// Every subject against every pattern, through all four functions.
TEST_F(LuaPatternTest, SubjectsTimesPatternsMatchTheLibrary) {
    // The subject with a zero byte is built with an explicit length of 3, since a C string would
    // end at the zero; another subject holds bytes above 127.
    const std::vector<std::string> subjects = {
        "",
        "a",
        "abc",
        "aaa",
        "hello world",
        "  trim me  ",
        "a,b,,c,",
        "(a(b)c)",
        "x=1, y=22",
        std::string("a\0b", 3),
        "\xff\x80z",
        "^$%",
        "[]-",
        "AbC123_!?",
    };
    // Anchored, lazy, balanced, frontier and back-reference patterns sit beside edge forms such as
    // "[]]", "[%]-]" and a lone backslash.
    const std::vector<std::string> patterns = {
        "",
        "a",
        ".",
        "a*",
        "a-",
        "a+",
        "a?",
        "^a",
        "a$",
        "^$",
        "%a+",
        "%s*(.-)%s*$",
        "([^,]*)",
        "(%w+)=(%w+)",
        "%b()",
        "%f[%w]%w*",
        "()",
        "(a)(.)",
        "(.)%1",
        "[%a_]+",
        "[^%s]+",
        "[]]",
        "[a-c]+",
        "[%]-]",
        "%d+",
        "%W",
        "x*",
        ".-$",
        "(a*(.)%w(%s*))",
        "%z",
        "\\",
        "^(.-)(%a*)$",
    };
    // 14 subjects times 32 patterns through four functions gives 1792 comparisons.
    for (const std::string& s : subjects) {
        for (const std::string& p : patterns) {
            const std::string args = luaQuote(s) + ", " + luaQuote(p);
            // luaQuote lets each subject and pattern go into the case as a literal, whatever bytes
            // it holds.
            same("string.find(" + args + ")");
            same("string.match(" + args + ")");
            // gmatch runs through collect so every iteration's values are compared, not only the
            // iterator.
            same("collect(string.gmatch(" + args + "))");
            // The replacement <%0> marks each match, so where and how often gsub matched shows in
            // the text.
            same("string.gsub(" + args + ", \"<%0>\")");
        }
    }
}

// Random patterns from pattern pieces, malformed ones included, on short random subjects (short
// enough that the library's own backtracking stays quick). A fixed seed keeps runs the same.
TEST_F(LuaPatternTest, RandomPatternsMatchTheLibrary) {
    // Thirty pieces mix valid items with fragments such as a lone '(', '[' or '%' that make
    // patterns malformed, so error texts get compared too.
    const char* pieces[] = {"a", "b",  ".", "%a", "%d", "%s", "[ab]", "[^a]", "[a-c]", "(",
                            ")", "()", "*", "+",  "-",  "?",  "%1",   "%2",   "%b()",  "%f[%w]",
                            "^", "$",  "%", "[",  "]",  "%%", " ",    ",",    "%W",    "[%d,]"};
    // 'a' appears twice, so it is drawn more often than the other characters; sizeof - 1 below
    // leaves out the terminating zero.
    const char subjectChars[] = "ab1 (),a";
    uint32_t seed = 12345;
    // A multiply-add generator wrapping at 2^32; shifting off the low 8 bits drops the bits that
    // repeat with the shortest periods.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int differences = 0;
    // The loop stops after ten disagreements so a real difference does not flood the output.
    for (int i = 0; i < 3000 && differences < 10; ++i) {
        std::string p, s;
        // One to six pieces make a pattern; zero to ten characters make a subject.
        for (uint32_t k = 1 + next(6); k > 0; --k)
            p += pieces[next(sizeof pieces / sizeof *pieces)];
        for (uint32_t k = next(11); k > 0; --k)
            s += subjectChars[next(sizeof subjectChars - 1)];
        const std::string args = luaQuote(s) + ", " + luaQuote(p);
        // match starts at 2, and the gsub replacement uses %1, the first capture or the whole
        // match when the pattern has none, so both paths are compared.
        const std::string calls[] = {"string.find(" + args + ")", "string.match(" + args + ", 2)",
                                     "collect(string.gmatch(" + args + "))",
                                     "string.gsub(" + args + ", \"[%1%0]\")"};
        for (const std::string& c : calls)
            differences += same(c) ? 0 : 1;
    }
}

// ---- the limits ------------------------------------------------------------------------------

// The interpreter's own library would run each of these for years.
TEST_F(LuaPatternTest, RunawayPatternsEndAsPatternTooComplex) {
    // With default limits each case must end in the bounded functions' error within a second.
    const char* cases[] = {
        R"~(("a"):rep(40):find(("a*"):rep(40) .. "b"))~",
        R"~(string.match(("a"):rep(40), ("a-"):rep(40) .. "b"))~",
        R"~(collect(string.gmatch(("a"):rep(40), ("a?"):rep(40) .. ("a"):rep(40) .. "b")))~",
        R"~(string.gsub(("a"):rep(40), ("(a*)"):rep(20) .. "b", "%1"))~",
        R"~(string.find(("a"):rep(60), "(" .. ("a*"):rep(30) .. ")%1b"))~",
        // Linear in steps, but each step reads a long set or replacement string.
        R"~(string.find(("a"):rep(100000), "[" .. ("b"):rep(100000) .. "]"))~",
        R"~(string.gsub(("a"):rep(100000), "", ("%0"):rep(100000)))~",
        // Nesting deeper than the C stack should hold.
        R"~(string.find(("a"):rep(10000), ("a?"):rep(10000)))~",
    };
    for (const char* code : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string result = run(ours, code);
        // The error text carries a location prefix, so it is searched for rather than compared
        // whole.
        EXPECT_NE(result.find("pattern too complex"), std::string::npos) << code << " gave " << result;
        // The time check shows the limits stop the work early, not merely that it fails at some
        // point.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << code;
    }
}

// Out-of-range numbers: the library wraps them around (a start of 2^63 searching from 1, a
// negative count replacing everything); these give the manual's sense instead.
TEST_F(LuaPatternTest, NumbersOutOfRangeAreHeldNotWrapped) {
    // A start past the end finds nothing, a very negative start searches from 1, NaN is refused, a
    // negative count replaces nothing and a huge one replaces all four.
    const std::pair<const char*, const char*> cases[] = {
        {R"~(string.find("abc", "b", 1e300))~", "true, nil"},
        {R"~(string.find("abc", "b", 2^63))~", "true, nil"},
        {R"~(string.match("abc", "()", 2^53))~", "true, nil"},
        {R"~(string.find("abc", "b", -1e300))~", "true, 2, 2"},
        {R"~(string.find("abc", "b", -2^63, true))~", "true, 2, 2"},
        {R"~(string.find("abc", "b", 0/0))~",
         R"~(false, "case:1: bad argument #3 to 'find' (number has no integer representation)")~"},
        {R"~(string.gsub("aaaa", "a", "b", -1))~", R"~(true, "aaaa", 0)~"},
        {R"~(string.gsub("aaaa", "", "-", -1.5))~", R"~(true, "aaaa", 0)~"},
        {R"~(string.gsub("aaaa", "a", "b", -2^63))~", R"~(true, "aaaa", 0)~"},
        {R"~(string.gsub("aaaa", "a", "b", 1e300))~", R"~(true, "bbbb", 4)~"},
        {R"~(string.gsub("aaaa", "a", "b", 0/0))~",
         R"~(false, "case:1: bad argument #4 to 'gsub' (number has no integer representation)")~"},
    };
    // Only our state runs these; the stock library would give the wrapped results.
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(run(ours, code), expected) << code;
}

// Each test makes its own state with the limits it needs; TearDown closes it only if make ran.
class PatternLimitsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (L) lua_close(L);
    }
    // Fields the test leaves untouched keep their default values.
    void make(const PatternLimits& limits) { L = newHarnessState(true, limits); }
    std::string run(const std::string& code) { return runCase(L, code); }
    lua_State* L = nullptr;
};

// A search costs a step per start position and per test, so 400 failing positions take about
// 800 steps and 600 about 1200; gsub adds one per replacement. The budget is per call: each
// gmatch iteration has its own.
TEST_F(PatternLimitsTest, StepBudgetIsPerCall) {
    PatternLimits limits;
    limits.maxSteps = 1000;
    make(limits);
    // 400 failing positions take about 800 steps and fit in 1000, 600 take about 1200 and do not;
    // gsub over 300 'a's costs about 300×3 = 900 and fits, 400 costs about 1200 and fails.
    const std::pair<const char*, bool> cases[] = {
        {R"~(string.find(("a"):rep(400), "[b]"))~", true},
        {R"~(string.find(("a"):rep(600), "[b]"))~", false},
        {R"~(string.match(("a"):rep(600), "[b]"))~", false},
        {R"~(string.find(("a"):rep(600), "[b]", 1, true))~", true}, // plain text needs no budget
        {R"~(string.find(("a"):rep(600), "b"))~", true},            // nor a pattern without specials
        {R"~(string.gsub(("a"):rep(300), "a", "b"))~", true},
        {R"~(string.gsub(("a"):rep(400), "a", "b"))~", false},
        {R"~(#collect(string.gmatch(("a"):rep(2000), "a")))~", true},
        {R"~(collect(string.gmatch(("a"):rep(600) .. "b", "b")))~", false},
    };
    for (const auto& [code, fits] : cases) {
        const std::string result = run(code);
        // A successful pcall's line starts with "true"; a case over budget must fail with pattern
        // too complex, not any other error.
        EXPECT_EQ(result.rfind("true", 0) == 0, fits) << code << " gave " << result;
        if (!fits) {
            EXPECT_NE(result.find("pattern too complex"), std::string::npos) << code;
        }
    }
}

// The first call nests once; each item that still has a choice nests one more.
TEST_F(PatternLimitsTest, NestingLimitCountsCallsInForce) {
    PatternLimits limits;
    limits.maxDepth = 10;
    make(limits);
    // At a limit of 10, the first call plus nine 'a?' or nine '()' make 10 and fit, ten make 11
    // and fail; the results agree with two levels for each '(a)', one to open and one to close, so
    // four plus 'a?' reach 1 + 8 + 1 = 10 and five reach 11.
    const std::pair<const char*, bool> cases[] = {
        {R"~(string.find(("a"):rep(20), ("a?"):rep(9)))~", true},
        {R"~(string.find(("a"):rep(20), ("a?"):rep(10)))~", false},
        {R"~(string.find(("b"):rep(20), ("a?"):rep(100)))~", true}, // nothing to choose: no nesting
        {R"~(string.find(("a"):rep(20), ("a*"):rep(100)))~", true}, // only the first takes any
        {R"~(string.find(("a"):rep(20), ("()"):rep(9)))~", true},
        {R"~(string.find(("a"):rep(20), ("()"):rep(10)))~", false},
        {R"~(string.find(("a"):rep(20), ("(a)"):rep(4) .. "a?"))~", true},
        {R"~(string.find(("a"):rep(20), ("(a)"):rep(5)))~", false},
    };
    for (const auto& [code, fits] : cases) {
        const std::string result = run(code);
        EXPECT_EQ(result.rfind("true", 0) == 0, fits) << code << " gave " << result;
        if (!fits) {
            EXPECT_NE(result.find("pattern too complex"), std::string::npos) << code;
        }
    }
}

// Counts how often the bounded functions ask the clock whether time is spent.
int clockQuestions = 0;
int clockAnswersSpentAfter = 0;
// Answers spent from the first question past clockAnswersSpentAfter: with 3, the fourth question
// gives true because 4 > 3.
bool countingClock(lua_State*) {
    return ++clockQuestions > clockAnswersSpentAfter;
}
// luaL_error adds position information, which the test expects to read case:1:.
int raiseOutOfTime(lua_State* L) {
    return luaL_error(L, "out of time");
}

TEST_F(PatternLimitsTest, ClockIsAskedEvery65536StepsAndItsErrorRaised) {
    PatternLimits limits;
    limits.maxSteps = 1LL << 50; // only the clock can stop the runaway pattern
    // The test's clock and raiser replace the defaults, so questions can be counted and the error
    // text is known.
    limits.timeSpent = countingClock;
    limits.raiseTimeSpent = raiseOutOfTime;
    make(limits);
    // Counters are reset after make, and the clock reports spent only from its fourth question on.
    clockQuestions = 0;
    clockAnswersSpentAfter = 3;
    // About 2000 steps: the clock is not asked.
    EXPECT_EQ(run(R"~(string.find(("a"):rep(1000), "[b]"))~"), "true, nil");
    EXPECT_EQ(clockQuestions, 0);
    // Exactly 65536 positions and tests, then the string's end: asked once, not spent.
    EXPECT_EQ(run(R"~(string.find(("a"):rep(32768), "[b]"))~"), "true, nil");
    // 32768 failing positions cost 65536 steps, reaching the first check exactly once; 1 is not
    // above 3, so the search goes on to its nil.
    EXPECT_EQ(clockQuestions, 1);
    clockQuestions = 0;
    const std::string result = run(R"~(("a"):rep(40):find(("a*"):rep(40) .. "b"))~");
    EXPECT_EQ(result, R"~(false, "case:1: out of time")~");
    // Questions 1 to 3 answer not spent; the fourth answers spent and raiseOutOfTime's error ends
    // the call, so the runaway pattern ran about 4×65536 steps.
    EXPECT_EQ(clockQuestions, 4);
}

// ---- in a script app -------------------------------------------------------------------------

class PatternAppTest : public ::testing::Test {
  protected:
    // Each test starts from a fresh desktop and a sound bank with no audio device.
    void SetUp() override {
        resetDesktop();
        auto& bank = Quenda::soundBank();
        bank.shutdown();
        bank.sounds.resize(kAppSoundCount); // no device: open and close save and restore pitches
    }
    // The bank is shut down again so later tests find none of these sounds.
    void TearDown() override { Quenda::soundBank().shutdown(); }

    // Reads a global as text, with nil written as "nil"; numbers come back through Lua's usual
    // conversion, as NUMBER does below.
    static std::string global(ScriptApp& app, const char* name) {
        lua_State* L = app.state();
        lua_getglobal(L, name);
        const std::string s = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }

    const std::string scripts = std::string(REDAV_TEST_DIR) + "/scripts/";
    ScriptLimits limits; // the program's own limits
};

TEST_F(PatternAppTest, RunawayPatternEndsInTheErrorBoxQuickly) {
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    // Under the program's own limits the runaway pattern hits the pattern step limit, an ordinary
    // Lua error reported through the error box.
    ScriptApp app(scripts + "pattern_backtracking.redav", limits);
    ASSERT_EQ(desktop().dialog, 0);
    app.open();
    app.run();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole load, open and run must take under a second.
    EXPECT_LT(elapsed, 1s);
    EXPECT_NE(out.find("SCRIPT ERROR IN run:"), std::string::npos) << out;
    EXPECT_NE(out.find("pattern too complex"), std::string::npos) << out;
    // Box 2 holds the message, with the failing entry name run on its fourth line.
    EXPECT_EQ(desktop().dialog, 2);
    EXPECT_EQ(desktop().messageLines[0], "ERROR ATTEMPTING TO");
    EXPECT_EQ(desktop().messageLines[3], "run");
    EXPECT_FALSE(app.stopped()); // an ordinary error: the script's own limits were not reached
    EXPECT_EQ(global(app, "FOUND"), "nil");
}

// With no step budget to speak of, the time budget ends the pattern instead, and stops the app
// as any script out of time; a pcall around the pattern does not let the script go on.
TEST_F(PatternAppTest, PatternPastTheTimeBudgetStopsTheApp) {
    // 50 ms is the whole time budget and the step budget is 2^50, so only the clock can end the
    // pattern.
    limits.timeBudget = 50ms;
    limits.patternSteps = 1LL << 50;
    // The second script puts a pcall around the pattern; running out of time still stops the app,
    // so AFTER_LOOP is never set in either.
    for (const char* script : {"pattern_backtracking.redav", "pattern_backtracking_pcall.redav"}) {
        SCOPED_TRACE(script);
        // Each script gets a fresh desktop so the previous error box does not carry over.
        resetDesktop();
        testing::internal::CaptureStdout();
        const auto start = std::chrono::steady_clock::now();
        ScriptApp app(scripts + script, limits);
        app.open();
        app.run();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_LT(elapsed, 1s);
        // The console shows the time-budget message, not pattern too complex, since the step
        // budget is never reached.
        EXPECT_NE(out.find("script ran past its time budget"), std::string::npos) << out;
        EXPECT_EQ(desktop().dialog, 2);
        // stopped() is true here, unlike the ordinary pattern error in the test above.
        EXPECT_TRUE(app.stopped());
        EXPECT_EQ(global(app, "AFTER_LOOP"), "nil");
    }
}

TEST_F(PatternAppTest, CommonPatternsWorkInAnApp) {
    limits.timeBudget = 50ms;
    // The globals are read right after open(), before run is ever called.
    ScriptApp app(scripts + "common_patterns.redav", limits);
    app.open();
    // dialog 0 means no script error happened while opening.
    ASSERT_EQ(desktop().dialog, 0);
    EXPECT_EQ(global(app, "TRIMMED"), "[hello world]");
    EXPECT_EQ(global(app, "PARTS"), "4:red|green||blue");
    EXPECT_EQ(global(app, "SETTINGS"), "73ZX");
    EXPECT_EQ(global(app, "SHOUTED"), "The Quick Brown Fox 4");
    EXPECT_EQ(global(app, "NUMBER"), "1251");
    EXPECT_EQ(global(app, "TEMPLATE"), "REDAV has 3 items");

    // Outside an entry call the budget's clock is not running: a long pattern call made by the
    // host after the deadline has passed (and past the clock's first question) still works.
    std::this_thread::sleep_for(60ms);
    lua_State* L = app.state();
    // select(2, ...) keeps gsub's count of 100000 replacements, far more steps than the clock's
    // first question at 65536.
    ASSERT_EQ(luaL_dostring(L, R"~(R = select(2, ("a"):rep(100000):gsub("a", "b")))~"), LUA_OK)
        << lua_tostring(L, -1);
    EXPECT_EQ(global(app, "R"), "100000");
}

} // namespace
