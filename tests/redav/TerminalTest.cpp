// The terminal driven through a real room scene: keys go through the keyboard input, frames
// through the room's update and the terminal's draw, closes through the program's scene switch.
// Rooms are empty (the test folder has no room files); the terminal's sounds are loaded from
// the runnable folder into the bank, on the null audio device.
#include "redav/Terminal.h"

#include "QuendaFramework/Exit.h"
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Random.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"
#include "redav/REDAVDesktop.h"
#include "redav/REDAVLoading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Key = Quenda::KeyboardInput;

// Key codes as the keyboard input takes them; letters are sent as their upper-case character codes
// (see keyOf), so only these four named keys need constants.
constexpr int kEnter = 13, kBackspace = 8, kEscape = 27, kSpace = 32;
// The tests expect a freshly opened terminal to show exactly this text: 53 characters, five of
// them '#' line breaks (the clear case counts them).
const std::string kBanner(TerminalScreen::kBanner);
// The answer that ends a normal travel and a plain close by exit or Escape; the close countdown
// then runs.
const std::string kFlashing = "#FLASHING SHARECART>>>";
// The answer to any travel that goes ahead while glitchCount is above 0, whether or not the site
// was found.
const std::string kOverride = "#` !!OVERRIDE XWGVATWUPLARZAALAY!! `";
// The answer to a travel toward the room the terminal already stands in, in either mode; nothing
// closes.
const std::string kInUse = "#LOCALHOST ERR`#     TERMINAL IN USE#";
// Any line that is not a whole entry of the command table gets this answer and the "uhuh" buzz,
// including doubled or leading spaces and the passcode outside credential mode.
const std::string kUnknown =
    "#`ERR` NO COMMAND FOR THAT##TYPE HELP [COMMAND] FOR USAGE##OR HELP FOR LIST OF COMMANDS#";

// Every helper and test shares this one process-wide bank, so ids loaded by the environment stay
// valid in every test.
Quenda::SoundBank& bank() {
    return Quenda::soundBank();
}
// Ids are doubles as the bank hands them out; a sound that is not in the bank gives a negative id,
// which SetUp uses to load only what is absent.
double sound(const std::string& file) {
    return bank().idOf("SOUNDS/" + file + ".ogg");
}
// soundPlaying answers 1.0 for a playing sound, so any other value, an unknown id included, counts
// as not playing.
bool playing(const std::string& file) {
    return bank().soundPlaying(sound(file)) == 1.0;
}

// Loads the terminal's sounds once per process, then leaves the working folder in an empty
// temporary folder so that every room loads empty.
class TerminalSounds : public testing::Environment {
  public:
    // Order matters: the folder changes first so the relative "SOUNDS/" paths resolve, stdout is
    // captured around device start and loading to keep load messages out of test output, and the
    // folder is left only after the frequencies are read.
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(GAME_DIR);
        testing::internal::CaptureStdout();
        bank().initAudio();
        // Sounds already in the bank are skipped, so a second SetUp in one process cannot add
        // duplicates.
        for (const char* f : {"ope", "tak", "ok", "uhuh", "pshew", "uhhehh", "hhha", "eee"})
            if (sound(f) < 0) bank().loadSound(std::string("SOUNDS/") + f + ".ogg");
        testing::internal::GetCapturedStdout();
        // The typing blip pitch is bounded by a tenth of this base in the typewriter test, so it
        // must come from the loaded "tak" sound before any terminal opens.
        loadedAssets.typingBlipBase = static_cast<float>(bank().soundFrequency(sound("tak")));
        // The process id in the name keeps two test processes run side by side from sharing or
        // deleting each other's folder.
        empty = fs::temp_directory_path() / ("redav-terminal-" + std::to_string(getpid()));
        fs::create_directories(empty);
        fs::current_path(empty);
    }
    // Runs once after every test: sounds stop before the working folder returns, and the temporary
    // folder is deleted only once it is no longer current.
    void TearDown() override {
        bank().stopEverySound();
        fs::current_path(old);
        fs::remove_all(empty);
    }
    fs::path old, empty;
};
// Registered during static initialisation, so gtest runs SetUp before the first test; the pointer
// itself is never read.
const testing::Environment* const sounds = testing::AddGlobalTestEnvironment(new TerminalSounds);

// Thrown by the exit handler the dead terminal test installs, so the program's exit unwinds back
// into the test instead of ending the process.
struct ExitCalled {
    int code;
};

class Terminal : public testing::Test {
  protected:
    // The inputs need the program pointer and the program must be current before any room is
    // entered; all global game state is then reset so no test sees another test's world, control
    // block or typed keys.
    void SetUp() override {
        program = std::make_unique<ZORUVOVOvadovaz>();
        program->inputs = std::make_unique<Quenda::InputManager>(program.get());
        program->inputs->keyboard->initialize();
        Quenda::Program::setCurrent(program.get());
        gameProgram = program.get();
        world = World{};
        GameControl = GameControlBlock{};
        programState = ProgramState{};
        desktop().worldShown = 1;
        roomNames.fill();
        // A fixed seed, so every test draws the same random sequence, such as the placeholder
        // names.
        randomState = 2463534242u;
        bank().stopEverySound();
    }
    // The exit handler is cleared first so a later test cannot throw from it; gameProgram is
    // cleared before the program it points to is destroyed.
    void TearDown() override {
        Quenda::setExitHandler(nullptr);
        gameProgram = nullptr;
        program.reset();
        bank().stopEverySound();
    }

    // Null when the current scene is not a room of this type, which the screen lookup relies on.
    scVelmosRoom* room() { return dynamic_cast<scVelmosRoom*>(program->scene.get()); }
    // room_goto only requests the room; updateScene performs the switch, so the room exists when
    // this returns.
    void enterRoom(int index) {
        room_goto(index);
        program->updateScene();
    }
    // Finds the first entity that is any TerminalScreen, the dead terminal included; null when
    // there is no room or no terminal, which is how the tests see a close.
    TerminalScreen* screen() {
        if (room())
            for (Entity* e : room()->entities)
                if (auto* t = dynamic_cast<TerminalScreen*>(e)) return t;
        return nullptr;
    }
    // Null for the dead terminal as well as for no terminal at all.
    obj_terminal* terminal() { return dynamic_cast<obj_terminal*>(screen()); }

    // One frame as the program runs it: keys go down, the typed key is copied, the room
    // updates (and a requested scene switches in), the terminal draws, the keys come up.
    void frame(std::initializer_list<int> keys = {}) {
        // Keys go down before the update so the room sees their press edges this frame, and come
        // up after the draw.
        Key& kb = *program->inputs->keyboard;
        for (int k : keys)
            kb.engineKeyEvent(Key::KeyPressed, k);
        // The terminal reads the typed key from programState, so it is copied from the keyboard
        // before the room updates.
        programState.lastKeyTyped = kb.lastKeyCode;
        programState.lastTypedText = kb.lastText;
        // Counts frames for the game's timed effects, such as the cursor blink.
        ++world.frameCounter;
        program->updateScene();
        // The screen is looked up again after the update because a close removes the terminal
        // during it; the draw is where text is revealed, half a character per frame.
        if (TerminalScreen* t = screen()) t->draw();
        for (int k : keys)
            kb.engineKeyEvent(Key::KeyReleased, k);
        // Without clearing the edges a key would still count as pressed or released on the next
        // frame.
        kb.clearEdges();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Lower-case letters map to upper-case codes, e.g. 'h' becomes 72, which the terminal types
    // back as "h"; everything else passes through, so ' ' stays 32.
    static int keyOf(char c) {
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        return static_cast<unsigned char>(c); // upper-case letters, digits and space are their own codes
    }
    // Each character a key press and a release frame, as a player types.
    void type(const std::string& text) {
        // Two frames per character, so "ab" takes four frames; a key held across frames would not
        // give a fresh press.
        for (char c : text) {
            frame({keyOf(c)});
            frame();
        }
    }
    // Types `line` and presses Enter. While an answer still types out, a Backspace first wakes
    // the terminal (the first key only wakes it), as a player would press some key.
    void enter(const std::string& line) {
        // Backspace is used because on an empty line it deletes nothing, so the waking key leaves
        // the line as it was.
        if (screen() && !screen()->ready) frame({kBackspace});
        type(line);
        pressEnter();
    }

    // Enters room `index`, puts a computer there and uses it; returns the new terminal once it
    // takes keys (its start delay is over).
    obj_terminal* open(int index) {
        // The terminal opens at 160,240 wherever the computer stands; talking is set as the world
        // has it while a computer is in use.
        enterRoom(index);
        auto* computer =
            static_cast<obj_computer*>(room()->addEntity(150, 200, createObject(obj_computer::kTypeId)));
        computer->activated = 1;
        world.talking = 1;
        // Six frames end the start delay: a key on the second frame is ignored, a key on the
        // seventh is taken.
        frames(6);
        return terminal();
    }
    // The text the last Enter added after the echo of `line`.
    void pressEnter() {
        // Records where the answer will start, so answerTo can check the echo and cut out only
        // what this Enter added.
        enteredAt = screen()->screenText.size();
        frame({kEnter});
    }
    // What the last Enter added after the echo of `line`.
    std::string answerTo(const std::string& line) {
        // Reads the current screen, so it must run before anything else changes screenText.
        const std::string& text = screen()->screenText;
        std::string echo = "#" + line + "#";
        // A missing echo gives a marker string that matches no expected answer, so the failure
        // message names the line.
        if (text.compare(enteredAt, echo.size(), echo) != 0) return "(no echo of \"" + line + "\")";
        // For "help" the echo is "#help#" and everything after those six characters is returned.
        return text.substr(enteredAt + echo.size());
    }

    // Owned here and destroyed in TearDown after the global pointer to it is cleared.
    std::unique_ptr<ZORUVOVOvadovaz> program;
    std::size_t enteredAt = 0;
};

// Writes the site's found value under its marker key in the world's story numbers, as opening a
// computer in that site's room does.
void markFound(int site) {
    const TerminalSite& s = terminalSites[static_cast<std::size_t>(site)];
    world.numbers[s.markerKey] = s.foundValue;
}

} // namespace

// The terminal opens once, centred, above other entities at depth -10, with the banner and the
// power-on sound loaded at 44100.
TEST_F(Terminal, OpensOnceAtTheCentreWithBannerAndPowerOnSound) {
    obj_terminal* t = open(5);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(room()->typeCount[obj_terminal::kTypeId], 1);
    EXPECT_EQ(t->x, 160.0f);
    EXPECT_EQ(t->y, 240.0f);
    EXPECT_EQ(t->depth, -10);
    EXPECT_EQ(t->screenText, kBanner);
    EXPECT_EQ(kBanner.size(), 53u);
    EXPECT_EQ(t->destinationRoom, 5);
    EXPECT_EQ(bank().soundFrequency(sound("ope")), 44100.0);
    // Each placeholder has ten characters, all in 64..187 and none an upper-case letter, so a
    // placeholder can never equal a site name.
    for (const std::string& placeholder : t->knownTerminals) {
        ASSERT_EQ(placeholder.size(), 10u);
        for (char c : placeholder) {
            int code = static_cast<unsigned char>(c);
            EXPECT_TRUE(code >= 64 && code <= 187 && !(code >= 'A' && code <= 'Z')) << code;
        }
    }
    // The computer stays activated while the terminal is open, and makes no second one.
    frames(20);
    // Twenty more frames with the computer still activated leave a single terminal.
    EXPECT_EQ(room()->typeCount[obj_terminal::kTypeId], 1);
}

// A key during the start delay is dropped; the first key after it both wakes the terminal and is
// typed.
TEST_F(Terminal, FirstKeyAfterTheStartDelayWakesAndIsTyped) {
    enterRoom(5);
    auto* computer = static_cast<obj_computer*>(room()->addEntity(0, 0, createObject(obj_computer::kTypeId)));
    computer->activated = 1;
    frame();
    // Only the second frame since the computer was activated, still within the six-frame delay.
    frame({'H'}); // start delay not over: ignored
    EXPECT_EQ(terminal()->ready, 0);
    EXPECT_EQ(terminal()->commandLine, "");
    frames(4);
    EXPECT_EQ(terminal()->ready, 0); // still typing out the banner
    frame({'H'});
    obj_terminal* t = terminal();
    EXPECT_EQ(t->ready, 1);
    EXPECT_EQ(t->commandLine, "h");
    // Waking ends the banner's reveal at once: scrollpos reaches all 53 characters, far beyond
    // half a character per frame.
    EXPECT_EQ(t->scrollpos, static_cast<float>(kBanner.size()));
}

// Commands match whole lines only, so "help  set" with two spaces or a leading space is unknown.
TEST_F(Terminal, CommandTableAnswers) {
    struct {
        std::string line, answer;
    } cases[] = {
        {"", ""},
        {"help", "#AVAILABLE COMMANDS:#     SET#     TRAVEL#     CLEAR#     EXIT#"},
        {"help set",
         "#SYNTAX#     SET [VARIABLE] [T\\F]##VARIABLES#     BOMBS#     WATERFALLS#     ESCALATORS#     "
         "FERRY#     MAGIC#     GHOSTS#     DOORS#     WARP#"},
        {"help exit", "#TYPE EXIT##TO CLOSE CONNECTION TO REDAV##AND UPDATE VARIABLE STATES"},
        {"help clear", "#TYPE CLEAR##TO CLEAR THE COMMAND BUFFER#"},
        {"set", "#SYNTAX#     SET [VARIABLE] [T\\F]##TYPE HELP SET FOR LIST##OF VARIABLES#"},
        {"help travel",
         "#SYNTAX#     TRAVEL [TERMINAL]##AVAILABLE TERMINALS#     ERR`#     NO TERMINALS FOUND#"},
        {"travel", "#SYNTAX#     TRAVEL [TERMINAL]##AVAILABLE TERMINALS#     ERR`#     NO TERMINALS FOUND#"},
        {"help  set", kUnknown},
        {"set bombs true", kUnknown},
        {"set bombs", kUnknown},
        {"travel nowhere", kUnknown},
        {"xwgvatwuplarzaalay", kUnknown}, // the passcode outside credential mode
        {" help", kUnknown},
    };
    // One terminal answers every case in turn.
    obj_terminal* t = open(5);
    for (const auto& c : cases) {
        // Resetting the screen keeps the '#' count below the 46 that would start the buffer over
        // and change the answer's position.
        t->screenText = kBanner; // keeps the line count far from the limit
        enter(c.line);
        EXPECT_EQ(answerTo(c.line), c.answer) << '"' << c.line << '"';
        // A known command beeps "ok", an unknown one buzzes "uhuh"; exactly one of the two plays.
        bool known = c.answer != kUnknown;
        EXPECT_EQ(playing("ok"), known) << c.line;
        EXPECT_EQ(playing("uhuh"), !known) << c.line;
        EXPECT_EQ(t->commandLine, "");
        EXPECT_EQ(t->typedCount, 0);
        EXPECT_EQ(t->closing, 0) << c.line;
        // Stopped so the next case's sound checks see only that case's sound.
        bank().stopEverySound();
    }
    // Nothing above changed the world.
    EXPECT_EQ(std::vector<uint8_t>(world.switches.values, world.switches.values + 8),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}));
    t->screenText = kBanner;
    // An empty line echoes as "##" and adds nothing after it.
    enter("");
    EXPECT_EQ(t->screenText, kBanner + "##");
}

// Each switch word is set true, false, true; "bomb" is accepted as well as "bombs".
TEST_F(Terminal, SetTurnsEachSwitchAndItsSharecartText) {
    struct {
        std::string word, name;
        int index;
    } switches[] = {{"bombs", "BOMBS", 0},           {"bomb", "BOMBS", 0},  {"waterfalls", "WATERFALLS", 1},
                    {"escalators", "ESCALATORS", 2}, {"ferry", "FERRY", 3}, {"magic", "MAGIC", 4},
                    {"ghosts", "GHOSTS", 5},         {"doors", "DOORS", 6}, {"warp", "WARP", 7}};
    obj_terminal* t = open(5);
    for (const auto& s : switches)
        for (bool on : {true, false, true}) {
            t->screenText = kBanner;
            // For example "set ferry t", answered "#FERRY@ TRUE#".
            std::string line = "set " + s.word + (on ? " t" : " f");
            enter(line);
            EXPECT_EQ(answerTo(line), "#" + s.name + (on ? "@ TRUE#" : "@ FALSE#")) << line;
            EXPECT_EQ(world.switches.values[s.index], on ? 1 : 0) << line;
            EXPECT_EQ(world.switchText[static_cast<std::size_t>(s.index)], on ? "TRUE" : "FALSE") << line;
            for (int other = 0; other < WorldSwitches::kCount; ++other) {
                // Switches set earlier in the table end on, as does the waterfalls' start value.
                if (other == s.index) continue;
                // For ferry (index 3) the others read 0, 1 and 2 on and 4 to 7 off: earlier rows
                // ended on their last true.
                EXPECT_EQ(world.switches.values[other], other == 1 || other < s.index) << line;
            }
        }
}

// Opening a computer marks the site of its room found by writing that site's value under its key;
// rooms 5, 74 and 75 have no site and write nothing.
TEST_F(Terminal, ComputerMarksTheTerminalOfItsRoomFound) {
    struct {
        int room;
        const char* key; // null: a room without a terminal of the table
        int value;
    } cases[] = {{2, "TPPL", 383},  {20, "TVEL", 92}, {27, "TRM18", 393}, {36, "TSLMCV", 12},
                 {45, "TSCH2", 19}, {5, nullptr, 0},  {74, nullptr, 0},   {75, nullptr, 0}};
    for (const auto& c : cases) {
        // A fresh world per case, so exactly one site can be found.
        world = World{};
        obj_terminal* t = open(c.room);
        std::vector<std::string> found;
        for (const TerminalSite& s : terminalSites)
            if (terminalFound(s)) found.push_back(std::string(s.name));
        if (!c.key) {
            EXPECT_TRUE(found.empty()) << c.room;
            // Every story number is zero, so the open wrote nothing.
            EXPECT_TRUE(std::all_of(world.numbers.values, world.numbers.values + StoryNumbers::kCount,
                                    [](int32_t v) { return v == 0; }))
                << c.room;
            continue;
        }
        EXPECT_EQ(world.numbers[c.key], c.value) << c.room;
        ASSERT_EQ(found.size(), 1u) << c.room;
        const TerminalSite* site = terminalSiteInRoom(c.room);
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(found[0], site->name);
        // The terminal shows the found name in place of the placeholder.
        EXPECT_EQ(t->knownTerminals[static_cast<std::size_t>(site - terminalSites.data())], site->name);
    }
}

TEST_F(Terminal, TravelListShowsFoundNamesAndPlaceholders) {
    // Room 2 holds the site at index 0.
    obj_terminal* t = open(2); // finds PIZZAPLACE
    // A copy, so the expected list is the one taken before either line ran.
    std::array<std::string, kTerminalSiteCount> shown = t->knownTerminals;
    // Both lines answer with the same list, one entry per site, joined by "#     " and ending in
    // "#".
    for (const std::string line : {"help travel", "travel"}) {
        t->screenText = kBanner;
        enter(line);
        std::string answer = answerTo(line);
        std::string head = "#SYNTAX#     TRAVEL [TERMINAL]##AVAILABLE TERMINALS#     ";
        ASSERT_EQ(answer.substr(0, head.size()), head);
        std::string expected = head;
        for (std::size_t i = 0; i < shown.size(); ++i)
            expected += (i ? "#     " : "") + shown[i];
        EXPECT_EQ(answer, expected + "#");
    }
    EXPECT_EQ(shown[0], "PIZZAPLACE");
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].size(), 10u);
        EXPECT_NE(shown[i], terminalSites[i].name);
    }
    // A terminal found later replaces its placeholder in the list.
    markFound(13);
    frame();
    EXPECT_EQ(t->knownTerminals[13], "ECHOCHAMBR");
}

// closeTimer reads 60 when nothing closes, 59 right after the Enter frame of a normal travel and
// 29 after an override travel; "ok" plays in every case, refusals included.
TEST_F(Terminal, TravelRuleInNormalAndOverrideMode) {
    struct {
        const char* name;
        int room;      // where the terminal stands
        bool override; // glitchCount above 0
        bool found;    // OUTERGATES (room 20) found
        std::string answer;
        int destination; // -1: stays, no closing
        int closeTimer;
    } cases[] = {
        {"found, elsewhere", 5, false, true, kFlashing, 20, 59},
        {"found, here", 20, false, true, kInUse, -1, 60},
        {"not found", 5, false, false, "#HANDSHAKE ERR`#     TERMINAL NEGOTIATION FAILS#", -1, 60},
        {"override, not found", 5, true, false, kOverride, 20, 29},
        {"override, here", 20, true, true, kInUse, -1, 60},
    };
    for (const auto& c : cases) {
        world = World{};
        // Site 1 is the one in room 20 that "outergates" names.
        if (c.found) markFound(1);
        obj_terminal* t = open(c.room);
        // Set after opening, so the override holds from the Enter on.
        if (c.override) t->glitchCount = 1;
        enter("travel outergates");
        EXPECT_EQ(answerTo("travel outergates"), c.answer) << c.name;
        EXPECT_EQ(t->closing, c.destination >= 0) << c.name;
        EXPECT_EQ(t->destinationRoom, c.destination >= 0 ? c.destination : c.room) << c.name;
        EXPECT_EQ(t->closeTimer, c.closeTimer) << c.name;
        EXPECT_TRUE(playing("ok")) << c.name;
    }
}

// The closing frame removes the terminal and leaves the room change to the control block: room 20
// is requested with entry kind 9.
TEST_F(Terminal, TravelLeavesThroughTheControlBlock) {
    markFound(1);
    open(5);
    enter("travel outergates");
    // 59 frames after the Enter the terminal is still there; the next frame closes it.
    frames(59);
    ASSERT_NE(terminal(), nullptr);
    frame();
    EXPECT_EQ(terminal(), nullptr);
    EXPECT_EQ(GameControl.requestedRoom, 20);
    EXPECT_EQ(GameControl.entryKind, 9);
    EXPECT_TRUE(playing("pshew"));
    EXPECT_EQ(world.talking, 0);
    // The scene itself is still room 5 on the closing frame.
    EXPECT_EQ(room()->roomIndex, 5); // the world music step makes the change
    for (Entity* e : room()->entities)
        if (auto* computer = dynamic_cast<obj_computer*>(e)) {
            // Closing clears every computer's activation, so none reopens a terminal.
            EXPECT_EQ(computer->activated, 0);
        }
}

// The world map asks for a credential; the right one closes toward room 74, a wrong one ends
// credential mode so the passcode is then unknown.
TEST_F(Terminal, Passcode) {
    struct {
        const char* name;
        int room;
        std::vector<std::string> lines;
        std::string lastAnswer;
        bool closing;
        uint8_t awaiting;
    } cases[] = {
        {"asks", 5, {"travel worldatlas"}, "#>PROVIDE CREDENTIAL>#", false, 1},
        {"right", 5, {"travel worldatlas", "xwgvatwuplarzaalay"}, "#PASSCODE ACCEPTED>>>", true, 1},
        {"wrong",
         5,
         {"travel worldatlas", "xwgvatwuplarzaala"},
         "#ERR```#     INVALID CREDENTIAL!!!#",
         false,
         0},
        {"wrong, then again", 5, {"travel worldatlas", "help", "xwgvatwuplarzaalay"}, kUnknown, false, 0},
        {"in the atlas", 74, {"travel worldatlas"}, kInUse, false, 0},
    };
    // A fresh world per case; the terminal persists through each case's lines.
    for (const auto& c : cases) {
        world = World{};
        obj_terminal* t = open(c.room);
        for (const std::string& line : c.lines) {
            // Stopped before each line so the sound checks see only the last line's sounds.
            bank().stopEverySound();
            enter(line);
        }
        EXPECT_EQ(answerTo(c.lines.back()), c.lastAnswer) << c.name;
        EXPECT_EQ(t->closing, c.closing) << c.name;
        // The flag stays 1 after the accepted passcode and drops to 0 after a wrong one.
        EXPECT_EQ(t->awaitingCredential, c.awaiting) << c.name;
        EXPECT_EQ(t->destinationRoom, c.closing ? 74 : c.room) << c.name;
        if (std::string(c.name) == "right" || std::string(c.name) == "wrong") {
            // The credential check neither beeps nor buzzes.
            EXPECT_FALSE(playing("ok")) << c.name;
            EXPECT_FALSE(playing("uhuh")) << c.name;
        }
    }
    // In override mode the world map is a plain override travel.
    world = World{};
    obj_terminal* t = open(5);
    t->glitchCount = 1;
    enter("travel worldatlas");
    EXPECT_EQ(answerTo("travel worldatlas"), kOverride);
    EXPECT_EQ(t->destinationRoom, 74);
    EXPECT_EQ(t->closeTimer, 29);
    EXPECT_EQ(t->awaitingCredential, 0);
}

// Each hidden room counts toward the ghost loop stage only the first time; the third distinct room
// ends the loop and sets world phase 9.
TEST_F(Terminal, GhostLoopCountsEachHiddenRoomOnce) {
    const std::string init = "#` !!GHOST LOOP INIT!! `#` I OF III `# ARE YOU CERTAIN ```#";
    const std::string cont = "#` !!GHOST LOOP CONT!! `#` II OF III `# ARE YOU VERY CERTAIN ```#";
    const std::string end = "#` !!TERMINAL WORLDS DISSOLUTION!! `#` III OF III `# GOOD BYE ```#";
    struct {
        std::string line;
        int destination, stage;
        std::string answer;
        int worldPhase;
    } steps[] = {
        {"travel xwgvatwuplarzaalay", 75, 1, init, 0},
        {"travel xwgvatwuplarzaalay", 75, 1, init, 0}, // the same room again: same stage
        {"travel gorplandut", 76, 2, cont, 0},
        {"travel gorplandut", 76, 2, cont, 0},
        {"travel werthombax", 77, 3, end, 9},
        {"travel xwgvatwuplarzaalay", 75, 3, end, 9},
    };
    for (const auto& s : steps) {
        // Only these two reset between steps; the loop counters and stage carry over, so the stage
        // can climb from 1 to 3.
        world.terminalMark = 0;
        world.worldPhase() = 0;
        obj_terminal* t = open(5);
        t->glitchCount = 1;
        enter(s.line);
        EXPECT_EQ(answerTo(s.line), s.answer) << s.line;
        EXPECT_EQ(world.ghostLoopStage, s.stage) << s.line;
        EXPECT_EQ(t->destinationRoom, s.destination) << s.line;
        EXPECT_EQ(t->closeTimer, 29) << s.line;
        EXPECT_EQ(world.worldPhase(), s.worldPhase) << s.line;
        EXPECT_TRUE(playing("ok")) << s.line;
    }
    // One count per hidden room, however often each was visited.
    EXPECT_EQ(world.ghostLoopA + world.ghostLoopB + world.ghostLoopC, 3);

    // In normal mode the hidden rooms are plain travel with no found check and no stage.
    world = World{};
    obj_terminal* t = open(5);
    enter("travel gorplandut");
    EXPECT_EQ(answerTo("travel gorplandut"), kFlashing);
    EXPECT_EQ(t->destinationRoom, 76);
    EXPECT_EQ(t->closeTimer, 59);
    EXPECT_EQ(world.ghostLoopStage, 0);
    EXPECT_EQ(world.ghostLoopB, 0);
    // From the hidden room itself, in either mode: in use.
    for (int glitch : {0, 1}) {
        obj_terminal* here = open(77);
        here->glitchCount = glitch;
        enter("travel werthombax");
        EXPECT_EQ(answerTo("travel werthombax"), kInUse);
        EXPECT_EQ(here->closing, 0);
        EXPECT_EQ(world.ghostLoopStage, 0);
    }
}

// The first stage marks the terminal even when the first hidden room reached is the third one.
TEST_F(Terminal, FirstGhostLoopStageMarksTheTerminal) {
    obj_terminal* t = open(5);
    t->glitchCount = 1;
    enter("travel werthombax");
    EXPECT_EQ(world.terminalMark, 1);
    EXPECT_EQ(world.ghostLoopC, 1);
}

// The line stops taking characters at 30; keys past that, a space included, are dropped until
// Backspace frees room.
TEST_F(Terminal, LineHoldsAtMostThirtyCharacters) {
    obj_terminal* t = open(5);
    // Only the first 30 letters, "a" through "d", are kept.
    type("abcdefghijklmnopqrstuvwxyzabcdefgh"); // 34 letters
    EXPECT_EQ(t->commandLine, "abcdefghijklmnopqrstuvwxyzabcd");
    EXPECT_EQ(t->typedCount, 30);
    frame({kSpace});
    frame();
    EXPECT_EQ(t->commandLine.size(), 30u);
    frame({kBackspace});
    frame();
    EXPECT_EQ(t->commandLine, "abcdefghijklmnopqrstuvwxyzabc");
    // "z" fills the freed place and "y" is dropped.
    type("zy");
    EXPECT_EQ(t->commandLine, "abcdefghijklmnopqrstuvwxyzabcz");
    pressEnter();
    EXPECT_EQ(t->commandLine, "");
    EXPECT_EQ(answerTo("abcdefghijklmnopqrstuvwxyzabcz"), kUnknown);
    // The Enter emptied the line, so typing starts again from nothing.
    type("ab");
    EXPECT_EQ(t->commandLine, "ab");
}

// Only letters and space are typed.
TEST_F(Terminal, OnlyLettersAndSpaceAreTyped) {
    obj_terminal* t = open(5);
    type("a");
    // Digits, the numeric pad and function keys type nothing (they must not repeat the "a").
    for (int key : {49, 48, 96, 101, 106, 112, 122, 186, 190}) {
        frame({key});
        frame();
    }
    EXPECT_EQ(t->commandLine, "a");
    // The first Backspace deletes the "a"; the second, on an empty line, does nothing.
    frame({kBackspace}); // Backspace on an empty line does nothing
    frame({kBackspace});
    EXPECT_EQ(t->commandLine, "");
    EXPECT_EQ(t->typedCount, 0);
}

// After the closing key the terminal stays for framesOpen more frames, with closeTimer at 0 on the
// last, and is gone on the next.
TEST_F(Terminal, ClosesAfterItsCountdown) {
    struct {
        const char* name;
        std::vector<int> keys; // typed before the closing key
        int closingKey;
        bool override;
        int framesOpen; // frames after the closing one that still show the terminal
    } cases[] = {
        {"exit", {'E', 'X', 'I', 'T'}, kEnter, false, 59},
        {"escape", {}, kEscape, false, 59},
        {"override travel", {}, kEnter, true, 29},
    };
    for (const auto& c : cases) {
        world = World{};
        markFound(1);
        obj_terminal* t = open(5);
        if (c.override) {
            t->glitchCount = 1;
            // With the override the travel line is typed first and Enter closes by travelling.
            type("travel outergates");
        }
        for (int k : c.keys) {
            frame({k});
            frame();
        }
        frame({c.closingKey});
        EXPECT_EQ(t->closing, 1) << c.name;
        const std::string answer = c.override ? kOverride : kFlashing;
        EXPECT_EQ(t->screenText.substr(t->screenText.size() - answer.size()), answer) << c.name;
        // Kept to tell whether the scene was rebuilt.
        scVelmosRoom* before = room();
        frames(c.framesOpen);
        ASSERT_EQ(screen(), t) << c.name;
        EXPECT_EQ(t->closeTimer, 0) << c.name;
        frame();
        EXPECT_EQ(screen(), nullptr) << c.name;
        EXPECT_EQ(GameControl.entryKind, 9) << c.name;
        // Closing toward its own room rebuilds it; travel leaves it to the control block.
        EXPECT_EQ(room() != before, !c.override) << c.name;
        EXPECT_EQ(room()->roomIndex, 5) << c.name;
        // -1 means no room was requested: exit and Escape leave through their own room.
        EXPECT_EQ(GameControl.requestedRoom, c.override ? 20 : -1) << c.name;
    }
}

// Once closing, typing, Enter and Escape change neither the line nor the screen.
TEST_F(Terminal, KeysDoNothingWhileClosing) {
    obj_terminal* t = open(5);
    enter("exit");
    type("help");
    frame({kEnter});
    frame({kEscape});
    EXPECT_EQ(t->commandLine, "");
    EXPECT_EQ(t->screenText, kBanner + "#exit#" + kFlashing);
}

// 61 frames pass the closing countdown; the rebuilt room keeps the switch, its text and the found
// mark, since they live in the world.
TEST_F(Terminal, SwitchSetBeforeExitHoldsInTheRebuiltRoom) {
    open(2);
    enter("set ferry t");
    enter("exit");
    frames(61);
    ASSERT_EQ(screen(), nullptr);
    EXPECT_EQ(room()->roomIndex, 2);
    EXPECT_EQ(world.switches.ferry(), 1);
    EXPECT_EQ(world.switchText[3], "TRUE");
    EXPECT_EQ(world.talking, 0);
    EXPECT_EQ(GameControl.entryKind, 9);
    EXPECT_EQ(world.numbers["TPPL"], 383);
}

// A screen of 45 '#' breaks is kept; 46 or more start over with a notice and the banner, and the
// half-typed line survives.
TEST_F(Terminal, FullBufferStartsOverAndClearDoesNotNotify) {
    const std::string full = "`` command buffer full ``##" + kBanner;
    struct {
        int breaks;
        bool reset;
    } cases[] = {{45, false}, {46, true}, {80, true}};
    for (const auto& c : cases) {
        obj_terminal* t = open(5);
        type("abc");
        t->screenText = std::string(static_cast<std::size_t>(c.breaks), '#');
        // The check happens on any frame, with no key.
        frame();
        EXPECT_EQ(t->screenText, c.reset ? full : std::string(static_cast<std::size_t>(c.breaks), '#'))
            << c.breaks;
        EXPECT_EQ(t->commandLine, "abc") << c.breaks;
    }
    // Many answers fill the screen; the reset keeps the terminal working.
    obj_terminal* t = open(5);
    // Six answers to "help" pass the 46-break limit, so the next frame starts over.
    for (int i = 0; i < 6; ++i)
        enter("help");
    frame();
    EXPECT_EQ(t->screenText.substr(0, full.size()), full);
    EXPECT_LE(std::count(t->screenText.begin(), t->screenText.end(), '#'), 45);
    // clear gives back the bare banner with no full-buffer notice.
    enter("clear");
    EXPECT_EQ(t->screenText, kBanner);
    EXPECT_EQ(std::count(t->screenText.begin(), t->screenText.end(), '#'), 5);
}

// Each frame reveals half a character and plays a blip whose pitch is a whole number within a
// tenth of the base.
TEST_F(Terminal, TypewriterRevealsHalfACharacterPerFrameWithBlips) {
    obj_terminal* t = open(5);
    enter("help");
    // The echo shows at once; the Enter frame's draw already revealed half a character.
    float start = t->scrollpos;
    // 53 banner characters plus the six of "#help#" plus half: 59.5, and 69.5 after 20 more
    // frames.
    EXPECT_EQ(start, static_cast<float>(kBanner.size() + 6) + 0.5f);
    float base = loadedAssets.typingBlipBase;
    for (int i = 1; i <= 20; ++i) {
        bank().stopEverySound();
        frame();
        EXPECT_EQ(t->scrollpos, start + 0.5f * i);
        EXPECT_EQ(t->ready, 0);
        EXPECT_LE(std::fabs(t->blipPitch), base * 0.1f);
        EXPECT_EQ(t->blipPitch, std::floor(t->blipPitch));
    }
    // Far more frames than the answer needs, so the reveal reaches the end and the terminal is
    // ready.
    frames(200);
    EXPECT_EQ(t->ready, 1);
    EXPECT_EQ(t->scrollpos, static_cast<float>(t->screenText.size()));
}

// The glyph read after each frame differs from the one five frames earlier, so it flips between
// '>' and ' ' every five frames.
TEST_F(Terminal, CursorBlinksEveryFiveFramesWhileReady) {
    obj_terminal* t = open(5);
    frame({'A'});
    std::string glyphs;
    for (int i = 0; i < 12; ++i) {
        frame();
        glyphs += t->cursorGlyph;
    }
    EXPECT_NE(glyphs.find('>'), std::string::npos);
    EXPECT_NE(glyphs.find(' '), std::string::npos);
    for (std::size_t i = 5; i < glyphs.size(); ++i)
        EXPECT_NE(glyphs[i], glyphs[i - 5]) << glyphs;
}

TEST_F(Terminal, GlitchLoopDrivesOverrideAndForcedClose) {
    // Looping needs a real device; on the null device soundLooping never reports a loop.
    if (!bank().hasDevice()) GTEST_SKIP() << "no audio device: sounds never loop";
    obj_terminal* t = open(5);
    // A terminal echoing the cooldown starts the glitch loop and stays in override mode.
    world.terminalCooldown = 30;
    t->glitchTimer = 10;
    frame();
    EXPECT_EQ(bank().soundLooping(sound("uhhehh")), 1.0);
    EXPECT_EQ(t->glitchCount, 3);
    world.terminalCooldown = 0;
    // Each glitch character lengthens the screen; the 15th forces a close with 30 frames.
    t->glitchCount = 14;
    t->glitchTimer = 0;
    std::size_t length = t->screenText.size();
    frame();
    EXPECT_EQ(t->glitchCount, 15);
    EXPECT_EQ(t->closing, 1);
    EXPECT_EQ(t->closeTimer, 29);
    // Seven characters in all: the glitch character and six more, none of them an "#```OK" line.
    EXPECT_EQ(t->screenText.size(), length + 1 + 6);
    EXPECT_EQ(world.terminalCooldown, 30);
    EXPECT_EQ(t->screenText.find("#```OK"), std::string::npos);
    // 29 more frames keep the terminal; the 30th removes it.
    frames(29);
    EXPECT_NE(screen(), nullptr);
    frame();
    EXPECT_EQ(screen(), nullptr);
}

// With glitchCount at 2, Escape prints an "#```OK" line plus six more characters and sets the
// cooldown to 30.
TEST_F(Terminal, OverrideClosingPrintsOkLinesAndKeepsTheCooldown) {
    obj_terminal* t = open(5);
    t->glitchCount = 2;
    frame({kEscape});
    EXPECT_EQ(world.terminalCooldown, 30);
    std::size_t at = t->screenText.rfind("#```OK");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(t->screenText.size(), at + 6 + 6);
    // The reveal restarts at that line, so the answer types out.
    EXPECT_EQ(t->scrollpos, static_cast<float>(at) + 0.5f); // then the draw's first half character
}

// In world phase 9 a computer removes itself unless talking is set.
TEST_F(Terminal, ComputerInTheDissolvedWorldLeaves) {
    struct {
        uint8_t talking;
        bool stays;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        enterRoom(5);
        world.worldPhase() = 9;
        world.talking = c.talking;
        room()->addEntity(150, 200, createObject(obj_computer::kTypeId));
        frame();
        EXPECT_EQ(room()->has(obj_computer::kTypeId), c.stays) << int(c.talking);
    }
}

// A running cooldown keeps the "eee" loop playing and opens no terminal.
TEST_F(Terminal, ComputerKeepsTheCooldownLoopRunning) {
    if (!bank().hasDevice()) GTEST_SKIP() << "no audio device: sounds never loop";
    enterRoom(5);
    room()->addEntity(150, 200, createObject(obj_computer::kTypeId));
    world.terminalCooldown = 10;
    frame();
    EXPECT_EQ(bank().soundLooping(sound("eee")), 1.0);
    EXPECT_EQ(room()->has(obj_terminal::kTypeId), false);
}

TEST_F(Terminal, DeadTerminalRefusesEveryCommandAndEndsTheProgram) {
    // The dead terminal refuses every line, Escape prints a not-found message, and 60 frames later
    // the program exits with code 0.
    enterRoom(78);
    room()->addEntity(160, 240, createObject(obj_DEADTERMINAL::kTypeId));
    frames(6);
    auto* t = dynamic_cast<obj_DEADTERMINAL*>(screen());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, -10);
    const std::string refusal =
        "#`ERR` REDAV DETECTS#``TERMINAL WORLDS DISSOLUTION``#REPAIR INI AND TRY AGAIN#";
    for (const std::string line : {"help", "exit", ""}) {
        bank().stopEverySound();
        enter(line);
        EXPECT_EQ(answerTo(line), refusal) << line;
        EXPECT_TRUE(playing("uhuh")) << line;
        EXPECT_EQ(t->commandLine, "");
        EXPECT_EQ(t->closing, 0);
        t->screenText = kBanner;
    }
    // Stays -1 unless the exit handler is reached.
    int exitCode = -1;
    // Throwing unwinds out of the frame that exits, so the test survives; TearDown clears the
    // handler.
    Quenda::setExitHandler([](int code) { throw ExitCalled{code}; });
    frame({kEscape});
    EXPECT_EQ(t->screenText, kBanner + "#ERR```#SHARECART NOT FOUND!!");
    EXPECT_EQ(t->closing, 1);
    try {
        frames(59);
        EXPECT_EQ(screen(), t);
        frame();
    } catch (const ExitCalled& e) {
        exitCode = e.code;
    }
    EXPECT_EQ(exitCode, 0);
}

// findTerminalCommand matches only a whole lower-case line: "set bomb" lacks its value and "HELP"
// is upper case.
TEST(TerminalTable, FindsWholeLinesOnly) {
    EXPECT_NE(findTerminalCommand("set bomb t"), nullptr);
    EXPECT_EQ(findTerminalCommand("set bomb"), nullptr);
    EXPECT_EQ(findTerminalCommand("HELP"), nullptr);
    // Every ordinary terminal has its travel command, reaching its own site.
    for (std::size_t i = 0; i < terminalSites.size(); ++i) {
        std::string line = "travel ";
        // Lower-cases the upper-case site name, so "PIZZAPLACE" becomes "travel pizzaplace".
        for (char c : terminalSites[i].name)
            line += static_cast<char>(c - 'A' + 'a');
        const TerminalCommand* c = findTerminalCommand(line);
        ASSERT_NE(c, nullptr) << line;
        // The command's a field holds the site's index in terminalSites.
        EXPECT_EQ(c->a, static_cast<int32_t>(i)) << line;
        EXPECT_EQ(terminalSiteInRoom(terminalSites[i].room), &terminalSites[i]);
    }
}
