// The one table of object type ids: the number a room file stores for an object and the class it
// names. Header-only and free of engine types, so the room tools and the game's object factory
// read the same rows. Id 0 and id 35 name nothing; ids 19 and 21 both name obj_L, and a lookup by
// name gives the first of the two (19).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ObjectTypes {

inline constexpr std::uint16_t firstId = 1;
inline constexpr std::uint16_t lastId = 94;
// Type id of the classes that are counted under no type (the spawn and ferry markers).
inline constexpr std::uint16_t noType = 0xFFFF;

// Indexed by type id; an empty name means the id names no class.
inline constexpr std::array<std::string_view, lastId + 1> names = {
    "",                       // 0
    "obj_mine",               // 1
    "obj_BLACKBLOCK",         // 2
    "obj_pizzablock",         // 3
    "obj_SCMOSBLACKBLOCK",    // 4
    "obj_colorscreen",        // 5
    "obj_colorscreen2",       // 6
    "obj_pizzascreen",        // 7
    "obj_glitchportal",       // 8
    "obj_glitchwave",         // 9
    "obj_ghostwave",          // 10
    "obj_ghosttrace",         // 11
    "obj_NOISEBLOCK",         // 12
    "obj_WHITEBLOCK",         // 13
    "obj_pizzatrail",         // 14
    "obj_PIZZAEND",           // 15
    "obj_PIZZAA",             // 16
    "obj_V",                  // 17
    "obj_E",                  // 18
    "obj_L",                  // 19
    "obj_M",                  // 20
    "obj_L",                  // 21: a second row for the same class
    "obj_S",                  // 22
    "obj_K",                  // 23
    "obj_pizzaprize",         // 24
    "obj_pizzaMarker",        // 25
    "obj_boatMarker",         // 26
    "obj_markerGrid",         // 27
    "obj_houseGrid",          // 28
    "obj_laflower",           // 29
    "obj_yeahflower",         // 30
    "obj_glitchwarp",         // 31
    "obj_hookshot",           // 32
    "obj_ropelength",         // 33
    "obj_instantshot",        // 34
    "",                       // 35: names nothing
    "obj_magicropelength",    // 36
    "obj_bigexplosion",       // 37
    "obj_smallexplosion",     // 38
    "obj_magic",              // 39
    "obj_ghost",              // 40
    "obj_ferry1",             // 41
    "obj_ferry2",             // 42
    "obj_ferry",              // 43
    "obj_shinyferry1",        // 44
    "obj_shinyferry",         // 45
    "obj_laserL",             // 46
    "obj_laserR",             // 47
    "obj_laserbit",           // 48
    "obj_letter",             // 49
    "obj_player1",            // 50
    "obj_player2",            // 51
    "obj_player3",            // 52
    "obj_player4",            // 53
    "obj_player5",            // 54
    "obj_computer",           // 55
    "obj_terminal",           // 56
    "obj_DEADTERMINAL",       // 57
    "obj_telephone",          // 58
    "obj_telephoneagain",     // 59
    "obj_telephonecall",      // 60
    "obj_SCMOScall",          // 61
    "obj_SCMOSatlas",         // 62
    "obj_wordgate",           // 63
    "obj_spacegate",          // 64
    "obj_door",               // 65
    "obj_housedoor",          // 66
    "obj_secretdoor",         // 67
    "obj_dimensiondoor",      // 68
    "obj_scientist1",         // 69
    "obj_scientist2",         // 70
    "obj_scientist3",         // 71
    "obj_scientist4",         // 72
    "obj_scientistK",         // 73
    "obj_ENDSCIENTIST",       // 74
    "obj_sciencespeech",      // 75
    "obj_sciencespeech1",     // 76
    "obj_sciencespeech2",     // 77
    "obj_sciencespeech3",     // 78
    "obj_sciencespeech4",     // 79
    "obj_pizzaspeech",        // 80
    "obj_finalsciencespeech", // 81
    "obj_scully",             // 82
    "obj_feedme",             // 83
    "obj_whatilike",          // 84
    "obj_pizza",              // 85
    "obj_pizzaBackground",    // 86
    "obj_pastSelfBit",        // 87
    "obj_uploadSelfBit",      // 88
    "obj_uploadingBit",       // 89
    "obj_ghostBit",           // 90
    "obj_ghostBlast",         // 91
    "obj_pastSelf",           // 92
    "obj_uploadSelf",         // 93
    "obj_player",             // 94
};

// The class name of a type id, or an empty view when the id names no class.
constexpr std::string_view nameOf(unsigned id) {
    return id < names.size() ? names[id] : std::string_view{};
}

constexpr bool isNamed(unsigned id) {
    return !nameOf(id).empty();
}

// The type id of a class name; for obj_L the first of its two ids. None for unknown names.
constexpr std::optional<std::uint16_t> idOf(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t id = 0; id < names.size(); ++id)
        if (names[id] == name) return static_cast<std::uint16_t>(id);
    return std::nullopt;
}

static_assert(idOf("obj_mine") == 1 && idOf("obj_player") == 94 && idOf("obj_L") == 19);
static_assert(!isNamed(0) && !isNamed(35) && !isNamed(95));

} // namespace ObjectTypes
