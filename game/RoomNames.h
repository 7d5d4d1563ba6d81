// The room-name table: 128 slots indexed by room index; room n's file is
// "ROOMS/" + name + ".velmosroom".
#pragma once

#include <string>

struct RoomNameTable {
    static constexpr int kSlots = 128;
    std::string names[kSlots];
    int maxRoomIndex = -1;
    void fill(); // the game's 79 rooms
};
extern RoomNameTable roomNames;

// The name, or "undefined" above 127 or above the highest index ever assigned.
std::string roomName(int index);
void setRoomName(int index, const std::string& name);
