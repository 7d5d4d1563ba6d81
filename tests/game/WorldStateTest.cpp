// World files: switch strings from the sharecart, defaults when files or keys are missing, the
// story numbers' acceptance rules.
#include "game/Random.h"
#include "game/WorldState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
// A game folder inside a temporary folder, with dat/ beside it; the test runs inside it.
struct GameFolder {
    // root is a per-process folder under the system temp directory; worldReset reads readme.ini
    // from game/, the working folder, and o_o.ini from root/dat beside it.
    std::filesystem::path root, game, old;
    GameFolder() {
        root = std::filesystem::temp_directory_path() / ("redav-world-" + std::to_string(getpid()));
        game = root / "game";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(root / "dat");
        old = std::filesystem::current_path();
        std::filesystem::current_path(game);
    }
    // The working folder is moved out before remove_all deletes the tree it sits in.
    ~GameFolder() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(root);
    }
    // Binary mode keeps the "\r\n" line ends byte for byte.
    void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
};

// worldReset prints to the console; capturing and dropping it keeps the test output short.
void quietReset() {
    testing::internal::CaptureStdout();
    worldReset();
    testing::internal::GetCapturedStdout();
}
} // namespace

TEST(WorldState, MissingFilesKeepStartValues) {
    GameFolder folder;
    // randomState is set so any random replacement below is the same on every run.
    randomState = 99;
    quietReset();
    // Without o_o.ini each switch keeps its start value, and only index 1 starts on.
    const uint8_t expected[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(world.switches.values[i], expected[i]) << WorldSwitches::kNames[i];
    EXPECT_EQ(world.carriedX, 63300);
    EXPECT_EQ(world.playerName, "BLANK");
    EXPECT_EQ(GameControl.requestedRoom, -1);
    EXPECT_EQ(GameControl.countdown, -1);
    EXPECT_EQ(world.currentTool, "HOOKSHOT");
    // Every number is checked from 0, which meets every limit except the four exact keys.
    EXPECT_EQ(world.numbers["ZZZ"], 0);
    EXPECT_GE(world.numbers["DROQ"], 5);
    EXPECT_LE(world.numbers["DROQ"], 1000);
}

TEST(WorldState, SharecartSwitchStrings) {
    GameFolder folder;
    // Keys map by index (0 to bombs, 1 to waterfalls, 3 to ferry, 6 to doors); spaces around '='
    // still read, and the console echoes the key upper-cased.
    folder.write(folder.root / "dat" / "o_o.ini",
                 "[Main]\r\nSwitch0=TRUE\r\nSwitch1=FALSE\r\nSwitch3=maybe\r\nSwitch6 = TRUE\r\nMapX=12\r\n"
                 "MapY=34\r\nPlayerName=ZED\r\nMisc2=7\r\n");
    testing::internal::CaptureStdout();
    worldReset();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(world.switches.bombs(), 1);
    EXPECT_EQ(world.switches.waterfalls(), 0);
    // maybe is neither TRUE nor FALSE, so ferry keeps its start value 0.
    EXPECT_EQ(world.switches.ferry(), 0);
    EXPECT_EQ(world.switches.doors(), 1);
    EXPECT_NE(out.find("doors\tSWITCH6 = TRUE\n"), std::string::npos);
    EXPECT_EQ(world.carriedX, 12);
    EXPECT_EQ(world.carriedY, 34);
    EXPECT_EQ(world.playerName, "ZED");
    EXPECT_EQ(world.misc[2], 7);

    // With only Switch1 in the file, sometimes leaves waterfalls at its start value 1, the same
    // rule as maybe above.
    folder.write(folder.root / "dat" / "o_o.ini", "[Main]\r\nSwitch1=sometimes\r\n");
    quietReset();
    EXPECT_EQ(world.switches.waterfalls(), 1);
}

TEST(WorldState, NumberRules) {
    GameFolder folder;
    // readme.ini sits in the game folder itself, not in dat/.
    folder.write(folder.game / "readme.ini",
                 "[numbers]\r\nDROQ=1\r\nSMES=3\r\nZZZ=9\r\nAHOH=10\r\nBUHH=733\r\nTSCH2=20\r\nRLULU=-5\r\n");
    randomState = 0;
    quietReset();
    EXPECT_EQ(world.numbers["DROQ"], 1);
    EXPECT_EQ(world.numbers["SMES"], 5); // broke its exact rule: 5 + a random 0 while the state is 0
    EXPECT_EQ(world.worldPhase(), 9);
    EXPECT_EQ(world.numbers["AHOH"], 10); // above 9: 10 + 0
    EXPECT_EQ(world.numbers["BUHH"], 733);
    EXPECT_EQ(world.numbers["TSCH2"], 10);
    EXPECT_EQ(world.numbers["RLULU"], 0); // "-5" is text, so the read gives 0
    EXPECT_EQ(world.driftValue, 0.0f);

    randomState = 4242;
    StoryNumbers n;
    // 1000000 is above every upper limit, so every value must be replaced; seed 4242 only decides
    // which in-range value each gets.
    for (int& v : n.values) v = 1000000;
    checkNumbers(n);
    for (int i = 0; i < StoryNumbers::kCount; ++i) {
        // Exact rules keep values in 5..1000, the others in 10..1009, the same ranges DROQ and
        // AHOH met above.
        int lo = StoryNumbers::kRules[i].exact ? 5 : 10, hi = StoryNumbers::kRules[i].exact ? 1000 : 1009;
        EXPECT_GE(n.values[i], lo);
        EXPECT_LE(n.values[i], hi);
    }
}
