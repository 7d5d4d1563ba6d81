// Tokenising recipe lines and turning their keys into voices and effect chains.
#include "RecipeLine.h"

#include "Speech.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace soundgen {

namespace {

// Splits on `sep` and keeps empty fields between separators. getline drops a trailing empty field,
// so one is added back: "1," gives "1" and "", and the empty part then fails when read as a
// number. An empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

RecipeLine tokenize(const std::string& file, int number, const std::string& text) {
    RecipeLine line;
    line.file = file;
    line.lineNo = number;
    std::vector<std::string> words;
    std::string word;
    // inQuotes is true between quote marks. quoted records that the current word used quotes, so
    // an empty "" still becomes a word, and a '#' right after it is kept as part of the word.
    bool inQuotes = false, quoted = false;
    for (char ch : text) {
        if (inQuotes) {
            if (ch == '"')
                inQuotes = false;
            else
                word += ch;
        } else if (ch == '"') {
            // Quote marks never reach the word. They only switch quoting, so say="hello world"
            // becomes the single word say=hello world, and its spaces and any '#' inside are kept.
            inQuotes = quoted = true;
        } else if (ch == '#' && word.empty() && !quoted) {
            break; // a comment starts a word; inside one (f#4) it is a sharp
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            // Whitespace ends a word, and a run of blanks adds no empty words. A quoted word is
            // pushed even when it is empty.
            if (!word.empty() || quoted) words.push_back(word);
            word.clear();
            quoted = false;
        } else {
            word += ch;
        }
    }
    // An unclosed quote is reported only after the loop, because everything after the opening
    // quote, spaces included, went into the last word.
    if (inQuotes) line.fail("unterminated quote");
    if (!word.empty() || quoted) words.push_back(word);
    // Blank and comment-only lines come back with an empty directive, and readRecipe drops them.
    if (words.empty()) return line;
    line.directive = words[0];
    // Plain words must all come before the first key=value pair. For example, "inst lead saw
    // freq=440" gives args {lead, saw} and one key, while "inst freq=440 lead" fails on lead.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto eq = words[i].find('=');
        if (eq == std::string::npos) {
            if (!line.keys.empty()) line.fail("'" + words[i] + "' after key=value pairs");
            line.args.push_back(words[i]);
        } else {
            if (eq == 0) line.fail("key missing before '='");
            // The split is at the first '=' only, so a value may itself contain '='. An empty
            // value such as "gain=" is kept here and fails later when it is read as a number.
            line.keys.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
        }
    }
    return line;
}

} // namespace

// The whole text must be one finite number. Trailing junk ("12x"), an empty text, a range error
// and inf or nan all fail with the key name in the message.
double RecipeLine::number(const std::string& text, const std::string& what) const {
    // errno is cleared first because strtod only sets it on a range error; a value left over from
    // an earlier call would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
        fail("bad number '" + text + "' for " + what);
    return value;
}

// Each comma-separated part must be a number, so "1,,2" fails on the empty part. The count must
// then lie in min..max: env given "0,0.1,1" fails with "env takes 4 values, got 3".
std::vector<double> RecipeLine::numbers(const std::string& text, const std::string& what, std::size_t min,
                                        std::size_t max) const {
    std::vector<double> values;
    for (const std::string& part : split(text, ','))
        values.push_back(number(part, what));
    if (values.size() < min || values.size() > max) {
        fail(what + " takes " +
             (min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max)) +
             " values, got " + std::to_string(values.size()));
    }
    return values;
}

// Sweep points are separated by '>', as in "200>800:lin". A ":lin" suffix makes the sweep linear;
// ":exp" is only stripped. While the sweep is exponential, every point must be above 0 for the
// ratio interpolation in Sweep::at.
Sweep RecipeLine::sweep(const std::string& text, const std::string& what) const {
    Sweep sweep;
    std::string body = text;
    // The length test must be above 4, so a bare ":lin" is not stripped to nothing. It stays and
    // then fails as a number.
    if (body.size() > 4 && body.compare(body.size() - 4, 4, ":lin") == 0) {
        sweep.exponential = false;
        body.resize(body.size() - 4);
    } else if (body.size() > 4 && body.compare(body.size() - 4, 4, ":exp") == 0) {
        body.resize(body.size() - 4);
    }
    for (const std::string& part : split(body, '>')) {
        const double value = number(part, what);
        if (sweep.exponential && value <= 0) fail(what + " must be above 0 (or use :lin)");
        sweep.points.push_back(value);
    }
    return sweep;
}

// Only plain words count here; key=value pairs are not arguments.
void RecipeLine::expectArgs(std::size_t count) const {
    if (args.size() != count)
        fail("'" + directive + "' takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") +
             ", got " + std::to_string(args.size()));
}

std::vector<RecipeLine> readRecipe(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw RecipeError(path, 0, "cannot read the file");
    std::vector<RecipeLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        RecipeLine line = tokenize(path, number, text);
        if (!line.directive.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// The wave name is mapped first, then the keys are read in written order. A repeated key
// overwrites the earlier value, except lp, hp and bp, which each append another filter.
Voice parseVoice(const RecipeLine& line, const std::string& wave) {
    Voice v;
    if (wave == "sine")
        v.wave = Wave::Sine;
    else if (wave == "square")
        v.wave = Wave::Square;
    else if (wave == "saw")
        v.wave = Wave::Saw;
    else if (wave == "triangle")
        v.wave = Wave::Triangle;
    else if (wave == "noise")
        v.wave = Wave::Noise;
    else if (wave == "speech")
        v.wave = Wave::Speech;
    else
        line.fail("unknown wave '" + wave + "' (sine, square, saw, triangle, noise, speech)");

    // Speech keys are gathered on every line but used only by a speech wave. say= on any other
    // wave is rejected after the loop.
    SpeechRequest speech;
    bool hasText = false;
    for (const auto& [key, value] : line.keys) {
        if (key == "freq")
            v.freq = line.sweep(value, key);
        else if (key == "duty") {
            // duty must lie strictly between 0 and 1, so the square wave always has both a high
            // and a low part.
            v.duty = line.number(value, key);
            if (v.duty <= 0 || v.duty >= 1) line.fail("duty must lie between 0 and 1");
        } else if (key == "env") {
            const auto e = line.numbers(value, key, 4, 4);
            // The four values are attack, decay, sustain and release, in seconds except sustain.
            // Only sustain has an upper bound, since it is a level.
            if (e[0] < 0 || e[1] < 0 || e[3] < 0 || e[2] < 0 || e[2] > 1)
                line.fail("env is attack,decay,sustain(0..1),release with no negative part");
            v.env = {e[0], e[1], e[2], e[3]};
            v.hasEnv = true;
        } else if (key == "gain")
            v.gain = line.number(value, key);
        else if (key == "vib") {
            const auto e = line.numbers(value, key, 2, 2);
            v.vibRate = e[0], v.vibDepth = e[1];
        } else if (key == "trem") {
            const auto e = line.numbers(value, key, 2, 2);
            v.tremRate = e[0], v.tremDepth = e[1];
        } else if (key == "chop") {
            const auto e = line.numbers(value, key, 2, 2);
            v.chopRate = e[0], v.chopDuty = e[1];
        } else if (key == "arp")
            v.arp = line.numbers(value, key, 1, 16);
        else if (key == "arprate")
            v.arpRate = line.number(value, key);
        else if (key == "fm") {
            const auto e = line.numbers(value, key, 2, 2);
            v.fmRatio = e[0], v.fmIndex = e[1];
        } else if (key == "lp" || key == "hp" || key == "bp") {
            // Filters run in the order they are written, so "lp=2000 hp=100" is a low-pass
            // followed by a high-pass.
            FilterSpec f;
            f.kind = key == "lp"   ? FilterKind::LowPass
                     : key == "hp" ? FilterKind::HighPass
                                   : FilterKind::BandPass;
            f.cutoff = line.sweep(value, key);
            // Only band-pass gets a preset Q of 2.0 here; low-pass and high-pass keep the
            // FilterSpec default.
            if (f.kind == FilterKind::BandPass) f.q = 2.0;
            v.filters.push_back(f);
        } else if (key == "q") {
            // q changes the most recently added filter, so it must come after an lp, hp or bp key
            // on the same line.
            if (v.filters.empty()) line.fail("q must follow lp, hp or bp");
            v.filters.back().q = line.number(value, key);
        } else if (key == "at")
            v.start = line.number(value, key);
        else if (key == "len") {
            v.length = line.number(value, key);
            if (v.length <= 0) line.fail("len must be above 0");
        } else if (key == "say")
            speech.text = value, hasText = true;
        else if (key == "voice")
            speech.voice = value;
        else if (key == "speed")
            speech.speed = static_cast<int>(line.number(value, key));
        else if (key == "tone")
            speech.pitch = static_cast<int>(line.number(value, key));
        else if (key == "shift")
            speech.shift = line.number(value, key);
        else
            line.fail("unknown key '" + key + "'");
    }
    // The start time is checked after the loop, so the position of at= among the keys does not
    // matter.
    if (v.start < 0) line.fail("at must not be negative");
    if (v.wave == Wave::Speech) {
        if (!hasText) line.fail("a speech layer needs say=\"...\"");
        std::string problem;
        // Speech is produced once, at parse time. The samples are stored in the voice, and
        // renderVoice plays them back as they are.
        v.samples = speak(speech, problem);
        if (!problem.empty()) line.fail(problem);
    } else if (hasText) {
        line.fail("say= belongs to a speech layer");
    }
    return v;
}

std::vector<Effect> parseEffects(const RecipeLine& line) {
    std::vector<Effect> chain;
    for (const auto& [key, value] : line.keys) {
        Effect fx;
        // Each key adds one stage in written order, except q, which changes the stage before it.
        if (key == "lp" || key == "hp" || key == "bp") {
            fx.kind = key == "lp"   ? EffectKind::LowPass
                      : key == "hp" ? EffectKind::HighPass
                                    : EffectKind::BandPass;
            fx.sweep = line.sweep(value, key);
            // The default Q is 2.0 for band-pass and 0.707 for low-pass and high-pass.
            fx.b = fx.kind == EffectKind::BandPass ? 2.0 : 0.707;
        } else if (key == "q") {
            // The comparison treats every kind ordered after BandPass as a non-filter stage, so q
            // may only follow one of the three filters.
            if (chain.empty() || chain.back().kind > EffectKind::BandPass)
                line.fail("q must follow lp, hp or bp");
            chain.back().b = line.number(value, key);
            // continue skips the push_back at the bottom, so q never becomes a stage of its own.
            continue;
        } else if (key == "echo") {
            const auto e = line.numbers(value, key, 2, 3);
            if (e[0] <= 0 || e[0] > 2) line.fail("echo delay must lie in 0..2 seconds");
            if (e[1] < 0 || e[1] >= 1) line.fail("echo feedback must lie in 0..1");
            // The values are delay, feedback and an optional wet level, which defaults to the
            // feedback. "echo=0.3,0.5" gives a 0.3 s delay with feedback 0.5 and wet level 0.5.
            fx.kind = EffectKind::Echo, fx.a = e[0], fx.b = e[1], fx.c = e.size() > 2 ? e[2] : e[1];
        } else if (key == "crush") {
            fx.kind = EffectKind::Crush, fx.a = line.number(value, key);
            if (fx.a < 1 || fx.a > 16) line.fail("crush takes 1 to 16 bits");
        } else if (key == "rate") {
            fx.kind = EffectKind::Rate, fx.a = line.number(value, key);
            if (fx.a < 100 || fx.a > sampleRate) line.fail("rate must lie in 100..44100 Hz");
        } else if (key == "drive") {
            fx.kind = EffectKind::Drive, fx.a = line.number(value, key);
            if (fx.a <= 0) line.fail("drive must be above 0");
        } else if (key == "gain") {
            fx.kind = EffectKind::Gain, fx.a = line.number(value, key);
        } else if (key == "reverse") {
            // reverse takes no amount, but it must still be written as a pair, so only the value
            // "on" is accepted.
            if (value != "on") line.fail("write reverse=on");
            fx.kind = EffectKind::Reverse;
        } else {
            line.fail("unknown effect '" + key + "'");
        }
        chain.push_back(fx);
    }
    // Plain words are rejected only after all keys have been parsed, so a bad key on the same line
    // is reported first.
    if (!line.args.empty()) line.fail("effects are written key=value");
    return chain;
}

bool readSharedSetting(const RecipeLine& line, SharedSettings& settings) {
    const std::string& d = line.directive;
    if (d == "seed") {
        line.expectArgs(1);
        // The seed is read as a double and then converted to 32 bits.
        settings.seed = static_cast<std::uint32_t>(line.number(line.args[0], d));
    } else if (d == "peak") {
        line.expectArgs(1);
        settings.peak = line.number(line.args[0], d);
        if (settings.peak < 0 || settings.peak > 1) line.fail("peak must lie in 0..1");
    } else if (d == "quality") {
        line.expectArgs(1);
        settings.quality = line.number(line.args[0], d);
        // qualityGiven lets the caller tell an explicit "quality 0" from the default value of 0.
        settings.qualityGiven = true;
        if (settings.quality < -0.1 || settings.quality > 1) line.fail("quality must lie in -0.1..1");
    } else {
        return false;
    }
    return true;
}

} // namespace soundgen
