// The line syntax shared by effect recipes and songs: "directive arg arg key=value ...",
// a word starting with "#" begins a comment, values may be double-quoted. Also the parsers of voice and
// effect keys, which both formats use. Every error names the file and line it came from.
#pragma once

#include "Synth.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace soundgen {

// A fault in a recipe; what() reads "file:line: message".
class RecipeError : public std::runtime_error {
  public:
    RecipeError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

struct RecipeLine {
    std::string file;
    int lineNo = 0;
    std::string directive;
    std::vector<std::string> args;                         // plain words after the directive
    std::vector<std::pair<std::string, std::string>> keys; // key=value pairs, in order

    [[noreturn]] void fail(const std::string& message) const { throw RecipeError(file, lineNo, message); }
    double number(const std::string& text, const std::string& what) const;
    std::vector<double> numbers(const std::string& text, const std::string& what, std::size_t min,
                                std::size_t max) const;
    Sweep sweep(const std::string& text, const std::string& what) const;
    void expectArgs(std::size_t count) const;
};

// The settings every recipe kind takes: "seed N", "peak P" (0..1), "quality Q" (-0.1..1).
struct SharedSettings {
    std::uint32_t seed = 1;
    double peak = 0.9;
    double quality = 0;
    bool qualityGiven = false;
};
// Reads `line` into `settings` when its directive is one of them; false for any other.
bool readSharedSetting(const RecipeLine& line, SharedSettings& settings);

// Reads a recipe file into its non-empty lines; an unreadable file is an error at line 0.
std::vector<RecipeLine> readRecipe(const std::string& path);

// Voice keys (freq, env, gain, lp, ...) from `line.keys`; `wave` names the oscillator.
Voice parseVoice(const RecipeLine& line, const std::string& wave);

// Effect keys of an "fx" or "twin" line, in written order.
std::vector<Effect> parseEffects(const RecipeLine& line);

} // namespace soundgen
