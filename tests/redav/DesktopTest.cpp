// The desktop: icon list and paging, launching by label, the game icon, the first five frames,
// switches restored when an application ends, and the built-in jukebox and travel map.
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/SoundBank.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "redav/BuiltinApps.h"
#include "redav/REDAVDesktop.h"
#include "redav/REDAVLoading.h"
#include "tests/QuendaFramework/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A program with real input methods and a GL window, made current for the desktop's hit tests.
class DeskProgram : public Quenda::Program {
  public:
    // The window is opened before the input manager is built and the keyboard initialised; the
    // destructor sets the current program back to null so nothing is left pointing at this
    // destroyed one.
    DeskProgram() {
        window = testing_support::openGLWindow();
        inputs = std::make_unique<Quenda::InputManager>(this);
        inputs->keyboard->initialize();
        Quenda::Program::setCurrent(this);
    }
    ~DeskProgram() override { Quenda::Program::setCurrent(nullptr); }
    void update() override {}
    void draw() override {}
    std::unique_ptr<sf::Window> window;
};

// A working folder with REDAV/ holding the given files; the desktop is fresh and past its
// first five frames unless told otherwise.
class DesktopFixture : public ::testing::Test {
  protected:
    // The working folder changes before resetDesktop and worldReset, so both read files relative
    // to an empty per-process folder; GameControl is then set back to its defaults as well.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("redav-desk-" + std::to_string(getpid()));
        fs::create_directories(dir);
        old = fs::current_path();
        fs::current_path(dir);
        resetDesktop();
        roomNames.fill();
        worldReset();
        GameControl = GameControlBlock{};
    }
    // resetDesktop runs while still inside the folder, and the working folder is restored before
    // remove_all deletes it.
    void TearDown() override {
        resetDesktop();
        fs::current_path(old);
        fs::remove_all(dir);
    }
    // Each named file gets a one-line script defining run(), enough to be listed and launched.
    void files(std::initializer_list<const char*> names) {
        fs::create_directories(dir / "REDAV");
        for (const char* n : names)
            std::ofstream(dir / "REDAV" / n) << "function run() end\n";
    }
    // Five frames by default move past the start-up frames in which buttons do not react; the
    // console output of init and those frames is returned for the listing tests.
    std::string startDesktop(int frames = 5) {
        testing::internal::CaptureStdout();
        desktop().init();
        for (int i = 0; i < frames; ++i)
            frame();
        return testing::internal::GetCapturedStdout();
    }
    // Edges are cleared after every draw, so a press counts for exactly one frame.
    void frame() {
        desktop().draw();
        program.inputs->mouse->clearEdges();
        program.inputs->keyboard->clearEdges();
    }
    // A press at pixel (x, y), seen by the next desktop frame.
    void click(int x, int y) {
        program.inputs->mouse->x = x;
        program.inputs->mouse->y = y;
        program.inputs->mouse->pressed[0] = 1;
        frame();
    }
    // The middle of the button at cell (cx, cy).
    void clickCell(int cx, int cy) { click(cx * 10 + 25, cy * 10 + 55); }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& e : desktop().entries)
            out.push_back(e.label);
        return out;
    }

    DeskProgram program;
    fs::path dir, old;
};

} // namespace

TEST_F(DesktopFixture, ListsParametersFirstThenSortedFilesAndBuiltins) {
    // notes.txt lacks the extension and FOLDER.REDAV is a folder, so neither is listed; art.redav
    // and Clock.redav show the extension is matched without regard to case.
    files({"ZED.REDAV", "art.redav", "notes.txt", "Clock.redav"});
    fs::create_directories(dir / "REDAV" / "FOLDER.REDAV");
    const std::string out = startDesktop();
    // PARAMETERS comes first, then files and built-ins merged in case-blind order, the file
    // art.redav ahead of the built-in ART.REDAV.
    EXPECT_EQ(labels(), (std::vector<std::string>{"PARAMETERS", "art.redav", "ART.REDAV", "Clock.redav",
                                                  "JUKEBOX.REDAV", "TRAVEL.REDAV", "ZED.REDAV"}));
    EXPECT_NE(out.find("Howdy howdy howdy.\nrefresh\n"), std::string::npos);
    EXPECT_NE(out.find("SUBSTR = Clock.redav | P = REDAV/Clock.redav\n"), std::string::npos);
    EXPECT_NE(out.find("nope.\n"), std::string::npos);
}

TEST_F(DesktopFixture, MissingFolderGivesTheFixedEntries) {
    // Without REDAV/ the search fails with a console message, and only PARAMETERS and the three
    // built-ins remain.
    const std::string out = startDesktop();
    EXPECT_NE(out.find("Incorrect handle: REDAV/*.redav\n"), std::string::npos);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"PARAMETERS", "ART.REDAV", "JUKEBOX.REDAV", "TRAVEL.REDAV"}));
}

TEST_F(DesktopFixture, SixEntriesAreOnePageSevenArePagedByFive) {
    files({"A.REDAV", "B.REDAV"});
    startDesktop();
    ASSERT_EQ(desktop().entries.size(), 6u);
    // With six entries the right arrow's cell holds nothing, so the page stays 0.
    clickCell(25, 37); // no arrow with six entries: the sixth icon's row ends above it
    EXPECT_EQ(desktop().page, 0);
    // Sorted, the sixth entry is TRAVEL.REDAV, so its icon starts the travel app.
    clickCell(2, 37); // the sixth icon (row 37) launches
    EXPECT_TRUE(dynamic_cast<SCMOSAPP_TRAVEL*>(desktop().runningApp.get()));

    resetDesktop();
    files({"C.REDAV"});
    startDesktop();
    // C.REDAV makes seven entries: page 0 shows five, and page 1 holds the remaining JUKEBOX.REDAV
    // and TRAVEL.REDAV.
    ASSERT_EQ(desktop().entries.size(), 7u);
    clickCell(2, 37); // left arrow is absent on page 0
    EXPECT_EQ(desktop().page, 0);
    EXPECT_FALSE(desktop().runningApp);
    clickCell(25, 37);
    EXPECT_EQ(desktop().page, 1);
    clickCell(25, 37); // no further page
    EXPECT_EQ(desktop().page, 1);
    clickCell(2, 9); // page 1's second row is entry 6
    EXPECT_TRUE(dynamic_cast<SCMOSAPP_TRAVEL*>(desktop().runningApp.get()));
}

TEST_F(DesktopFixture, NoButtonReactsInTheFirstFiveFrames) {
    // No frames run here: each click is itself one frame, so the four clicks are the first four
    // frames and the fifth click is the first to launch.
    startDesktop(0);
    for (int i = 0; i < 4; ++i)
        clickCell(2, 9);
    EXPECT_FALSE(desktop().runningApp);
    clickCell(2, 9);
    EXPECT_TRUE(desktop().runningApp);
}

TEST_F(DesktopFixture, LaunchGoesByExactLabel) {
    files({"art.redav"});
    startDesktop();
    // The upper-case label names the built-in art app; the lower-case file of the same name
    // launches as a script app at its own path.
    desktop().launch(IconEntry{"ART.REDAV", "REDAV/ART.REDAV"});
    ASSERT_TRUE(desktop().runningApp);
    EXPECT_TRUE(dynamic_cast<SCMOSAPP_ART*>(desktop().runningApp.get()));
    desktop().runningApp.reset();
    desktop().launch(IconEntry{"art.redav", "REDAV/art.redav"});
    ASSERT_TRUE(desktop().runningApp);
    EXPECT_EQ(desktop().runningApp->native, 0);
    EXPECT_EQ(desktop().runningApp->path, "REDAV/art.redav");
}

TEST_F(DesktopFixture, GameIconEntersRoomTwoFirstThenTheSavedRoom) {
    startDesktop();
    // The game icon opens no app and returns false; the first launch asks for room 2 and shows the
    // world under the title VELMOS.
    EXPECT_FALSE(desktop().launch(IconEntry{"VELMOS.REDAV", "REDAV/VELMOS.REDAV"}));
    EXPECT_EQ(GameControl.requestedRoom, 2);
    EXPECT_TRUE(desktop().worldShown);
    EXPECT_EQ(desktop().title, "VELMOS");
    EXPECT_FALSE(desktop().runningApp);

    // Once a room is current, a second launch enters the saved room with entry kind 9 and clears
    // talking.
    desktop().savedRoom = 20;
    programState.currentRoomIndex = 2;
    world.talking = 1;
    desktop().launch(IconEntry{"VELMOS.REDAV", "REDAV/VELMOS.REDAV"});
    EXPECT_EQ(GameControl.requestedRoom, 20);
    EXPECT_EQ(GameControl.entryKind, 9);
    EXPECT_EQ(world.talking, 0);

    resetDesktop();
    startDesktop();
    // On a fresh desktop with the world phase at 9, the first launch asks for room 78 instead of
    // 2.
    world.worldPhase() = 9;
    desktop().launch(IconEntry{"VELMOS.REDAV", "REDAV/VELMOS.REDAV"});
    EXPECT_EQ(GameControl.requestedRoom, 78);
    // SetUp does not reset programState, so the room index is put back for the tests after this
    // one.
    programState.currentRoomIndex = -1;
}

TEST_F(DesktopFixture, EndingAnAppRestoresSwitchesFromTheirTextAndTheTitle) {
    startDesktop();
    desktop().launch(IconEntry{"ART.REDAV", "REDAV/ART.REDAV"});
    // The switch is turned off, then its text says TRUE: ending the app reads switches from their
    // text, so ferry comes back on and waterfalls goes off.
    setWorldSwitch(3, false);
    world.switchText[3] = "TRUE";  // a script wrote SWITCH3
    world.switchText[1] = "maybe"; // anything but "TRUE" is off
    frame();
    EXPECT_EQ(desktop().title, "REDAV III.I");
    // quitRequested is acted on in the next frame, which ends the app and restores the switches.
    desktop().runningApp->quitRequested = 1;
    frame();
    EXPECT_FALSE(desktop().runningApp);
    EXPECT_EQ(world.switches.ferry(), 1);
    EXPECT_EQ(world.switches.waterfalls(), 0);
}

TEST_F(DesktopFixture, TitleBarPressAsksToForceQuitAndTheAnswerDecides) {
    startDesktop();
    desktop().launch(IconEntry{"ART.REDAV", "REDAV/ART.REDAV"});
    // (150, 10) lies in the title bar; the press opens the force-quit box and blocks other input.
    click(150, 10);
    EXPECT_EQ(desktop().dialog, 1);
    EXPECT_EQ(desktop().inputBlocked, 1);
    click(220, 265); // "NO": the box closes, the app runs on
    EXPECT_EQ(desktop().dialog, 0);
    EXPECT_TRUE(desktop().runningApp);
    click(150, 10);
    click(100, 265); // "YES"
    EXPECT_FALSE(desktop().runningApp);
    EXPECT_EQ(desktop().dialog, 0);
}

TEST_F(DesktopFixture, EscapeAsksToForceQuitAFullScreenApp) {
    startDesktop();
    desktop().launch(IconEntry{"TRAVEL.REDAV", "REDAV/TRAVEL.REDAV"});
    // After six frames the full-screen app's title bar sits at offset -30, off the top, so the
    // press below hits nothing.
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(desktop().titleBarOffset, -30);
    click(150, 10); // no title bar to press
    EXPECT_EQ(desktop().dialog, 0);
    // Key 27 is Escape; it opens the same box a title-bar press would.
    program.inputs->keyboard->pressed[27] = 1;
    frame();
    EXPECT_EQ(desktop().dialog, 1);
}

TEST_F(DesktopFixture, ErrorBoxAnswerEndsTheApp) {
    startDesktop();
    desktop().launch(IconEntry{"ART.REDAV", "REDAV/ART.REDAV"});
    // showError fills the eight message lines and opens box 2.
    desktop().showError({"ERROR ATTEMPTING TO", "CALL FUNCTION NAMED:", "", "run", "", "", "", ""});
    EXPECT_EQ(desktop().dialog, 2);
    desktop().showError({"SECOND", "", "", "", "", "", "", ""}); // not reported over the first
    EXPECT_EQ(desktop().messageLines[0], "ERROR ATTEMPTING TO");
    // Key 13, Enter, answers the box: the result is printed and the app ends.
    program.inputs->keyboard->pressed[13] = 1;
    testing::internal::CaptureStdout();
    frame();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("RES = 1\n"), std::string::npos);
    EXPECT_FALSE(desktop().runningApp);
    EXPECT_EQ(desktop().dialog, 0);
}

// ---- built-in applications --------------------------------------------------------------------

TEST(BigDigits, RowsUseTheDigitsOwnCharacter) {
    // Each row is 10 characters wide, drawn with the digit's own character and spaces.
    const auto three = bigDigitRows(3);
    EXPECT_EQ(three[0], "          ");
    EXPECT_EQ(three[1], "  33333   ");
    EXPECT_EQ(three[5], "    3333  ");
    EXPECT_EQ(bigDigitRows(0)[3], "  0  0 0  ");
}

TEST_F(DesktopFixture, JukeboxWrapsAndKeepsFrequencyLimits) {
    auto& bank = Quenda::soundBank();
    const fs::path sounds = fs::path(GAME_DIR) / "SOUNDS";
    // Every sound slot up to kAppSoundCount is filled with one short file, so the jukebox can
    // select any index.
    while (bank.soundCount() < kAppSoundCount)
        bank.loadSound((sounds / "tak.ogg").string());
    startDesktop();
    desktop().launch(IconEntry{"JUKEBOX.REDAV", "REDAV/JUKEBOX.REDAV"});
    auto* jukebox = dynamic_cast<SCMOSAPP_JUKEBOX*>(desktop().runningApp.get());
    ASSERT_TRUE(jukebox);
    const struct {
        int cx, cy, expected;
    } steps[] = {{2, 24, 72}, {17, 24, 0}, {2, 31, 63}, {17, 31, 0}, {17, 31, 10}, {2, 31, 0}, {17, 24, 1}};
    for (const auto& s : steps) {
        clickCell(s.cx, s.cy - 2);
        EXPECT_EQ(jukebox->selectedSound, s.expected) << s.cx << "," << s.cy;
    }
    // Sound 1's pitch after the app has opened, which quitting must bring back.
    const double before = bank.soundFrequency(1);
    bank.setSoundFrequency(1, 1.0);
    // '-' at 1.0 cannot go lower, '+' from 999000 stops at 1000000, and RESET sets 44100.
    clickCell(2, 36); // "-"
    EXPECT_NEAR(bank.soundFrequency(1), 1.0, 1e-3);
    bank.setSoundFrequency(1, 999000.0);
    clickCell(25, 36); // "+"
    EXPECT_NEAR(bank.soundFrequency(1), 1000000.0, 1.0);
    clickCell(9, 36); // RESET
    EXPECT_NEAR(bank.soundFrequency(1), 44100.0, 1e-2);
    // A changed pitch just before quitting shows the restore uses the value saved at opening, not
    // the current one.
    bank.setSoundFrequency(1, 22050.0);
    desktop().runningApp->quitRequested = 1;
    frame();
    EXPECT_NEAR(bank.soundFrequency(1), before, 1e-2); // the pitch at opening comes back
}

TEST_F(DesktopFixture, TravelMapDrawsTheRoomsCodesAndSkipsWhatLiesOutside) {
    fs::create_directories(dir / "ROOMS");
    std::ofstream out(dir / "ROOMS" / "slimecave.velmosroom", std::ios::binary);
    // Each value is written as a 16-bit word, low byte first.
    auto word = [&](int w) {
        out.put(static_cast<char>(w & 0xFF));
        out.put(static_cast<char>((w >> 8) & 0xFF));
    };
    for (int w : {55, 15,     25, 46, -5,     30, 47, 319,    479, 0x1250, 3,
                  4,  0x123A, 40, 0,  0x1235, 0,  0,  0x1240, 1,   1,      0xFFFF})
        word(w);
    out.close();
    // open() reads the room file from ROOMS/ in the working folder and builds mapRows from it.
    SCMOSAPP_TRAVEL travel;
    testing::internal::CaptureStdout();
    travel.open();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(static_cast<unsigned char>(travel.mapRows[2][1]), 0x01);
    EXPECT_EQ(travel.mapRows[3][0], ' '); // the object at x = -5 is left out
    EXPECT_EQ(static_cast<unsigned char>(travel.mapRows[47][31]), 0xAF);
    EXPECT_EQ(static_cast<unsigned char>(travel.mapRows[4][3]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(travel.mapRows[3][3]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(travel.mapRows[0][0]), 0x08);
    EXPECT_EQ(travel.mapRows[1][1], ' '); // a code without a map character
    // Every row is 32 characters wide, with spaces where nothing is drawn.
    for (const auto& row : travel.mapRows)
        EXPECT_EQ(row.size(), 32u);
}
