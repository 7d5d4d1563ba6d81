// Turns any room file back into room source text. The grid form takes the longest stretch of the
// record list that it can express (on-screen tiles in row order, then on-screen objects in row
// order); everything before and after it becomes explicit tile and object lines, so compiling
// the text gives the same bytes as the file that was read.
#pragma once

#include "RoomData.h"

#include <string>
#include <string_view>

namespace velmosroom {

std::string decompileRoom(const RoomData& room, std::string_view roomName);

// The legend character the decompiler tries first for a tile code or an object type id, or 0.
char preferredTileKey(std::uint16_t code);
char preferredObjectKey(std::uint16_t id);

} // namespace velmosroom
