// The shipped readme.ini: every story number present in section "numbers", holding a fresh
// game's value, and kept unchanged by the acceptance rules when the world files are read.
#include "QuendaFramework/Ini.h"
#include "game/Random.h"
#include "game/WorldState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// A fresh game's value: the four exact keys hold their value, everything else 0.
int32_t freshValue(const StoryNumbers::Rule& rule) {
    return rule.exact ? rule.limit : 0;
}
} // namespace

TEST(ShippedReadme, HoldsEveryNumberOfAFreshGame) {
    const std::string shipped = std::string(GAME_DIR) + "/readme.ini";
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    testing::internal::CaptureStdout();
    Quenda::ini_open(shipped);
    const auto& keys = Quenda::iniData().sections["numbers"];
    std::size_t count = keys.size();
    std::vector<double> read;
    for (const StoryNumbers::Rule& rule : StoryNumbers::kRules)
        read.push_back(Quenda::ini_read_real("numbers", rule.key, -1.0)); // -1: the key is missing
    Quenda::ini_close();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, static_cast<std::size_t>(StoryNumbers::kCount)); // no stray or misspelt keys
    for (int i = 0; i < StoryNumbers::kCount; ++i)
        EXPECT_EQ(read[i], freshValue(StoryNumbers::kRules[i])) << StoryNumbers::kRules[i].key;
}

TEST(ShippedReadme, NoNumberIsReplacedWhenRead) {
    // The game reads readme.ini from its own folder; run in a copy of just that file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("redav-readme-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "game");
    std::filesystem::copy_file(std::string(GAME_DIR) + "/readme.ini", dir / "game" / "readme.ini");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir / "game");
    // A non-zero state, so that a replaced number would show as a value of 5 or more.
    randomState = 123456789;
    testing::internal::CaptureStdout();
    loadWorldFiles();
    testing::internal::GetCapturedStdout();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    for (int i = 0; i < StoryNumbers::kCount; ++i)
        EXPECT_EQ(world.numbers.values[i], freshValue(StoryNumbers::kRules[i]))
            << StoryNumbers::kRules[i].key;
    EXPECT_EQ(world.worldPhase(), 0);
}
