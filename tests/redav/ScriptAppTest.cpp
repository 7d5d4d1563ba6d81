// Script applications: the 18 functions and their argument rules, the REDAV variables, the
// entry calls and error boxes, the sandbox against hostile scripts, and the shipped apps.
#include "redav/ScriptApp.h"

#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/SoundBank.h"
#include "game/WorldState.h"
#include "redav/REDAVDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Tests ScriptApp, which loads a Lua script file with a ScriptLimits time budget and memory cap,
// exposes eighteen REDAV functions as globals, and calls the script's open, run and close entry
// functions. Before each test the fixture resets the global desktop, world and sound bank,
// installs a TestProgram with an input manager as the current program, and gives the test its own
// temporary directory for generated scripts. Most tests call a function through luaDo, which runs
// Lua directly in the app's state, then read results back through global and inspect the draw
// commands, world fields and dialog state that changed. A frame's mouse press is simulated with
// click and endFrame, and script failures are expected to surface as the desktop's message box,
// dialog 2.
const std::string kScripts = std::string(REDAV_TEST_DIR) + "/scripts/";
// Shipped scripts are reached from the test directory into the asset tree; parameters.redav sits
// here and the other apps in its REDAV folder.
const std::string kShipped = std::string(REDAV_TEST_DIR) + "/../../assets/redav";

// A minimal concrete Program whose update and draw do nothing, so the fixture can own one and make
// it current as the home of the input manager that clicks are fed into.
class TestProgram : public Quenda::Program {
  public:
    void update() override {}
    void draw() override {}
};

class ScriptAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDesktop();
        desktop().inputBlocked = 0;
        world = World{};
        auto& bank = Quenda::soundBank();
        bank.shutdown();
        bank.sounds.resize(kAppSoundCount); // no device: values are kept, nothing plays
        // The InputManager constructor runs inside a stdout capture whose text is thrown away, so
        // anything it writes stays out of the test log.
        testing::internal::CaptureStdout();
        program.inputs = std::make_unique<Quenda::InputManager>(&program);
        testing::internal::GetCapturedStdout();
        Quenda::Program::setCurrent(&program);
        // The name joins the process id and the test name, so concurrent test processes and
        // separate tests never share generated scripts; TearDown removes the whole directory.
        dir = fs::temp_directory_path() / ("redav-script-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The current program is cleared before the fixture's program member is destroyed, so no
        // pointer to it outlives the test.
        Quenda::Program::setCurrent(nullptr);
        Quenda::soundBank().shutdown();
        fs::remove_all(dir);
    }

    std::unique_ptr<ScriptApp> launchFile(const std::string& path) {
        // Limits are handed over when the app is built, which is why tests change limits before
        // launching rather than after.
        return std::make_unique<ScriptApp>(path, limits);
    }
    std::unique_ptr<ScriptApp> launchSource(const std::string& source, const std::string& name = "T.REDAV") {
        const std::string path = (dir / name).string();
        // Binary mode writes bytes such as a dumped chunk unchanged; the temporary stream is
        // flushed and closed at the end of this statement, before the app opens the file.
        std::ofstream(path, std::ios::binary) << source;
        return launchFile(path);
    }

    // Runs Lua code in the app's state (the test's own probe, outside the sandbox's budget).
    static void luaDo(ScriptApp& app, const std::string& code) {
        lua_State* L = app.state();
        // An ASSERT inside this void helper returns only from the helper, not from the calling
        // test; the failure is still recorded, with the code attached.
        ASSERT_EQ(luaL_loadstring(L, code.c_str()), LUA_OK) << code;
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << code << ": " << lua_tostring(L, -1);
    }
    static std::string global(ScriptApp& app, const char* name) {
        lua_State* L = app.state();
        lua_getglobal(L, name);
        // Booleans and nil are spelled out because lua_tostring gives no text for them; numbers
        // and strings come back through lua_tostring.
        std::string s = lua_type(L, -1) == LUA_TBOOLEAN ? (lua_toboolean(L, -1) ? "true" : "false")
                        : lua_isnil(L, -1)              ? "nil"
                                                        : lua_tostring(L, -1);
        // Pops the value lua_getglobal pushed, leaving the stack as it was.
        lua_pop(L, 1);
        return s;
    }

    // Records a press at pixel coordinates; calls made before the next endFrame see it.
    void click(int px, int py) { program.inputs->mouse->buttonEvent(true, px, py); }
    void endFrame() {
        // Dropping the press edge is what makes a button report true for one frame only; emptying
        // the draw list lets the next run's commands be checked on their own, and invalidates any
        // pointer findCommand returned.
        program.inputs->mouse->clearEdges();
        desktop().commands.clear();
    }
    // Returns the first command of this kind and text in the current frame's list, or null; the
    // pointer lives only until that list is cleared.
    const DrawCommand* findCommand(int kind, const std::string& text) {
        for (const DrawCommand& c : desktop().commands)
            if (c.kind == kind && c.text == text) return &c;
        return nullptr;
    }

    TestProgram program;
    ScriptLimits limits{50ms}; // the program's memory cap, a shorter time budget
    fs::path dir;
};

// ---- the functions ---------------------------------------------------------------------------

struct ArgRule {
    const char* name;
    // Inclusive range of argument counts the function accepts.
    int minArgs, maxArgs;
    int results;     // with an accepted count
    int commandKind; // appended with an accepted count, 0 for none
};

TEST_F(ScriptAppTest, EveryFunctionIgnoresAnyOtherArgumentCount) {
    const ArgRule rules[] = {
        {"TITLE", 1, 1, 0, cmdTitle},
        {"RECT", 4, 4, 0, cmdRect},
        {"CLEAR", 0, 0, 0, cmdClear},
        {"COLOR", 1, 2, 0, cmdColor},
        {"ACTIVECOLOR", 1, 2, 0, cmdActiveColor},
        {"TEXT", 3, 3, 1, cmdText},
        {"BUTTON", 5, 5, 1, cmdButton},
        {"CHECKBOX", 5, 5, 1, cmdCheckbox},
        {"EXIT", 0, 0, 0, 0},
        {"INPUT", 4, 4, 1, 0},
        {"AUDIOPLAY", 1, 1, 0, 0},
        {"AUDIOISPLAYING", 2, 2, 1, 0},
        {"AUDIOSTOP", 1, 1, 0, 0},
        {"AUDIOLOOP", 1, 1, 0, 0},
        {"AUDIOSETFREQ", 2, 2, 0, 0},
        {"AUDIOGETFREQ", 1, 1, 1, 0},
        {"SCMOSSET", 2, 2, 0, 0},
        {"SCMOSGET", 1, 1, 1, 0},
    };
    // ARGS supplies up to seven values: the leading 'MAPX' serves as a variable name for SCMOSSET
    // and as a text value elsewhere, and the threes fill every numeric slot; the script defines
    // only open, enough to load without a box.
    auto app = launchSource("ARGS = {'MAPX', 3, 3, 3, 3, 3, 3}\nfunction open() end");
    ASSERT_EQ(desktop().dialog, 0);
    for (const ArgRule& r : rules) {
        // Counts 0 to 6 reach past every maxArgs, the largest being 5, so each function sees too
        // few, accepted and too many.
        for (int n = 0; n <= 6; ++n) {
            SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(n) + " arguments");
            desktop().commands.clear();
            app->quitRequested = 0;
            // Both probes are reset each round so a side effect left by an earlier call cannot be
            // credited to this one.
            world.carriedX = 9;
            Quenda::soundBank().setSoundFrequency(0, 44100);
            // select('#', ...) counts the values returned, so a rejected call must return nothing
            // at all rather than nil; SCMOSGET, for example, gives 1 with one argument and 0 with
            // two.
            luaDo(*app, "RESULTS = select('#', " + std::string(r.name) + "(unpack(ARGS, 1, " +
                            std::to_string(n) + ")))");
            const bool accepted = n >= r.minArgs && n <= r.maxArgs;
            EXPECT_EQ(global(*app, "RESULTS"), std::to_string(accepted ? r.results : 0));
            if (accepted && r.commandKind) {
                ASSERT_EQ(desktop().commands.size(), 1u);
                EXPECT_EQ(desktop().commands[0].kind, r.commandKind);
            } else {
                EXPECT_TRUE(desktop().commands.empty());
            }
            // Side effects happen only with an accepted count.
            const std::string name = r.name;
            EXPECT_EQ(app->quitRequested != 0, name == "EXIT" && accepted);
            // With an accepted count SCMOSSET('MAPX', 3) writes 3 to carriedX; every other call
            // must leave the 9 set above.
            EXPECT_EQ(world.carriedX, name == "SCMOSSET" && accepted ? 3 : 9);
            // ARGS[1] reads as sound 0.
            EXPECT_NEAR(Quenda::soundBank().soundFrequency(0), name == "AUDIOSETFREQ" && accepted ? 3 : 44100,
                        0.01);
        }
    }
}

TEST_F(ScriptAppTest, AllEighteenFunctionsAreGlobals) {
    auto app = launchSource("function open() end");
    const char* names[] = {"TITLE",        "RECT",           "CLEAR",     "COLOR",     "ACTIVECOLOR",
                           "TEXT",         "BUTTON",         "CHECKBOX",  "EXIT",      "INPUT",
                           "AUDIOPLAY",    "AUDIOISPLAYING", "AUDIOSTOP", "AUDIOLOOP", "AUDIOSETFREQ",
                           "AUDIOGETFREQ", "SCMOSSET",       "SCMOSGET"};
    for (const char* n : names) {
        // type() must be 'function', which fails both for a missing name, seen as nil, and for a
        // name bound to any other value.
        luaDo(*app, std::string("R = type(") + n + ")");
        EXPECT_EQ(global(*app, "R"), "function") << n;
    }
}

TEST_F(ScriptAppTest, NumbersRoundAndOtherValuesReadAsZeroOrEmpty) {
    struct Case {
        const char* call;
        DrawCommand expected;
    };
    // Each case pins one conversion: 3.6 becomes 4 and -2.5 becomes -3, so halves round away from
    // zero; the string '12' converts to 12 while a table or 'red' gives 0; -1e300 clamps to
    // -INT32_MAX and NaN to 0; a missing second colour becomes kKeepColour.
    const Case cases[] = {
        {"COLOR(3.6)", {cmdColor, 4, kKeepColour, 0, 0, ""}},
        {"COLOR(1004)", {cmdColor, 1004, kKeepColour, 0, 0, ""}},
        {"COLOR(1004, 1000)", {cmdColor, 1004, 1000, 0, 0, ""}},
        {"COLOR(-2.5, '12')", {cmdColor, -3, 12, 0, 0, ""}},
        {"COLOR({}, 'red')", {cmdColor, 0, 0, 0, 0, ""}},
        {"COLOR(-1e300, 0/0)", {cmdColor, -INT32_MAX, 0, 0, 0, ""}},
        {"ACTIVECOLOR(15)", {cmdActiveColor, 15, kKeepColour, 0, 0, ""}},
        {"ACTIVECOLOR(15, 1006)", {cmdActiveColor, 15, 1006, 0, 0, ""}},
        {"RECT(1.5, 2.49, -0.5, 1e12)", {cmdRect, 2, 2, -1, INT32_MAX, ""}},
        {"TEXT(0, 1, 42)", {cmdText, 0, 1, 0, 0, "42"}},
        {"TEXT(0, 1, true)", {cmdText, 0, 1, 0, 0, ""}},
        {"TEXT(0, 1, 'A\\0B')", {cmdText, 0, 1, 0, 0, std::string("A\0B", 3)}},
        {"TITLE('PAINT')", {cmdTitle, 0, 0, 0, 0, "PAINT"}},
        {"BUTTON(1, 2, 3, 4, 'OK')", {cmdButton, 1, 2, 3, 4, "OK"}},
        {"CHECKBOX(1, 2, 'bombs', 1, nil)", {cmdCheckbox, 1, 2, 1, 0, "bombs"}},
        {"CHECKBOX(1, 2, 'bombs', false, 0)", {cmdCheckbox, 1, 2, 0, 1, "bombs"}},
        {"CLEAR()", {cmdClear, 0, 0, 0, 0, ""}},
    };
    auto app = launchSource("function open() end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        desktop().commands.clear();
        luaDo(*app, c.call);
        // Every case appends exactly one command. CHECKBOX's last two arguments become c and d by
        // Lua truth, so 1 and 0 both count as set and only nil and false as clear; TEXT keeps an
        // embedded NUL, three characters, and shows true as empty.
        ASSERT_EQ(desktop().commands.size(), 1u);
        const DrawCommand& got = desktop().commands[0];
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.a, c.expected.a);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.c, c.expected.c);
        EXPECT_EQ(got.d, c.expected.d);
        EXPECT_EQ(got.text, c.expected.text);
    }
    // With no click TEXT returns its one result, false.
    luaDo(*app, "R = TEXT(0, 0, 'x')");
    EXPECT_EQ(global(*app, "R"), "false");
}

TEST_F(ScriptAppTest, ButtonsAreHitAsAtLeastFiveCellsAndCheckboxesOnTheirLabel) {
    struct Case {
        const char* call;
        int px, py;
        bool blocked;
        const char* expected;
    };
    // Cells are 10 pixels and the app area starts 30 pixels down: BUTTON(0,0,1,1) is hit as 6 x 6
    // cells, x 0 to 59 and y 30 to 89, so 59,89 hits and 60 misses. BUTTON(10,3,8,6) spans x 100
    // to 189 and y 60 to 129, its size plus one cell. CHECKBOX(2,3,'ABC') is hit on its
    // three-character label only, x 50 to 79 and y 60 to 69.
    const Case cases[] = {
        {"BUTTON(0, 0, 1, 1, 'OK')", 59, 89, false, "true"}, // 1 x 1 tested as 5 x 5 (+1 cell)
        {"BUTTON(0, 0, 1, 1, 'OK')", 60, 50, false, "false"},
        {"BUTTON(0, 0, 1, 1, 'OK')", 30, 90, false, "false"},
        {"BUTTON(0, 0, 1, 1, 'OK')", 30, 29, false, "false"}, // the title bar is not the app
        {"BUTTON(0, 0, 1, 1, 'OK')", 10, 40, true, "false"},  // a dialog blocks input
        {"BUTTON(10, 3, 8, 6, 'WIDE')", 189, 129, false, "true"},
        {"BUTTON(10, 3, 8, 6, 'WIDE')", 190, 129, false, "false"},
        {"INPUT(2, 2, 0, 0)", 20, 50, false, "true"},
        {"INPUT(2, 2, 0, 0)", 19, 50, false, "false"},
        {"CHECKBOX(2, 3, 'ABC', true, false)", 50, 60, false, "true"},
        {"CHECKBOX(2, 3, 'ABC', true, false)", 79, 69, false, "true"},
        {"CHECKBOX(2, 3, 'ABC', true, false)", 80, 60, false, "false"},
        {"CHECKBOX(2, 3, 'ABC', true, false)", 25, 60, false, "false"}, // the box itself
        {"CHECKBOX(2, 3, 'ABC', true, false)", 50, 70, false, "false"},
    };
    auto app = launchSource("function open() end");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " at " + std::to_string(c.px) + "," + std::to_string(c.py));
        // Set per case, so only the blocked case has a dialog holding input.
        desktop().inputBlocked = c.blocked;
        // The press comes before the call so the call sees it in this frame.
        click(c.px, c.py);
        luaDo(*app, std::string("R = ") + c.call);
        EXPECT_EQ(global(*app, "R"), c.expected);
        endFrame();
        luaDo(*app, std::string("R = ") + c.call); // the press lasts one frame
        EXPECT_EQ(global(*app, "R"), "false");
    }
}

TEST_F(ScriptAppTest, ExitEndsOnlyItsOwnApp) {
    // open must leave the flag alone; it flips only when run calls EXIT.
    auto app = launchSource("function open() end\nfunction run() EXIT() end");
    app->open();
    EXPECT_EQ(app->quitRequested, 0);
    app->run();
    EXPECT_EQ(app->quitRequested, 1);
}

// ---- REDAV variables -------------------------------------------------------------------------

TEST_F(ScriptAppTest, VariablesAreClampedAndNamesExact) {
    struct Case {
        const char* set;
        const char* get; // Lua expression read back
        const char* expected;
    };
    // The cases share one app and run in order, so reads depend on earlier writes: MAPX holds 0
    // after the -1 case, so reading 0 after SCMOSSET('MAPX\0', 7) shows that a name with a NUL is
    // a different, ignored name. Shown ranges: MAPX 0 to 1023, MISC and ROOM 0 to 65535, with 12.5
    // rounding to 13.
    const Case cases[] = {
        {"SCMOSSET('MAPX', 5000)", "SCMOSGET('MAPX')", "1023"},
        {"SCMOSSET('MAPX', -1)", "SCMOSGET('MAPX')", "0"},
        {"SCMOSSET('MAPY', 12.5)", "SCMOSGET('MAPY')", "13"},
        {"SCMOSSET('MISC0', -3)", "SCMOSGET('MISC0')", "0"},
        {"SCMOSSET('MISC3', 70000)", "SCMOSGET('MISC3')", "65535"},
        {"SCMOSSET('MISC2', 'lots')", "SCMOSGET('MISC2')", "0"},
        {"SCMOSSET('ROOM', 77)", "SCMOSGET('ROOM')", "77"},
        {"SCMOSSET('ROOM', 1e9)", "SCMOSGET('ROOM')", "65535"},
        {"SCMOSSET('SWITCH0', 'TRUE')", "SCMOSGET('SWITCH0')", "TRUE"},
        {"SCMOSSET('SWITCH3', 5)", "SCMOSGET('SWITCH3')", "5"},
        {"SCMOSSET('SWITCH7', true)", "SCMOSGET('SWITCH7')", ""},
        {"SCMOSSET('PLAYERNAME', 'ZED')", "SCMOSGET('PLAYERNAME')", "ZED"},
        {"SCMOSSET('switch1', 'TRUE')", "SCMOSGET('SWITCH1')", "TRUE"}, // lower case ignored
        {"SCMOSSET('MAPX\\0', 7)", "SCMOSGET('MAPX')", "0"},
        {"", "select('#', SCMOSGET('mapx'))", "0"},
        {"", "select('#', SCMOSGET('NOPE'))", "0"},
        {"", "type(SCMOSGET('MAPY'))", "number"},
        {"", "type(SCMOSGET('SWITCH1'))", "string"},
    };
    auto app = launchSource("function open() end");
    // SWITCH1 is preset so the lower-case 'switch1' write can be seen to leave it untouched, and
    // so SCMOSGET has a string to return for it.
    world.switchText[1] = "TRUE";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        luaDo(*app, c.set);
        luaDo(*app, std::string("R = ") + c.get);
        EXPECT_EQ(global(*app, "R"), c.expected);
    }
    // The values are the world's and the desktop's own.
    EXPECT_EQ(world.carriedX, 0);
    EXPECT_EQ(world.carriedY, 13);
    EXPECT_EQ(world.misc[3], 65535);
    EXPECT_EQ(world.switchText[0], "TRUE");
    EXPECT_EQ(world.switchText[1], "TRUE");
    EXPECT_EQ(world.playerName, "ZED");
    EXPECT_EQ(desktop().savedRoom, 65535);
}

// ---- sound -----------------------------------------------------------------------------------

TEST_F(ScriptAppTest, SoundIdsOutsideTheEffectsDoNothing) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // In-range ids answer AUDIOISPLAYING with 0 here, while 73 and -1 answer false; AUDIOGETFREQ
    // gives 44100 for an untouched sound and 0 out of range.
    const Case cases[] = {
        {"select('#', AUDIOISPLAYING(3))", "0"},
        {"AUDIOISPLAYING(3, 0)", "0"},
        {"AUDIOISPLAYING(72, 'any')", "0"},
        {"AUDIOISPLAYING(73, 0)", "false"},
        {"AUDIOISPLAYING(-1, 0)", "false"},
        {"AUDIOGETFREQ(4)", "44100"},
        {"AUDIOGETFREQ(73)", "0"},
        {"AUDIOGETFREQ(-1)", "0"},
        {"AUDIOGETFREQ(4.6)", "22050"}, // rounds to 5
    };
    auto app = launchSource("function open() end");
    // The bank is grown by two so index 73 is a real sound; the checks then show the app refuses
    // it by range, not by what the bank holds.
    Quenda::soundBank().sounds.resize(kAppSoundCount + 2);
    Quenda::soundBank().setSoundFrequency(5, 22050);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        luaDo(*app, std::string("R = ") + c.expr);
        EXPECT_EQ(global(*app, "R"), c.expected);
    }
    // Every setter on 73 must leave that sound as it was: frequency 44100 and looping off.
    luaDo(*app, "AUDIOSETFREQ(73, 1000) AUDIOPLAY(73) AUDIOLOOP(73)");
    EXPECT_EQ(Quenda::soundBank().soundFrequency(73), 44100);
    EXPECT_FALSE(Quenda::soundBank().sounds[73].looping);
}

TEST_F(ScriptAppTest, EntryFunctionsRunInOrderAndFrequenciesAreRestoredAtClose) {
    // As the checks below show, running this script leaves sound 5 at 22050 and sound 6 at 0, and
    // CALLS ends as open, run, run, close.
    auto app = launchFile(kScripts + "lifecycle.redav");
    app->open();
    app->run();
    app->run();
    EXPECT_EQ(Quenda::soundBank().soundFrequency(5), 22050);
    EXPECT_EQ(Quenda::soundBank().soundFrequency(6), 0);
    // close puts both changed frequencies back to 44100, including the one set to 0, without
    // raising a box.
    app->close();
    EXPECT_EQ(global(*app, "CALLS"), "orrc");
    EXPECT_EQ(Quenda::soundBank().soundFrequency(5), 44100);
    EXPECT_EQ(Quenda::soundBank().soundFrequency(6), 44100);
    EXPECT_EQ(desktop().dialog, 0);
}

// ---- error boxes -----------------------------------------------------------------------------

TEST(SyntaxErrorBox, MessageSplitIntoLineAndTwentyCharacterPieces) {
    struct Case {
        std::string path, message, line;
        std::array<std::string, 8> lines;
    };
    const std::string sixty(60, 'a');
    // The line number is the digits between the path and the next colon, and the text after them
    // is cut into 20-character pieces in entries 3 to 7. The first message's 21 characters split
    // into 20 plus a lone quote; the third's 102 fill all five pieces and the trailing dd is
    // dropped. Without a matching line number the entry is empty, and for the open failure only
    // the text after the file name is kept.
    const Case cases[] = {
        {"REDAV/PAINT.REDAV",
         "REDAV/PAINT.REDAV:12: '=' expected near 'x'",
         "12",
         {"SYNTAX ERROR AT LINE", "12:", "", "'=' expected near 'x", "'", "", "", ""}},
        // Lua shortens long chunk names from the left; the last 10 characters still match.
        {"/a/very/long/folder/name/that/goes/on/and/on/and/on/REDAV/PAINT.REDAV",
         "...g/folder/name/that/goes/on/and/on/and/on/REDAV/PAINT.REDAV:3: unexpected symbol near '='",
         "3",
         {"SYNTAX ERROR AT LINE", "3:", "", "unexpected symbol ne", "ar '='", "", "", ""}},
        {"X.REDAV",
         "X.REDAV:1: " + sixty + "bbbbbbbbbbbbbbbbbbbbcccccccccccccccccccc" + "dd",
         "1",
         {"SYNTAX ERROR AT LINE", "1:", "", sixty.substr(0, 20), sixty.substr(0, 20), sixty.substr(0, 20),
          "bbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccc"}},
        {"parameters.redav",
         "cannot open parameters.redav: No such file or directory",
         "",
         {"SYNTAX ERROR AT LINE", ":", "", "No such file or dire", "ctory", "", "", ""}},
        {"REDAV/A.REDAV",
         "not enough memory",
         "",
         {"SYNTAX ERROR AT LINE", ":", "", "not enough memory", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const SyntaxErrorBox box = syntaxErrorBox(c.path, c.message);
        EXPECT_EQ(box.line, c.line);
        EXPECT_EQ(box.lines, c.lines);
    }
}

TEST_F(ScriptAppTest, SyntaxErrorShowsTheBoxAndPrintsItsLines) {
    testing::internal::CaptureStdout();
    auto app = launchFile(kScripts + "syntax_error.redav");
    const std::string out = testing::internal::GetCapturedStdout();
    // The box comes from the constructor itself: loading fails before any entry function is
    // called.
    EXPECT_EQ(desktop().dialog, 2);
    const std::array<std::string, 8> expected = {
        "SYNTAX ERROR AT LINE", "3:", "", "unexpected symbol ne", "ar '='", "", "", ""};
    EXPECT_EQ(desktop().messageLines, expected);
    // The console gets the raw remainder, a two-line summary, and each of the eight box entries,
    // the empty entry 7 included.
    EXPECT_NE(out.find("REST OF STRING = 3: unexpected symbol near '='\n"), std::string::npos) << out;
    EXPECT_NE(out.find("SYNTAX ERROR AT LINE 3\nunexpected symbol near '='\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERRORLINE[0] = SYNTAX ERROR AT LINE\nERRORLINE[1] = 3:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERRORLINE[7] = \n"), std::string::npos) << out;

    // Its entry functions now fail quietly: the box stays as it was.
    app->open();
    app->run();
    app->close();
    EXPECT_EQ(desktop().messageLines, expected);
}

TEST_F(ScriptAppTest, MissingParametersFileShowsTheSyntaxErrorBox) {
    // No file is written in dir, so the open failure is shown in the same box as a syntax error.
    auto app = launchFile((dir / "parameters.redav").string());
    EXPECT_EQ(desktop().dialog, 2);
    EXPECT_EQ(desktop().messageLines[0], "SYNTAX ERROR AT LINE");
    EXPECT_EQ(desktop().messageLines[3], "No such file or dire");
    app->open(); // no script: nothing to call, nothing breaks
    app->run();
    app->close();
}

TEST_F(ScriptAppTest, NoBoxWhileAnotherDialogIsUp) {
    // A dialog already up wins: the load still fails, but nothing is printed and the box entries
    // stay empty.
    desktop().dialog = 1;
    testing::internal::CaptureStdout();
    auto app = launchFile(kScripts + "syntax_error.redav");
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("SYNTAX ERROR"), std::string::npos);
    EXPECT_EQ(desktop().dialog, 1);
    EXPECT_EQ(desktop().messageLines[0], "");
}

TEST_F(ScriptAppTest, MissingOrFailingEntryFunctionShowsTheCallBox) {
    struct Case {
        const char* script;
        const char* failing;
    };
    // The first script lacks a run function and the second fails inside run; either way the box
    // names run.
    const Case cases[] = {{"only_open.redav", "run"}, {"runtime_error.redav", "run"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case starts from a clean desktop so the first case's box cannot stand in for the
        // second's.
        resetDesktop();
        auto app = launchFile(kScripts + c.script);
        app->open();
        EXPECT_EQ(desktop().dialog, 0);
        testing::internal::CaptureStdout();
        app->run();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(desktop().dialog, 2);
        const std::array<std::string, 8> expected = {
            "ERROR ATTEMPTING TO", "CALL FUNCTION NAMED:", "", c.failing, "",
            "UNABLE TO CONTINUE",  "EXECUTION OF PROGRAM", ""};
        EXPECT_EQ(desktop().messageLines, expected);
        EXPECT_NE(out.find(std::string("SCRIPT ERROR IN ") + c.failing), std::string::npos) << out;
        EXPECT_FALSE(app->stopped()); // an ordinary error: the app runs on until the box is answered
        app->close();                 // a later failure does not replace the box
        EXPECT_EQ(desktop().messageLines[3], c.failing);
    }
}

// ---- sandbox ---------------------------------------------------------------------------------

TEST_F(ScriptAppTest, OnlyTheFiveLibrariesAndTextChunks) {
    // The script reports on its own environment through globals, which it builds as strings and
    // the test reads back.
    auto app = launchFile(kScripts + "libraries.redav");
    ASSERT_EQ(desktop().dialog, 0);
    EXPECT_EQ(global(*app, "MISSING"), "nil nil nil nil nil nil nil nil nil nil");
    EXPECT_EQ(global(*app, "PRESENT"), "table function function function function function");
    EXPECT_EQ(global(*app, "DUMP"), "nil");
    EXPECT_EQ(global(*app, "STRING_MT"), "locked");
    EXPECT_EQ(global(*app, "METHOD"), "ABC");
    EXPECT_EQ(global(*app, "TEXT_LOAD"), "3");
}

TEST_F(ScriptAppTest, LibraryLoopsOverForgedCountsEndAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    // Loading must end within 2 seconds, so no library loop may walk the huge counts the script
    // passes in.
    auto app = launchFile(kScripts + "c_loops.redav");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ASSERT_EQ(desktop().dialog, 0);
    EXPECT_EQ(global(*app, "EMPTY_REP"), "0");
    EXPECT_EQ(global(*app, "INSERT_OK"), "false");
    EXPECT_EQ(global(*app, "REMOVE_OK"), "false");
    EXPECT_EQ(global(*app, "REMOVED"), "a");
    EXPECT_EQ(global(*app, "LIST"), "bcd");
}

TEST_F(ScriptAppTest, HostileScriptsEndInTheBoxAndTheProgramGoesOn) {
    struct Case {
        const char* script;
        const char* cause; // in the console line of the failure; "a|b" for either
        std::chrono::milliseconds budget = 50ms;
    };
    // All cases use the 50 ms budget except deep recursion, whose 2000 ms lets the stack limit be
    // reached before time runs out.
    const Case cases[] = {
        {"endless_loop.redav", "time budget"},
        {"pcall_loop.redav", "time budget"},
        {"xpcall_handler_loop.redav", "time budget"},
        {"global_index_loop.redav", "time budget"},
        {"memory_bomb.redav", "not enough memory"},
        {"table_bomb.redav", "time budget|not enough memory"}, // whichever allocation fails last
        {"deep_recursion.redav", "stack overflow", 2000ms},    // time to fill the stack
        {"c_stack_recursion.redav", "C stack overflow"},
        {"bytecode_load.redav", "attempt to load a binary chunk (mode is 't')"},
        {"string_metatable.redav", "attempt to index"},
        {"finalizer_loop.redav", "__gc metamethods are not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        resetDesktop();
        // Set before launching so this app gets the case's budget.
        limits.timeBudget = c.budget;
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        {
            auto app = launchFile(kScripts + c.script);
            ASSERT_EQ(desktop().dialog, 0);
            app->open();
            app->run();
            app->run();
            app->close();
        } // the state closes here, with whatever the script left behind
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(desktop().dialog, 2);
        EXPECT_EQ(desktop().messageLines[0], "ERROR ATTEMPTING TO");
        const std::string cause = c.cause;
        // A cause such as 'time budget|not enough memory' passes when either half appears; without
        // a bar, substr(0, npos) is the whole cause.
        const size_t bar = cause.find('|');
        EXPECT_TRUE(out.find(cause.substr(0, bar)) != std::string::npos ||
                    (bar != std::string::npos && out.find(cause.substr(bar + 1)) != std::string::npos))
            << out;
        // Five seconds covers the full open, run, run, close cycle plus destruction.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
}

TEST_F(ScriptAppTest, AScriptOutOfTimeIsNotCalledAgain) {
    auto app = launchFile(kScripts + "endless_loop.redav");
    app->open();
    const auto start = std::chrono::steady_clock::now();
    // This run uses up the 50 ms budget and marks the app stopped.
    app->run();
    EXPECT_TRUE(app->stopped());
    for (int frame = 0; frame < 20; ++frame)
        app->run(); // would take a second if each looped
    app->close();
    // The bound leaves room for the one budgeted run but not for another.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(ScriptAppTest, TopLevelLoopEndsInTheSyntaxErrorBox) {
    testing::internal::CaptureStdout();
    auto app = launchFile(kScripts + "top_level_loop.redav");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(desktop().dialog, 2);
    EXPECT_EQ(desktop().messageLines[0], "SYNTAX ERROR AT LINE");
    // The budget may run out on either line of the top-level loop, depending on where the time
    // check fires.
    EXPECT_TRUE(desktop().messageLines[1] == "2:" || desktop().messageLines[1] == "3:")
        << desktop().messageLines[1];
    // The 31-character message spans two entries, 20 plus 11.
    EXPECT_EQ(desktop().messageLines[3] + desktop().messageLines[4], "script ran past its time budget");
    EXPECT_TRUE(app->stopped());
}

TEST_F(ScriptAppTest, BinaryChunkFileIsRefused) {
    // A real compiled chunk, made by a plain interpreter state outside the sandbox.
    std::string bytes;
    {
        // A plain state, not the app's, so loading text and dumping it as bytecode is allowed
        // here.
        lua_State* L = luaL_newstate();
        ASSERT_EQ(luaL_loadstring(L, "function open() end function run() end"), LUA_OK);
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* ud) {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &bytes);
        lua_close(L);
    }
    testing::internal::CaptureStdout();
    // launchSource writes in binary mode, so the file holds the dumped chunk as it is.
    auto app = launchSource(bytes, "BYTES.REDAV");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(desktop().dialog, 2);
    EXPECT_EQ(desktop().messageLines[0], "SYNTAX ERROR AT LINE");
    // The 44-character refusal spans three entries: 20, 20 and 4.
    EXPECT_EQ(desktop().messageLines[3] + desktop().messageLines[4] + desktop().messageLines[5],
              "attempt to load a binary chunk (mode is 't')");
}

TEST_F(ScriptAppTest, MemoryCapLeavesRoomForNormalWorkAfterAFailure) {
    // A caught memory failure frees what it held; the script then carries on normally.
    auto app = launchSource("function open()\n"
                            "  OK = pcall(string.rep, 'x', 64 * 1024 * 1024)\n"
                            "  SMALL = #string.rep('x', 1024 * 1024)\n"
                            "end\nfunction run() end\nfunction close() end");
    app->open();
    EXPECT_EQ(desktop().dialog, 0);
    EXPECT_EQ(global(*app, "OK"), "false");
    EXPECT_EQ(global(*app, "SMALL"), "1048576");
}

// ---- shipped apps ----------------------------------------------------------------------------

TEST_F(ScriptAppTest, EveryShippedScriptLoadsAndRuns) {
    // parameters.redav sits beside the REDAV folder, so it is added by hand before every file
    // inside it.
    std::vector<fs::path> scripts = {fs::path(kShipped) / "parameters.redav"};
    for (const auto& e : fs::directory_iterator(fs::path(kShipped) / "REDAV"))
        scripts.push_back(e.path());
    // At least four scripts are required so an empty folder cannot pass unnoticed.
    ASSERT_GE(scripts.size(), 4u);
    limits = ScriptLimits{}; // the program's own limits
    for (const fs::path& p : scripts) {
        SCOPED_TRACE(p.string());
        resetDesktop();
        // Cleared after resetDesktop, as SetUp does, so the click below reaches the app.
        desktop().inputBlocked = 0;
        testing::internal::CaptureStdout();
        auto app = launchFile(p.string());
        EXPECT_EQ(desktop().dialog, 0);
        // The game's icon is launched by its label: its file only has to load.
        if (p.filename() != "VELMOS.REDAV") {
            app->open();
            for (int frame = 0; frame < 5; ++frame) {
                app->run();
                // Every frame of a shipped app must draw something.
                EXPECT_FALSE(desktop().commands.empty());
                endFrame();
            }
            click(150, 300); // somewhere in the middle, whatever lies there
            app->run();
            endFrame();
            app->close();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        // No box may be up after the whole cycle; the captured console output is shown if one is.
        EXPECT_EQ(desktop().dialog, 0) << out;
        EXPECT_FALSE(app->stopped());
    }
}

TEST_F(ScriptAppTest, ParametersEditsSwitchesAndValues) {
    auto app = launchFile(kShipped + "/parameters.redav");
    app->open();
    app->run();
    // c holds the drawn checked state; bombs starts clear.
    const DrawCommand* bombs = findCommand(cmdCheckbox, "bombs");
    ASSERT_NE(bombs, nullptr);
    EXPECT_EQ(bombs->c, 0);
    const DrawCommand* warp = findCommand(cmdCheckbox, "warp");
    ASSERT_NE(warp, nullptr);
    // A cell is 10 pixels and the label starts 30 pixels in on both axes, so a=2, b=3 gives 50,60.
    // Computed before endFrame, which clears the list bombs points into.
    const int labelX = bombs->a * 10 + 30, labelY = bombs->b * 10 + 30;
    endFrame();

    // Clicking 5 pixels inside the label; this run takes the press and sets the switch bound to
    // bombs, switchText[0].
    click(labelX + 5, labelY + 5);
    app->run();
    endFrame();
    EXPECT_EQ(world.switchText[0], "TRUE");
    // A second run redraws, now with bombs checked.
    app->run();
    bombs = findCommand(cmdCheckbox, "bombs");
    ASSERT_NE(bombs, nullptr);
    EXPECT_EQ(bombs->c, 1);
    // Every button lies inside the 32 x 45 cell area, hit area included.
    for (const DrawCommand& c : desktop().commands) {
        if (c.kind != cmdButton) continue;
        SCOPED_TRACE(c.text);
        EXPECT_GE(c.a, 0);
        EXPECT_GE(c.b, 0);
        // The hit width is max(width, 5) plus one cell, as in the button hit test, and must end by
        // cell 32; the height likewise by cell 45.
        EXPECT_LE(c.a + std::max(c.c, 5) + 1, 32);
        EXPECT_LE(c.b + std::max(c.d, 5) + 1, 45);
    }
    const DrawCommand* exit = findCommand(cmdButton, "EXIT");
    ASSERT_NE(exit, nullptr);
    // 5 pixels into the button's hit area, which starts at x a*10 and y b*10 plus 30; read before
    // endFrame clears the list exit points into.
    const int exitX = exit->a * 10 + 5, exitY = exit->b * 10 + 35;
    endFrame();

    click(exitX, exitY);
    app->run();
    endFrame();
    EXPECT_EQ(app->quitRequested, 1);
    app->close();
    EXPECT_EQ(desktop().dialog, 0);
}

} // namespace
