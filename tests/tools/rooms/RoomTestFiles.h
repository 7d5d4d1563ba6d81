// Reading the shipped room sources and the fixtures for the room tool's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace roomtest {

// Reads the whole file in binary mode, so CRLF line ends reach the compiler unchanged; a file that
// cannot be opened yields an empty string.
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the same bytes as readText, copied into an unsigned vector.
inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
    std::string s = readText(p);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The extension is compared with its dot, as in ".room". The paths are sorted because
// directory_iterator gives them in no fixed order, and sorting keeps test order and messages
// stable.
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir, const std::string& ext) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ext) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace roomtest
