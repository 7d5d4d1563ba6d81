// OGG Vorbis in and out for the sound tool: encoding with libvorbisenc under a fixed stream
// serial number (same samples, same bytes) and decoding with libvorbisfile for the preview.
#pragma once

#include <string>
#include <vector>

namespace soundgen {

// Writes mono 44.1 kHz samples; returns false (with `problem`) when encoding or writing fails.
// The file is written under a temporary name and renamed, so a failed run leaves no output.
bool writeOgg(const std::string& path, const std::vector<float>& samples, double quality,
              std::string& problem);

// Reads a whole file as mono (channels averaged) at its own rate; false when it cannot be read.
bool readOgg(const std::string& path, std::vector<float>& samples, long& rate, int* channelsOut = nullptr);

} // namespace soundgen
