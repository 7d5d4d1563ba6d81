// Byte buffer: loads a whole binary file and hands out little-endian 16-bit values from a
// cursor, refusing reads that would pass the end (a refused read gives 0 and keeps the cursor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quenda {

class Buffer {
  public:
    enum Mode { NONE = 0, READ = 1 };

    bool readfromfile(const std::string& path);
    int16_t readint16();
    uint16_t readuint16();

    const uint8_t* data() const { return bytes.data(); }
    uint32_t capacity() const { return static_cast<uint32_t>(bytes.size()); }
    uint32_t size = 0;
    Mode mode = NONE;
    uint32_t cursor = 0;

  private:
    std::vector<uint8_t> bytes; // the file followed by 256 zero bytes
};

// Engine-wide count of reported readuint16 overruns; reports stop after ten.
extern int bufferOverrunReports;

// Where data files live: the path unchanged on this platform.
std::string resourcePath(const std::string& path);

} // namespace Quenda
