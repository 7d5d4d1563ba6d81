// The sound tool's synthesis core: oscillator voices with envelopes, pitch sweeps, modulation
// and per-voice filters, plus the effect chain applied to a whole rendered sound.
// Everything works on mono float buffers at 44.1 kHz; noise is seeded, so renders repeat exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int sampleRate = 44100;

// A value that moves through evenly spaced points over a span of time (one point: constant).
struct Sweep {
    std::vector<double> points;
    bool exponential = true; // geometric between points (pitches, cut-offs); linear otherwise

    bool empty() const { return points.empty(); }
    double first() const { return points.front(); }
    double at(double u) const; // u in 0..1 across the span
};

enum class Wave { Sine, Square, Saw, Triangle, Noise, Speech };

// Attack, decay to the sustain level while held, release after the gate closes.
struct Envelope {
    double attack = 0.002, decay = 0.0, sustain = 1.0, release = 0.005;
    double level(double t, double gate) const;
};

enum class FilterKind { LowPass, HighPass, BandPass };

struct FilterSpec {
    FilterKind kind = FilterKind::LowPass;
    Sweep cutoff; // Hz over the span it runs over
    double q = 0.707;
};

// One sounding layer of an effect, or one instrument of a song.
struct Voice {
    Wave wave = Wave::Sine;
    Sweep freq; // Hz over the voice's sounding time; for noise, the sample-and-hold rate
    double duty = 0.5;
    Envelope env;
    bool hasEnv = false; // without one, loops sound at a constant level
    double gain = 1.0;
    double vibRate = 0, vibDepth = 0;   // Hz, semitones
    double tremRate = 0, tremDepth = 0; // Hz, 0..1
    double chopRate = 0, chopDuty = 0.5;
    std::vector<double> arp; // semitone steps cycled at arpRate
    double arpRate = 0;
    double fmRatio = 0, fmIndex = 0;
    std::vector<FilterSpec> filters;
    double start = 0;           // seconds into the sound
    double length = -1;         // seconds; negative: natural length (speech) or to the end
    std::vector<float> samples; // the rendered speech, for Wave::Speech
};

// Renders `voice` into `out` from sample `start`, held for `gate` seconds and then released.
// `pitch` is the note frequency (0: the voice's own sweep). With `wrap` the voice mixes in
// modulo out.size(), so a note that rings past the end of a loop sounds at its start.
void renderVoice(const Voice& voice, double pitch, double gate, std::vector<float>& out, long start,
                 bool wrap, std::uint32_t seed);

// Seconds a voice sounds for when held `gate` seconds.
double soundingTime(const Voice& voice, double gate);

enum class EffectKind { LowPass, HighPass, BandPass, Echo, Crush, Rate, Drive, Gain, Reverse };

struct Effect {
    EffectKind kind = EffectKind::Gain;
    Sweep sweep;    // filter cut-off over the whole buffer
    double a = 0;   // echo delay / crush bits / hold rate / drive / gain
    double b = 0;   // echo feedback / filter q
    double c = 1.0; // echo wet level
};

// Runs the chain in order over `buf`. `circular` treats the buffer as a loop: each stage runs
// over it once to settle its state and then again for real, so the end flows into the start.
void applyEffects(std::vector<float>& buf, const std::vector<Effect>& chain, bool circular);

// Scales to the given peak (no change for silence or a peak of 0).
void normalize(std::vector<float>& buf, double peak);

// Folds a render of n + x samples into a loop of n: the tail is crossfaded over the head.
void foldLoop(std::vector<float>& buf, std::size_t n);

// The seeded generator of every random value in a render.
struct Random {
    std::uint32_t state;
    explicit Random(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float bipolar() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }
};

} // namespace soundgen
