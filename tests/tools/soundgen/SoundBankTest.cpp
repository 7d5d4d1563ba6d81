// The rendered sound bank in the runnable folder: every file of the sound table is there,
// decodes to mono 44.1 kHz, is audible, loops join without a click, twins match their tracks'
// length and sound muffled, the music lasts 20 to 40 seconds and the folder stays under budget.
#include "redav/SoundTable.h"
#include "tools/soundgen/OggFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string soundDir = std::string(GAME_DIR) + "/SOUNDS/";

struct Decoded {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    std::vector<float> samples; // the channels' mean
};

Decoded decode(const std::string& name) {
    Decoded d;
    d.ok = soundgen::readOgg(soundDir + name + ".ogg", d.samples, d.rate, &d.channels);
    return d;
}

double rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Share of the signal's energy in its sample-to-sample changes: higher means brighter.
double brightness(const std::vector<float>& s) {
    double diff = 0, level = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        diff += std::pow(s[i] - s[i - 1], 2.0);
        level += static_cast<double>(s[i]) * s[i];
    }
    return level > 0 ? std::sqrt(diff / level) : 0;
}

std::vector<std::string> distinctFiles() {
    std::vector<std::string> files;
    std::set<std::string_view> seen;
    for (const auto& entry : soundTable)
        if (seen.insert(entry.file).second) files.emplace_back(entry.file);
    return files;
}

bool isTwin(const std::string& name) {
    return name.size() > 1 && name[0] == 'x' &&
           std::any_of(soundTable.begin(), soundTable.end(),
                       [&](const auto& e) { return e.file == name.substr(1); });
}

const std::vector<std::string> effectLoops = {"rngg",     "eee",    "vshvsh", "bwowow", "blopppgggg",
                                              "brzz",     "uhhehh", "nyeahh", "bsh",    "hhh",
                                              "kvvvohhh", "vumvum", "zza"};

std::vector<std::string> allLoops() {
    std::vector<std::string> loops = effectLoops;
    for (const auto& entry : soundTable)
        if (entry.isMusic) loops.emplace_back(entry.file);
    return loops;
}

class EveryFile : public testing::TestWithParam<std::string> {};

TEST_P(EveryFile, DecodesAsAudibleMono44100) {
    const Decoded d = decode(GetParam());
    ASSERT_TRUE(d.ok) << soundDir << GetParam() << ".ogg does not open as OGG Vorbis";
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 44100);
    ASSERT_GT(d.samples.size(), 441u) << "shorter than 10 ms";
    EXPECT_GT(rms(d.samples, 0, d.samples.size()), 0.02) << "too quiet to hear";
    const float peak = *std::max_element(d.samples.begin(), d.samples.end(),
                                         [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_LT(std::fabs(peak), 1.05f) << "clips";
}

INSTANTIATE_TEST_SUITE_P(Bank, EveryFile, testing::ValuesIn(distinctFiles()),
                         [](const auto& info) { return info.param; });

class EveryLoop : public testing::TestWithParam<std::string> {};

// The last sample flows into the first like any other pair of neighbours, and the level does
// not dip at the seam (a fade-out followed by a fade-in would be heard as a gap).
TEST_P(EveryLoop, EndJoinsStartWithoutAJump) {
    const Decoded d = decode(GetParam());
    ASSERT_TRUE(d.ok);
    const auto& s = d.samples;
    ASSERT_GT(s.size(), 8820u);
    double nearby = 0;
    for (std::size_t k = 1; k < 64; ++k) {
        nearby = std::max(nearby, static_cast<double>(std::fabs(s[k] - s[k - 1])));
        nearby = std::max(nearby, static_cast<double>(std::fabs(s[s.size() - k] - s[s.size() - k - 1])));
    }
    EXPECT_LE(std::fabs(s.back() - s.front()), 1.5 * nearby + 0.01);

    // Each end is at least half as loud as the quietest stretch inside the loop: a rhythmic
    // gap may fall on the seam, a fade that only the seam has may not.
    const std::size_t window = 2205; // 50 ms
    double quietest = 1e9;
    for (std::size_t from = window; from + 2 * window <= s.size(); from += window / 2)
        quietest = std::min(quietest, rms(s, from, window));
    EXPECT_GE(rms(s, 0, window), 0.5 * quietest) << "starts from silence";
    EXPECT_GE(rms(s, s.size() - window, window), 0.5 * quietest) << "fades out at its end";
}

INSTANTIATE_TEST_SUITE_P(Bank, EveryLoop, testing::ValuesIn(allLoops()),
                         [](const auto& info) { return info.param; });

TEST(SoundBank, MusicLoopsLastTwentyToFortySeconds) {
    for (const auto& entry : soundTable) {
        if (!entry.isMusic) continue;
        const Decoded d = decode(std::string(entry.file));
        ASSERT_TRUE(d.ok) << entry.file;
        const double seconds = static_cast<double>(d.samples.size()) / 44100.0;
        EXPECT_GE(seconds, 20.0) << entry.file;
        EXPECT_LE(seconds, 40.0) << entry.file;
    }
}

TEST(SoundBank, EachTwinHasItsTracksLengthAndSoundsMuffled) {
    int twins = 0;
    for (const auto& entry : soundTable) {
        const std::string name(entry.file);
        if (!isTwin(name)) continue;
        ++twins;
        const Decoded twin = decode(name), track = decode(name.substr(1));
        ASSERT_TRUE(twin.ok && track.ok) << name;
        EXPECT_EQ(twin.samples.size(), track.samples.size()) << name;
        EXPECT_LT(brightness(twin.samples), 0.6 * brightness(track.samples)) << name << " is not muffled";
    }
    EXPECT_EQ(twins, 9);
}

// Short sounds that are replayed quickly must be short, or they cut themselves off.
TEST(SoundBank, RapidlyRepeatedSoundsAreShort) {
    const std::pair<const char*, double> limits[] = {{"tak", 0.1},  {"wep", 0.2}, {"okr", 0.2}, {"mwow", 0.2},
                                                     {"wowm", 0.2}, {"ah", 0.2},  {"ok", 0.4}};
    for (const auto& [name, seconds] : limits) {
        const Decoded d = decode(name);
        ASSERT_TRUE(d.ok) << name;
        EXPECT_LE(static_cast<double>(d.samples.size()) / 44100.0, seconds) << name;
    }
}

TEST(SoundBank, WholeFolderStaysUnderEightMegabytes) {
    std::uintmax_t total = 0;
    for (const auto& file : std::filesystem::directory_iterator(soundDir))
        if (file.is_regular_file()) total += file.file_size();
    EXPECT_LT(total, 8u * 1024u * 1024u);
}

} // namespace
