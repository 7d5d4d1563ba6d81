// The game's rooms by index.
#include "game/RoomNames.h"

RoomNameTable roomNames;

std::string roomName(int index) {
    // The 127 bound keeps the index inside the 128 slots, and maxRoomIndex hides slots above the
    // highest one set, so before fill() every index gives "undefined". After fill() that highest
    // slot is 78, so roomName(79) gives "undefined", while a slot at or below 78 that was never
    // set gives an empty string.
    if (index < 0 || index > 127 || index > roomNames.maxRoomIndex) return "undefined";
    return roomNames.names[index];
}

void setRoomName(int index, const std::string& name) {
    if (index < 0 || index >= RoomNameTable::kSlots) return;
    roomNames.names[index] = name;
    // maxRoomIndex only grows: it records the highest slot ever set, not a count of names.
    if (index > roomNames.maxRoomIndex) roomNames.maxRoomIndex = index;
}

void RoomNameTable::fill() {
    static const char* const fixed[] = {
        "fullscreen",   "init",         "pizzaplace",  "pizzaport",    "pizzaport2",   "pizzasky",
        "pizzaroad",    "pizzaroad2",   "pizzaferry",  "pizzaferry2",  "pizzaferry3",  "pizzaferry3b",
        "pizzaferry4",  "pizzaferry4b", "pizzaferry4c", "pizzaferry5", "pizzaferry6",  "pizzawall",
        "rm_pizzaend",  "lock",         "velmo",       "garden",       "mountainside", "mountainsideb",
        "waterhouse",   "room16",       "room17",      "room18",       "slimegrotto",  "sciencedimension",
        "antechamber",  "slimelake",    "room21",      "room22",       "slimelake2",   "room23",
        "slimecave",    "slimecaveb",   "slimecavec",  "slimecave2",   "mountain",     "mountainb",
        "secretvelmo",  "outsidehouse", "sciencehouse", "sciencehouse2"};
    int index = 0;
    // The 46 fixed names take slots 0..45. The e1..e25 loop then fills 45 + k, which is 46..70, so
    // the four names after it start at 71.
    for (const char* name : fixed) setRoomName(index++, name);
    for (int k = 1; k <= 25; ++k) setRoomName(45 + k, "e" + std::to_string(k));
    setRoomName(71, "secretabyss");
    setRoomName(72, "abyss");
    setRoomName(73, "kscreen");
    setRoomName(74, "worldatlas");
    setRoomName(75, "XWGVATWUPLARZAALAY");
    setRoomName(76, "GORPLANDUT");
    setRoomName(77, "WERTHOMBAX");
    setRoomName(78, "IXVIINIVNIVIVIVNIV");
}
