// Number parsing and the written forms of tile codes and object types.
#include "RoomText.h"

#include "ObjectTypeTable.h"

#include <charconv>
#include <cstdio>

namespace velmosroom {

// The sign is stripped before the "0x" prefix, so "-0x10" gives -16; at most nine digits may
// follow the prefix, so "1234567890" is refused.
std::optional<long> parseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The size check needs at least one character after "0x"; a bare "0x" stays decimal, and
    // from_chars stops at the 'x', which makes it fail below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The negative check catches a second sign that from_chars would accept, as in "--5" or
    // "0x-5".
    if (ec != std::errc() || p != text.data() + text.size() || value < 0) return std::nullopt;
    return negative ? -value : value;
}

std::string tileCodeText(std::uint16_t code) {
    char buf[16];
    // A uint16 never needs more than four hexadecimal digits, so the text is always "0x" plus four
    // uppercase digits, e.g. 0x00A3.
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned{code});
    return buf;
}

std::string objectTypeText(std::uint16_t id) {
    std::string_view name = ObjectTypes::nameOf(id);
    // A name is used only if it maps back to the same id, so reading the text back gives this id
    // again.
    if (!name.empty() && ObjectTypes::idOf(name) == id) return std::string(name);
    return std::to_string(id);
}

} // namespace velmosroom
