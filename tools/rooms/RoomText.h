// Small pieces of the room text shared by the compiler and the decompiler: numbers as written in
// a source, tile codes in hexadecimal, and object types by class name where the name is exact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmosroom {

// A decimal or 0x-prefixed hexadecimal integer with an optional sign; none for anything else.
std::optional<long> parseNumber(std::string_view text);

// "0x1235".
std::string tileCodeText(std::uint16_t code);

// The class name when it reads back as the same id, else the id in decimal (id 21, the second
// obj_L row, is written as 21).
std::string objectTypeText(std::uint16_t id);

} // namespace velmosroom
