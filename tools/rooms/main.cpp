// velmosroom: the room compiler and decompiler for modders and for the build.
//   velmosroom compile SRC.room OUT.velmosroom
//   velmosroom decompile IN.velmosroom [OUT.room]
//   velmosroom check FILE...        (sources or binaries; prints what the game would skip)
#include "RoomDecompiler.h"
#include "RoomSource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velmosroom;

namespace {

// Status 2 marks a command-line mistake; failed reads, compiles and writes return 1.
int usage() {
    std::cerr << "usage: velmosroom compile SRC.room OUT.velmosroom\n"
                 "       velmosroom decompile IN.velmosroom [OUT.room]\n"
                 "       velmosroom check FILE...\n";
    return 2;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Binary mode keeps the bytes unchanged; bad() reports a read error that happened after a
    // successful open.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

// Writes beside the target and renames, so a failed run never leaves half a file behind.
bool writeFile(const fs::path& path, std::string_view data) {
    // The temporary file sits in the target's directory, so the rename below replaces the target
    // in one step; a leftover ".tmp" from an earlier run is truncated.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush()) {
            std::cerr << path.string() << ": cannot write\n";
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    // If the rename fails, the temporary file is removed so it does not stay beside the target.
    fs::rename(tmp, path, ec);
    if (ec) {
        std::cerr << path.string() << ": cannot write: " << ec.message() << "\n";
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

void printDiagnostics(const CompileResult& result) {
    for (const Diagnostic& d : result.diagnostics)
        std::cerr << d.text() << "\n";
}

// Diagnostics are printed even on success so warnings are seen; the binary is written only when
// the compile reported no error.
int compile(const fs::path& src, const fs::path& out) {
    std::optional<std::string> text = readFile(src);
    if (!text) {
        std::cerr << src.string() << ": cannot read\n";
        return 1;
    }
    CompileResult result = compileRoomSource(*text, src.string());
    printDiagnostics(result);
    if (!result.ok()) return 1;
    return writeFile(out, asText(encodeRoom(result.room))) ? 0 : 1;
}

int decompile(const fs::path& in, const std::optional<fs::path>& out) {
    std::optional<std::string> data = readFile(in);
    if (!data) {
        std::cerr << in.string() << ": cannot read\n";
        return 1;
    }
    // The span views the string's bytes without copying and is valid only while `data` lives.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
    // The input's stem names the room, e.g. "hall.velmosroom" gives "hall".
    std::string text = decompileRoom(decodeRoom(bytes), in.stem().string());
    if (!out) {
        std::cout << text;
        // A failed write to standard output still gives status 1.
        return std::cout.good() ? 0 : 1;
    }
    return writeFile(*out, text) ? 0 : 1;
}

int check(const fs::path& path) {
    std::optional<std::string> data = readFile(path);
    if (!data) {
        std::cerr << path.string() << ": cannot read\n";
        return 1;
    }
    RoomData room;
    // The extension alone decides: ".room" is compiled with full diagnostics, and anything else is
    // decoded as a binary and its room warnings are printed.
    if (path.extension() == ".room") {
        CompileResult result = compileRoomSource(*data, path.string());
        printDiagnostics(result);
        if (!result.ok()) return 1;
        room = std::move(result.room);
    } else {
        room = decodeRoom(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
        for (const std::string& w : roomWarnings(room))
            std::cerr << path.string() << ": warning: " << w << "\n";
    }
    std::size_t tiles = 0;
    for (const Record& r : room.records)
        tiles += r.isTile();
    std::cout << path.string() << ": " << tiles << " tile records, " << room.records.size() - tiles
              << " object records\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    // Each command needs an exact argument count; anything else falls through to usage().
    if (args[0] == "compile" && args.size() == 3) return compile(args[1], args[2]);
    if (args[0] == "decompile" && (args.size() == 2 || args.size() == 3))
        return decompile(args[1], args.size() == 3 ? std::optional<fs::path>(args[2]) : std::nullopt);
    if (args[0] == "check" && args.size() >= 2) {
        int status = 0;
        for (std::size_t i = 1; i < args.size(); ++i)
            status |= check(args[i]);
        return status;
    }
    return usage();
}
