// Parsing and rendering of songs.
#include "Song.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace soundgen {

namespace {

struct NoteEvent {
    // step is the index of the note's first step within its track; steps is how long it holds,
    // lengthened by each '-' that follows it.
    int step = 0;
    int steps = 1;
    std::vector<double> freqs; // empty: the instrument's own pitch ("x")
};

struct Track {
    std::string instrument;
    std::vector<NoteEvent> notes;
    int steps = 0; // a track shorter than its pattern repeats to fill it
    // The line is kept so the divisibility check after parsing can report the error against this
    // track's own line.
    const RecipeLine* line = nullptr;
};

struct Pattern {
    int steps = 0; // the longest track
    std::vector<Track> tracks;
};

// Plays `p` from step `offset` for `steps` steps, repeating it as needed.
struct Placement {
    // offset is the song step where this pass starts. steps is the span of the whole group played
    // together, so a shorter pattern repeats to fill it.
    const Pattern* pattern;
    long offset;
    int steps;
};

// Note 69 is 440 Hz, and every 12 notes double the frequency: 81 gives 880 Hz and 60 (c4) about
// 261.63 Hz.
double noteFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

Track parseTrack(const RecipeLine& line, const Voice& instrument) {
    Track track;
    track.instrument = line.directive;
    track.line = &line;
    int step = 0;
    // canHold is true only right after a note or a hold. A '-' after a rest or at the start of the
    // line is an error.
    bool canHold = false;
    if (!line.keys.empty()) line.fail("pattern lines hold notes, not key=value pairs");
    for (const std::string& token : line.args) {
        // '|' is only a visual bar marker: it uses no step and does not end a held note.
        if (token == "|") continue;
        if (token == ".") {
            canHold = false;
        } else if (token == "-") {
            if (!canHold) line.fail("'-' holds a note, but none sounds at step " + std::to_string(step + 1));
            // A hold lengthens the last note instead of adding one. "c4 - . e4" gives c4 at step 0
            // for 2 steps and e4 at step 3 for 1 step, in a 4-step track.
            ++track.notes.back().steps;
        } else {
            NoteEvent ev;
            ev.step = step;
            if (token == "x") {
                // 'x' leaves freqs empty. It is allowed without freq= only for noise, which can
                // sound with no pitch.
                if (instrument.freq.empty() && instrument.wave != Wave::Noise)
                    line.fail("'x' plays the instrument's own pitch, but '" + line.directive +
                              "' has no freq=");
            } else {
                std::size_t from = 0;
                // A chord is written with '+', as in c4+e4+g4. The `<=` bound also reads the name
                // after the last '+'; a trailing '+' yields an empty name, which fails.
                while (from <= token.size()) {
                    std::size_t plus = token.find('+', from);
                    if (plus == std::string::npos) plus = token.size();
                    const std::string name = token.substr(from, plus - from);
                    const int note = noteNumber(name);
                    if (note < 0)
                        line.fail("'" + name + "' is not a note (like c4, f#3, bb2), '.', '-', 'x' or '|'");
                    ev.freqs.push_back(noteFrequency(note));
                    from = plus + 1;
                }
            }
            track.notes.push_back(ev);
            canHold = true;
        }
        ++step;
    }
    // A line holding only '|' marks has no steps and fails, so every track has at least one step.
    if (step == 0) line.fail("no steps on the line");
    track.steps = step;
    return track;
}

} // namespace

// Worked values: c4 is 0 + 12 × 5 = 60, a4 is 69, f#3 is 54 and bb2 is 46. Octave digits 0..8 span
// c0 = 12 up to b8.
int noteNumber(const std::string& name) {
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') return -1;
    int note = semitone[name[0] - 'a'];
    std::size_t i = 1;
    // 'b' counts as a flat only when another character follows it, so "b4" is the note b, while
    // "bb2" is b flat.
    if (name[i] == '#')
        ++note, ++i;
    else if (name[i] == 'b' && i + 1 < name.size())
        --note, ++i;
    // Exactly one octave digit must remain after the optional accidental, so "c10" and "c#" both
    // give -1.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return -1;
    return note + 12 * (name[i] - '0' + 1);
}

// One pass over the lines fills in instruments, patterns, chains and the order. Then the step
// counts are checked, the patterns are laid out on a step grid, every note is rendered into one
// looping buffer and the effects are applied.
RenderedSound renderSong(const std::vector<RecipeLine>& lines, bool twin) {
    RenderedSound sound;
    SharedSettings shared;
    // Songs default to quality 0.2 instead of the SharedSettings value of 0; a quality line still
    // overrides it.
    shared.quality = 0.2;
    double bpm = 120;
    int beat = 4;
    std::map<std::string, Voice> instruments;
    std::map<std::string, Pattern> patterns;
    std::vector<std::vector<std::string>> order; // each entry: patterns played together
    std::vector<Effect> chain, twinChain;
    bool hasTwin = false;
    Pattern* current = nullptr;
    const RecipeLine* orderLine = nullptr;
    static const char* directives[] = {"bpm",  "beat", "seed", "peak",    "quality",
                                       "inst", "fx",   "twin", "pattern", "order"};

    for (const RecipeLine& line : lines) {
        const std::string& d = line.directive;
        if (d == "bpm") {
            line.expectArgs(1);
            bpm = line.number(line.args[0], d);
            if (bpm < 20 || bpm > 400) line.fail("bpm must lie in 20..400");
        } else if (d == "beat") {
            line.expectArgs(1);
            beat = static_cast<int>(line.number(line.args[0], d));
            if (beat < 1 || beat > 16) line.fail("beat (steps per beat) must lie in 1..16");
        } else if (readSharedSetting(line, shared)) {
        } else if (d == "inst") {
            line.expectArgs(2);
            // Directives are matched before instrument names in the loop, so an instrument named
            // like a directive could never receive notes; such names are refused here.
            for (const char* reserved : directives)
                if (line.args[0] == reserved)
                    line.fail("'" + line.args[0] + "' is a directive, not an instrument name");
            if (instruments.count(line.args[0])) line.fail("instrument '" + line.args[0] + "' defined twice");
            Voice v = parseVoice(line, line.args[1]);
            if (v.wave == Wave::Speech) line.fail("songs have no speech instruments");
            // Instruments without env= get a 5 ms attack, full sustain and a 20 ms release, so
            // note starts and ends do not click.
            if (!v.hasEnv) v.env = {0.005, 0, 1, 0.02}, v.hasEnv = true;
            instruments[line.args[0]] = std::move(v);
        } else if (d == "fx") {
            const auto more = parseEffects(line);
            // Several fx lines add up into one chain in the order they are written, and twin lines
            // do the same for the twin chain.
            chain.insert(chain.end(), more.begin(), more.end());
        } else if (d == "twin") {
            const auto more = parseEffects(line);
            twinChain.insert(twinChain.end(), more.begin(), more.end());
            hasTwin = true;
        } else if (d == "pattern") {
            line.expectArgs(1);
            if (patterns.count(line.args[0])) line.fail("pattern '" + line.args[0] + "' defined twice");
            // The pointer stays valid as more patterns are added, because std::map never moves its
            // elements.
            current = &patterns[line.args[0]];
        } else if (d == "order") {
            if (line.args.empty()) line.fail("order names the patterns to play");
            // Each word of an order line is one step of the sequence, and '+' joins patterns that
            // play at the same time. "a a+b" plays a, then a and b together.
            for (const std::string& entry : line.args) {
                std::vector<std::string> together;
                std::size_t from = 0;
                while (from <= entry.size()) {
                    std::size_t plus = entry.find('+', from);
                    if (plus == std::string::npos) plus = entry.size();
                    const std::string name = entry.substr(from, plus - from);
                    if (!patterns.count(name)) line.fail("unknown pattern '" + name + "'");
                    // A pattern with no tracks has 0 steps, which the divisions below could not
                    // use, so it is rejected here.
                    if (patterns[name].tracks.empty()) line.fail("pattern '" + name + "' has no notes");
                    together.push_back(name);
                    from = plus + 1;
                }
                order.push_back(together);
            }
            orderLine = &line;
            // An order line closes the current pattern, so note lines after it fail until a new
            // pattern line appears.
            current = nullptr;
        } else if (instruments.count(d)) {
            // Instruments must be defined before any note line that uses them, since the name is
            // looked up at this point.
            if (!current) line.fail("notes for '" + d + "' outside a pattern");
            current->tracks.push_back(parseTrack(line, instruments[d]));
            // A pattern is as long as its longest track; shorter tracks must divide that length,
            // which is checked after parsing.
            current->steps = std::max(current->steps, current->tracks.back().steps);
        } else {
            line.fail("unknown directive or instrument '" + d + "'");
        }
    }
    // Errors raised after parsing are reported at the last line of the file.
    const std::string file = lines.empty() ? std::string("song") : lines.front().file;
    const int last = lines.empty() ? 1 : lines.back().lineNo;
    if (!orderLine) throw RecipeError(file, last, "no order line");
    if (twin && !hasTwin) throw RecipeError(file, last, "no twin line: this song has no twin");

    // Short tracks repeat within their pattern; patterns played together repeat within the longest.
    for (const auto& [name, p] : patterns)
        for (const Track& track : p.tracks)
            if (p.steps % track.steps != 0)
                track.line->fail("line has " + std::to_string(track.steps) +
                                 " steps, which does not divide its pattern's " + std::to_string(p.steps));
    // Each group in the order takes the span of its longest pattern. Every pattern in the group
    // gets the same offset, and totalSteps advances by that span.
    std::vector<Placement> placements;
    long totalSteps = 0;
    for (const auto& together : order) {
        int longest = 0;
        for (const std::string& name : together)
            longest = std::max(longest, patterns[name].steps);
        for (const std::string& name : together) {
            if (longest % patterns[name].steps != 0)
                orderLine->fail("pattern '" + name + "' (" + std::to_string(patterns[name].steps) +
                                " steps) does not divide the " + std::to_string(longest) +
                                " steps it plays with");
            placements.push_back({&patterns[name], totalSteps, longest});
        }
        totalSteps += longest;
    }

    // Samples per step are rounded to a whole number. At 120 bpm with 4 steps per beat, 44100 × 60
    // / 120 / 4 = 5512.5 rounds to 5513.
    const auto stepSamples = static_cast<long>(std::lround(sampleRate * 60.0 / bpm / beat));
    const double seconds = static_cast<double>(totalSteps * stepSamples) / sampleRate;
    // For example, 64 steps of 5513 samples give 352832 samples, about 8.0 s, well inside the 120
    // s limit.
    if (seconds > 120) orderLine->fail("the song lasts " + std::to_string(seconds) + " s; at most 120 s");

    std::vector<float> buf(static_cast<std::size_t>(totalSteps * stepSamples), 0.0f);
    sound.quality = shared.quality;
    // Each rendered note, and each tone of a chord, takes the next seed. Noise differs from note
    // to note but comes out the same for the same seed line.
    std::uint32_t eventSeed = shared.seed * 2654435761u;
    for (const Placement& place : placements) {
        for (const Track& track : place.pattern->tracks) {
            const Voice& v = instruments[track.instrument];
            // A track shorter than the placement repeats. A 4-step track in a 16-step span starts
            // again at steps 0, 4, 8 and 12.
            for (long from = 0; from < place.steps; from += track.steps) {
                for (const NoteEvent& ev : track.notes) {
                    const long start = (place.offset + from + ev.step) * stepSamples;
                    const double gate = static_cast<double>(ev.steps * stepSamples) / sampleRate;
                    // An 'x' note renders at pitch 0, which makes renderVoice use the instrument's
                    // own freq= sweep unscaled.
                    if (ev.freqs.empty()) renderVoice(v, 0, gate, buf, start, true, ++eventSeed);
                    for (double f : ev.freqs)
                        renderVoice(v, f, gate, buf, start, true, ++eventSeed);
                }
            }
        }
    }
    // The master chain runs circularly and before normalization. The twin chain then works on the
    // normalized track and is not normalized again.
    applyEffects(buf, chain, true);
    normalize(buf, shared.peak);
    if (twin) applyEffects(buf, twinChain, true);
    sound.samples = std::move(buf);
    return sound;
}

} // namespace soundgen
