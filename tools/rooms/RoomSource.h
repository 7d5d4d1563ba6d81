// The room source text (assets/rooms/*.room) and its compiler: a legend, a 32 x 48 character grid
// of the visible screen and explicit tile and object lines, turned into the room's records in one
// fixed order. The format is described for modders in assets/rooms/README.md.
#pragma once

#include "RoomData.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmosroom {

struct Diagnostic {
    std::string file;
    int line = 0;
    bool error = true;
    std::string message;

    // "file:line: message", or "file:line: warning: message".
    std::string text() const;
};

struct CompileResult {
    RoomData room;
    std::vector<Diagnostic> diagnostics;

    bool ok() const;
};

// Compiles a room source. Records come out in the order of the statements; a grid gives its tiles
// row by row, then its objects row by row. After an error `room` is incomplete and must not be written.
CompileResult compileRoomSource(std::string_view source, std::string_view fileName);

} // namespace velmosroom
