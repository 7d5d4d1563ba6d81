// World start values and the reading of the sharecart and the story numbers.
#include "game/WorldState.h"

#include "QuendaFramework/Ini.h"
#include "game/Random.h"

#include <cmath>
#include <cstdio>
#include <cstring>

GameControlBlock GameControl;
World world;

// Order here is the switch index used by values and switchText; index 6 is "doors", the one
// loadWorldFiles logs.
const char* const WorldSwitches::kNames[kCount] = {"bombs", "waterfalls", "escalators", "ferry",
                                                   "magic", "ghosts",     "doors",      "warp"};

int WorldSwitches::indexOf(const std::string& name) {
    for (int i = 0; i < kCount; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

const StoryNumbers::Rule StoryNumbers::kRules[kCount] = {
    {"DROQ", 1, true},       {"SMES", 2, true},       {"WHIT", 3, true},      {"BYRN", 4, true},
    {"ZZZ", 9, false},       {"AHOH", 9, false},      {"BUHH", 733, false},   {"CELREJL", 22, false},
    {"DADLWO", 99, false},   {"EHHA", 83, false},     {"FWOWO", 938, false},  {"GWORW", 14, false},
    {"HWOWR", 376, false},   {"IWOMRMRM", 59, false}, {"JWOMARHI", 11, false}, {"KEIRR", 873, false},
    {"LNUHHH", 347, false},  {"MHALLL", 1, false},    {"NRHHGU", 17, false},  {"OURRUIE", 888, false},
    {"POUAKJ", 777, false},  {"QUHRH", 78, false},    {"RLULU", 1234, false}, {"SHGIJ", 53, false},
    {"TUUAA", 6, false},     {"UOOOOO", 5, false},    {"VOOOOOOOO", 23, false}, {"WOO", 345, false},
    {"XOOOO", 38, false},    {"YWO", 293, false},     {"ZWOO", 464, false},   {"AWOOO", 2933, false},
    {"BWOOOO", 242, false},  {"CWOOOOO", 2963, false}, {"DWOOOOOO", 872, false}, {"EWOOOOO", 91, false},
    {"FWOOOO", 9999, false}, {"GWOOO", 1212, false},  {"HWOO", 8, false},     {"IWO", 5555, false},
    {"JW", 4444, false},     {"KWO", 121, false},     {"LWOO", 862, false},   {"MWOOO", 6, false},
    {"NWOOOO", 19, false},   {"OWOOOO", 191, false},  {"PWOOO", 1919, false}, {"QWOO", 191, false},
    {"RWO", 19, false},      {"TPPL", 383, false},    {"TVEL", 92, false},    {"TMTS", 222, false},
    {"TWTR", 333, false},    {"TRM18", 393, false},   {"TSLMGR", 990, false}, {"TSLMLK", 388, false},
    {"TRM21", 565, false},   {"TSLML2", 566, false},  {"TSLMCV", 12, false},  {"TSLMCB", 13, false},
    {"TMTN", 99, false},     {"TOUTH", 1303, false},  {"TSCH2", 19, false},
};

int StoryNumbers::indexOf(const std::string& key) {
    for (int i = 0; i < kCount; ++i)
        if (key == kRules[i].key) return i;
    return -1;
}

// Unknown keys return a reference to one static shared by all of them, so writes through such a
// key never reach values.
int32_t& StoryNumbers::operator[](const char* key) {
    static int32_t nowhere = 0;
    int i = indexOf(key);
    return i >= 0 ? values[i] : nowhere;
}

void checkNumbers(StoryNumbers& numbers) {
    for (int i = 0; i < StoryNumbers::kCount; ++i) {
        const StoryNumbers::Rule& rule = StoryNumbers::kRules[i];
        int32_t& v = numbers.values[i];
        // An exact rule needs the value to equal its limit; any other value is redrawn as
        // floor(randomReal(995)) + 5, in 5..1000. For example DROQ must be 1.
        if (rule.exact) {
            if (v != rule.limit) v = static_cast<int32_t>(std::floor(randomReal(995.0f))) + 5;
        } else if (v > rule.limit) {
            v = static_cast<int32_t>(std::floor(randomReal(999.0f))) + 10;
        }
    }
}

void loadWorldFiles() {
    using namespace Quenda;
    ini_open(location("dat/o_o.ini", 1));
    std::string switches[WorldSwitches::kCount];
    for (int i = 0; i < WorldSwitches::kCount; ++i)
        switches[i] = ini_read_string("Main", "Switch" + std::to_string(i), "");
    // A missing file or key leaves a switch at its start value; only "TRUE" and "FALSE" change it.
    world.carriedX = static_cast<int32_t>(ini_read_real("Main", "MapX", 63300));
    // The random default is computed as an argument before the read. Each MapY and Misc read
    // therefore takes one random step even when the key exists; the five reads take five steps in
    // all.
    world.carriedY = static_cast<int32_t>(ini_read_real("Main", "MapY", randomBelow(256)));
    world.playerName = ini_read_string("Main", "PlayerName", "BLANK");
    for (int i = 0; i < 4; ++i)
        world.misc[i] = static_cast<int32_t>(ini_read_real("Main", "Misc" + std::to_string(i), randomBelow(256)));
    ini_close();

    for (int i = 0; i < WorldSwitches::kCount; ++i) {
        const std::string& text = switches[i];
        // Switches are applied only after ini_close, from the strings saved above.
        if (text == "TRUE")
            world.switches.values[i] = 1;
        else if (text == "FALSE")
            world.switches.values[i] = 0;
        else
            continue;
        // Only switch 6 logs, and only when the file set it to TRUE or FALSE.
        if (i == 6) std::printf(world.switches.values[i] ? "doors\tSWITCH6 = TRUE\n" : "doors\tSWITCH6 = FALSE\n");
    }
    // switchText is rebuilt for every switch, so a switch the file left alone also gets text that
    // matches its value.
    for (int i = 0; i < WorldSwitches::kCount; ++i) world.switchText[i] = world.switches.values[i] ? "TRUE" : "FALSE";

    ini_open(location("readme.ini", 0));
    for (int i = 0; i < StoryNumbers::kCount; ++i)
        world.numbers.values[i] = static_cast<int32_t>(ini_read_real("numbers", StoryNumbers::kRules[i].key, 0.0));
    ini_close();
    checkNumbers(world.numbers);
}

// Indices outside 0..7 are ignored; values and switchText are updated together so they stay in
// step.
void setWorldSwitch(int i, bool on) {
    if (i < 0 || i >= WorldSwitches::kCount) return;
    world.switches.values[i] = on ? 1 : 0;
    world.switchText[i] = on ? "TRUE" : "FALSE";
}

void switchesFromText() {
    // Any text other than exactly "TRUE" gives 0.
    for (int i = 0; i < WorldSwitches::kCount; ++i) world.switches.values[i] = world.switchText[i] == "TRUE" ? 1 : 0;
}

void worldReset() {
    world = World{};
    world.currentTool = "HOOKSHOT";
    world.playerName = "BLANK";
    // Both candidates are drawn before the coin, so a reset always takes three steps before
    // loadWorldFiles draws its defaults. The drift lies in -0.2..0 or in 0..0.2; with a zero state
    // it is 0.
    float a = -randomReal(0.2f);
    float b = randomReal(0.2f);
    world.driftValue = (randomStep() & 1u) ? a : b;
    GameControl = GameControlBlock{};
    // Loading comes last, so file values and random defaults override the fresh World{}.
    loadWorldFiles();
}
