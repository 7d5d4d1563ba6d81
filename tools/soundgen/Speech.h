// Spoken words for the sound tool: runs espeak-ng, reads its WAV output and returns it as
// trimmed mono samples at 44.1 kHz, resampled by the requested pitch shift.
#pragma once

#include <string>
#include <vector>

namespace soundgen {

struct SpeechRequest {
    std::string text;
    std::string voice = "en-us";
    int speed = 140;    // words per minute
    int pitch = 50;     // espeak's 0..99
    double shift = 1.0; // playback-rate factor: above 1 higher and shorter
};

// The spoken samples; on failure an empty buffer and `problem` says why. Text and voice are
// limited to plain characters because they are handed to a shell.
std::vector<float> speak(const SpeechRequest& request, std::string& problem);

} // namespace soundgen
