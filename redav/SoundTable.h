// The sound bank's load order: one row per bank entry, so a sound's id is its row index.
// File names are without folder and extension ("thwip" is "SOUNDS/thwip.ogg"); a file may
// appear on several rows, each row becoming its own source over one shared buffer.
// Volumes are on the bank's scale (10000 = unity gain). Header-only and engine-free, so the
// loading scene, the sound tool and the tests read the same table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

struct SoundTableEntry {
    std::string_view file; // name under SOUNDS/ without ".ogg"
    int volume;            // gain after loading, 10000 = unity
    bool isMusic;          // loaded with loadMusic instead of loadSound
};

inline constexpr std::array<SoundTableEntry, 92> soundTable = {{
    {"thwip", 5000, false},
    {"drdrdt", 5000, false},
    {"doot", 4500, false},
    {"ah", 4250, false},
    {"krch", 4250, false},
    {"bmmpmm", 4500, false},
    {"ooo", 4250, false},
    {"tak", 4250, false},
    {"ok", 5000, false},
    {"uhuh", 5000, false},
    {"ope", 5000, false},
    {"wep", 4250, false},
    {"okr", 4250, false},
    {"mwow", 4250, false},
    {"wowm", 4250, false},
    {"kshee", 4500, false},
    {"nyeahh", 4500, false},
    {"beeun", 4500, false},
    {"byomp", 5250, false},
    {"pmoyb", 5250, false},
    {"rngg", 500, false},
    {"pshew", 5250, false},
    {"klrbgungun", 5000, false},
    {"klrbgungun", 4500, false},
    {"klrbgungun", 4500, false},
    {"klrbgungun", 4500, false},
    {"klrbgungun", 4500, false},
    {"klrbgungun", 4500, false},
    {"bsh", 4500, false},
    {"vipwhup", 500, false},
    {"uhhehh", 4500, false},
    {"ahhh", 4500, false},
    {"hhha", 4500, false},
    {"kowkvvw", 4500, false},
    {"klshk", 4500, false},
    {"kvvvohhh", 4500, false},
    {"eee", 500, false},
    {"vshvsh", 6000, false},
    {"bwowow", 9000, false},
    {"blopppgggg", 3500, false},
    {"brzz", 500, false},
    {"feed", 4250, false},
    {"me", 4250, false},
    {"you", 4250, false},
    {"know", 4250, false},
    {"what", 4250, false},
    {"i", 4250, false},
    {"luv", 4250, false},
    {"pizza", 4250, false},
    {"ii", 4250, false},
    {"will", 4250, false},
    {"eat", 4250, false},
    {"all", 4250, false},
    {"of", 4250, false},
    {"the", 4250, false},
    {"pi", 4250, false},
    {"zza", 8000, false},
    {"zza", 2000, false},
    {"bkroo", 8000, false},
    {"vumvum", 8000, false},
    {"la", 1000, false},
    {"yeah", 1000, false},
    {"beeeeeeep", 4250, false},
    {"hhh", 5000, false},
    {"bleebleeahh", 6500, false},
    {"hhaeelbeelb", 6500, false},
    {"arps", 6500, false},
    {"arpo", 3050, false},
    {"arpo", 3050, false},
    {"arpo", 3050, false},
    {"arpo", 3050, false},
    {"arpo", 3050, false},
    {"yum", 6500, false},
    {"strange_climes", 15000, true},
    {"xstrange_climes", 15000, true},
    {"no_disguise", 15000, true},
    {"science_hymn", 15000, true},
    {"xscience_hymn", 15000, true},
    {"harmony_zone", 15000, true},
    {"xharmony_zone", 15000, true},
    {"roroomsoms", 15000, true},
    {"xroroomsoms", 15000, true},
    {"word_birds", 15000, true},
    {"xword_birds", 15000, true},
    {"pill_pops", 15000, true},
    {"xpill_pops", 15000, true},
    {"parents", 15000, true},
    {"xparents", 15000, true},
    {"song_of_redav", 15000, true},
    {"xsong_of_redav", 15000, true},
    {"ssspace_burial", 15000, true},
    {"xssspace_burial", 15000, true},
}};

inline constexpr std::size_t soundTableCount = soundTable.size();

// The first music entry: effects are ids below it, music from it on.
inline constexpr std::size_t firstMusicId = 73;

static_assert(!soundTable[firstMusicId - 1].isMusic && soundTable[firstMusicId].isMusic);
static_assert(soundTable[7].file == "tak" && soundTable[21].file == "pshew" && soundTable[36].file == "eee");
