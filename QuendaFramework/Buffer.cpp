// Byte buffer implementation. Diagnostics name the module "Quenda-Buffer.cpp".
#include "QuendaFramework/Buffer.h"

#include "QuendaFramework/Log.h"

#include <cstdio>

namespace Quenda {

namespace {
// Module name passed to every logDebug call below, so each diagnostic line reads "DEBUG
// Quenda-Buffer.cpp:<n> -- ...".
constexpr const char* kModule = "Quenda-Buffer.cpp";
}

// Only readuint16 checks and increments this counter, and nothing shown resets it; readint16 logs
// every overrun.
int bufferOverrunReports = 0;

std::string resourcePath(const std::string& path) { return path; }

// Every failure path returns before the members are touched, so a failed load leaves the previous
// bytes, size, mode and cursor in place.
bool Buffer::readfromfile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        logDebug(kModule, 127, "FILE I/O ERROR - readfromfile(): Failed to open file.\n");
        return false;
    }
    long length = -1;
    // If seeking to the end fails, length stays -1 and the next test treats the file as
    // unreadable.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        // A directory or a stream that cannot be measured counts as unreadable.
        std::fclose(file);
        logDebug(kModule, 127, "FILE I/O ERROR - readfromfile(): Failed to open file.\n");
        return false;
    }
    // The block is the file length plus 256 zero bytes: a 10-byte file gives a 266-byte vector.
    // Size stays 10, so the bounds-checked readers never reach the padding.
    std::vector<uint8_t> block(static_cast<std::size_t>(length) + 256, 0);
    std::size_t got = std::fread(block.data(), 1, static_cast<std::size_t>(length), file);
    std::fclose(file);
    bytes = std::move(block);
    size = static_cast<uint32_t>(got); // a short read keeps only the bytes actually read
    mode = READ;
    cursor = 0;
    return true;
}

int16_t Buffer::readint16() {
    if (mode != READ) {
        logDebug(kModule, 317, "BUFFER READ ERROR - readint16(): Buffer mode not set to READ\n");
        return 0;
    }
    // Widening to 64 bits keeps cursor + 2 from wrapping near UINT32_MAX. With size 10 and cursor
    // 9, 11 > 10, so the read is refused and the cursor stays at 9.
    if (static_cast<uint64_t>(cursor) + 2 > size) {
        logDebug(kModule, 331,
                 "BUFFER READ ERROR - readint16(): Reading 2 bytes puts the read cursor outside of the array size.\n");
        return 0;
    }
    // Little-endian: the bytes 0x34 0x12 give 0x1234. The bytes 0xFF 0xFF give 0xFFFF, which the
    // signed cast below returns as -1.
    uint16_t value = static_cast<uint16_t>(bytes[cursor] | (bytes[cursor + 1] << 8));
    cursor += 2;
    return static_cast<int16_t>(value);
}

uint16_t Buffer::readuint16() {
    if (mode != READ) {
        logDebug(kModule, 367, "BUFFER READ ERROR - readuint16(): Buffer mode not set to READ\n");
        return 0;
    }
    if (static_cast<uint64_t>(cursor) + 2 > size) {
        // The counter rises only when a report is printed, so after ten reports later overruns
        // still return 0 but print nothing.
        if (bufferOverrunReports < 10) {
            logDebug(kModule, 383,
                     "BUFFER READ ERROR - readuint16(): Reading 2 bytes puts the read cursor outside of the array size.\n");
            std::printf("position = %i\n", static_cast<int>(cursor));
            ++bufferOverrunReports;
        }
        return 0;
    }
    uint16_t value = static_cast<uint16_t>(bytes[cursor] | (bytes[cursor + 1] << 8));
    cursor += 2;
    return value;
}

} // namespace Quenda
