// The loading order of the real sound bank: every entry of the table loads, in table order, so
// the ids the game's code names sounds by stay where they are.
#include "QuendaFramework/SoundBank.h"
#include "redav/REDAVLoading.h"
#include "redav/SoundTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
std::string path(std::string_view file) {
    return "SOUNDS/" + std::string(file) + ".ogg";
}
} // namespace

TEST(SoundOrder, TableOrderFixesTheIds) {
    // The game loads its sounds by paths relative to its own folder.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(GAME_DIR);
    Quenda::SoundBank& bank = Quenda::soundBank();
    bank.shutdown(); // an empty bank without a device: ids are positions all the same
    loadedAssets.soundCount = 0;
    std::vector<std::string> log;
    testing::internal::CaptureStdout();
    loadSoundTable(&log);
    const std::string console = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(old);

    EXPECT_EQ(console.find("failed to open OGG"), std::string::npos) << "a sound of the table did not load";
    ASSERT_EQ(bank.soundCount(), 92.0);
    EXPECT_EQ(loadedAssets.soundCount, 92);
    ASSERT_EQ(log.size(), 92u);
    EXPECT_NE(console.find(" THE NEXT SOUND ID IS !!!!! 73\n"), std::string::npos);

    struct {
        const char* file;
        int id;
    } pinned[] = {{"tak", 7},     {"ok", 8},    {"uhuh", 9}, {"ope", 10},           {"pshew", 21},
                  {"uhhehh", 30}, {"hhha", 32}, {"eee", 36}, {"strange_climes", 73}};
    for (const auto& p : pinned) {
        EXPECT_EQ(bank.idOf(path(p.file)), p.id) << p.file;
        EXPECT_EQ(bank.soundName(p.id), std::string(p.file) + ".ogg") << p.file;
    }
    EXPECT_EQ(static_cast<int>(firstMusicId), 73);

    // Every row is its own entry at its own position with its own volume; a file loaded on
    // several rows answers idOf with its first row.
    for (std::size_t i = 0; i < soundTable.size(); ++i) {
        const SoundTableEntry& row = soundTable[i];
        EXPECT_EQ(log[i], std::string(row.file) + ".ogg") << i;
        EXPECT_EQ(bank.soundName(static_cast<double>(i)), std::string(row.file) + ".ogg") << i;
        std::size_t first = 0;
        while (soundTable[first].file != row.file)
            ++first;
        EXPECT_EQ(bank.idOf(path(row.file)), static_cast<int>(first)) << row.file;
        EXPECT_NEAR(bank.soundVolume(static_cast<double>(i)), row.volume, 0.5) << row.file;
    }
    bank.shutdown();
}
