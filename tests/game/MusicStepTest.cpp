// The world music step's table (which pieces run in which room, at which volume, and the science
// crossfade) and the world step's Escape prompt, on the real sound bank (OpenAL's null device).
#include "QuendaFramework/Exit.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Buttons.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/WorldStep.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"
#include "redav/REDAVLoading.h"
#include "tests/game/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each piece is listed with its x-prefixed twin, apart from no_disguise, and music() looks only at
// these names.
const char* const kMusic[] = {"strange_climes", "xstrange_climes", "no_disguise",    "science_hymn",
                              "xscience_hymn",  "harmony_zone",    "xharmony_zone",  "roroomsoms",
                              "xroroomsoms",    "word_birds",      "xword_birds",    "pill_pops",
                              "xpill_pops",     "parents",         "xparents",       "song_of_redav",
                              "xsong_of_redav", "ssspace_burial",  "xssspace_burial"};

// The exit handler throws this so that a quit hands control back to the test instead of ending the
// process.
struct ExitCalled {
    int code;
};

class WorldSound : public WorldFixture {
  protected:
    static void SetUpTestSuite() {
        // The sound table is loaded once for the whole suite and reused by every test.
        openBank([] { loadSoundTable(nullptr); });
    }

    void SetUp() override {
        // Skipping happens before the world fixture is set up, so a machine with no device sets up
        // nothing.
        if (!bank().hasDevice()) GTEST_SKIP() << "no audio device: nothing plays";
        WorldFixture::SetUp();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        // Clearing the handler stops the throwing handler from the Escape test reaching later
        // tests.
        Quenda::setExitHandler(nullptr);
    }
    // Volumes travel through the bank as float gains; read them back to the nearest unit.
    static int volume(const std::string& name) {
        // Rounding to nearest lets a gain read back as 9499.6 count as 9500.
        return static_cast<int>(std::lround(bank().soundVolume(soundId(name))));
    }
    // Makes room `index` current (no file) and runs one music step there.
    void musicIn(int index) {
        enter(index);
        worldMusicStep();
    }
    // The playing music entries and their volumes.
    static std::map<std::string, int> music() {
        std::map<std::string, int> out;
        for (const char* m : kMusic)
            if (playing(m)) out[m] = volume(m);
        return out;
    }
    void pressEscape() {
        // Setting down with wasDown clear makes a fresh press edge for one step. Setting wasDown
        // afterwards makes any further step see the key as held, not newly pressed.
        buttons.slots[btnEscape].down = 1;
        buttons.slots[btnEscape].wasDown = 0;
        worldStep();
        buttons.slots[btnEscape].wasDown = 1;
    }
};

} // namespace

TEST_F(WorldSound, EachRoomStartsItsPiecesFromSilence) {
    using M = std::map<std::string, int>;
    const struct {
        int room;
        bool waterfalls;
        M expected;
    } cases[] = {
        {2, true, {}},
        {3, true, {{"xstrange_climes", 0}}},
        {5, true, {{"strange_climes", 9500}}},
        {18, true, {{"no_disguise", 9500}}},
        {20, true, {{"harmony_zone", 0}, {"xharmony_zone", 0}, {"science_hymn", 0}, {"xscience_hymn", 0}}},
        {20, false, {{"science_hymn", 0}, {"xscience_hymn", 0}}},
        {21, true, {{"harmony_zone", 9500}, {"xharmony_zone", 0}}},
        {26, true, {{"pill_pops", 9500}, {"xpill_pops", 0}}},
        {27, true, {{"pill_pops", 0}, {"xpill_pops", 9500}}},
        {29, true, {{"ssspace_burial", 9500}, {"xssspace_burial", 0}}},
        {33, true, {{"word_birds", 9500}, {"xword_birds", 0}}},
        {35, true, {{"song_of_redav", 9500}, {"xsong_of_redav", 0}}},
        {36, true, {{"science_hymn", 9500}, {"xscience_hymn", 0}}},
        {40, true, {{"science_hymn", 0}, {"xscience_hymn", 0}, {"parents", 0}, {"xparents", 0}}},
        {42, true, {{"parents", 9500}, {"xparents", 0}}},
        {43, true, {{"roroomsoms", 0}, {"xroroomsoms", 0}}},
        {44, true, {{"roroomsoms", 0}, {"xroroomsoms", 9500}}},
        {45, true, {{"roroomsoms", 9500}, {"xroroomsoms", 0}}},
        {60, true, {}},
    };
    for (const auto& c : cases) {
        // Stopping everything first makes each room start from silence and not from the previous
        // case's music.
        bank().stopEverySound();
        // Room 20 is the one where this switch matters: with waterfalls off, the harmony_zone pair
        // drops out.
        world.switches.waterfalls() = c.waterfalls;
        musicIn(c.room);
        EXPECT_EQ(music(), c.expected) << "room " << c.room;
    }
}

TEST_F(WorldSound, WalkingOnStopsWhatTheNextRoomDoesNotName) {
    musicIn(26);
    // Going from 26 to 24 keeps both pill_pops entries running, with the main one silenced.
    musicIn(24); // pill_pops runs on silent; the twin keeps its volume
    EXPECT_EQ(music(), (std::map<std::string, int>{{"pill_pops", 0}, {"xpill_pops", 0}}));
    // Entering 24 again leaves the twin at 4000, so the step doesn't reset a piece that is already
    // running at a volume of its own.
    bank().setSoundVolume(soundId("xpill_pops"), 4000); // a nearby door raised it
    musicIn(24);
    EXPECT_EQ(volume("xpill_pops"), 4000);
    // Room 2 names no piece, so everything still playing is stopped.
    musicIn(2);
    EXPECT_EQ(music(), (std::map<std::string, int>{}));
}

TEST_F(WorldSound, ScienceCrossfadesIntoTheTwinIn28And32) {
    musicIn(30);
    ASSERT_EQ(volume("science_hymn"), 9500);
    musicIn(32); // starts the twin at 0
    int lastV = volume("science_hymn"), lastW = volume("xscience_hymn");
    // Each step moves 100 from the main piece to the twin, so after 40 steps the two are near 5500
    // and 4000.
    for (int i = 0; i < 40; ++i) {
        worldMusicStep();
        const int v = volume("science_hymn"), w = volume("xscience_hymn");
        EXPECT_NEAR(v, lastV - 100, 1) << i; // the step truncates what the bank gives back
        EXPECT_NEAR(w, lastW + 100, 1) << i;
        lastV = v;
        lastW = w;
    }
    EXPECT_TRUE(playing("science_hymn"));
    EXPECT_TRUE(playing("xscience_hymn"));
}

TEST_F(WorldSound, GlitchSilencesEveryPieceButKeepsItRunning) {
    musicIn(5);
    // Glitch mode drops the volume to 0, but strange_climes goes on playing.
    world.glitchMode = 1;
    worldMusicStep();
    EXPECT_EQ(music(), (std::map<std::string, int>{{"strange_climes", 0}}));
}

TEST_F(WorldSound, EscapeAsksThenQuitsWithZeroAndLeftResumes) {
    room = std::make_unique<scVelmosRoom>();
    currentRoomScene = room.get();
    programState.currentRoomIndex = programState.roomMode = 2;
    // One entity is enough to show the room being frozen behind the prompt and brought back.
    room->addEntity(10, 10, std::make_unique<Entity>());
    bank().loopSound(soundId("eee"));
    bank().loopSound(soundId("bsh"));

    pressEscape();
    EXPECT_EQ(world.quitPrompt, 1);
    EXPECT_FALSE(playing("eee"));
    EXPECT_FALSE(playing("bsh"));
    EXPECT_TRUE(room->entities.empty()); // frozen behind the prompt

    // A fresh left press closes the prompt and brings the entity back.
    buttons.slots[btnLeft].down = 1; // left resumes
    buttons.slots[btnLeft].wasDown = 0;
    worldStep();
    buttons.slots[btnLeft].down = 0;
    EXPECT_EQ(world.quitPrompt, 0);
    EXPECT_EQ(room->entities.size(), 1u);

    // The first press opens the prompt again. The second press, with the throwing handler in
    // place, quits with code 0.
    pressEscape();
    int code = -1;
    Quenda::setExitHandler([](int c) { throw ExitCalled{c}; });
    try {
        pressEscape();
    } catch (const ExitCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
}

TEST_F(WorldSound, EscapeIsIgnoredWhileATerminalIsOpenOrCoolingDown) {
    room = std::make_unique<scVelmosRoom>();
    currentRoomScene = room.get();
    programState.roomMode = 1;
    world.terminalCooldown = 30; // the step lowers it to 29 first: still too high
    pressEscape();
    EXPECT_EQ(world.quitPrompt, 0);

    world.terminalCooldown = 0;
    auto terminal = std::make_unique<Entity>();
    // A terminal in the room blocks Escape even once the cooldown is at 0.
    terminal->typeId = 56; // obj_terminal
    room->addEntity(160, 240, std::move(terminal));
    pressEscape();
    EXPECT_EQ(world.quitPrompt, 0);
}
