// Oscillators, envelopes, biquad filters and the effect chain of the sound tool.
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Removes the step discontinuity of a naive square or saw (polynomial band-limited step).
double polyBlep(double t, double dt) {
    // dt is the phase advance per sample. A zero or negative step means no edge can be crossed, so
    // no correction is applied.
    if (dt <= 0) return 0;
    // Just after the jump at phase 0, t/dt runs from 0 to 1 and the correction falls from -1 to 0.
    // The branch below mirrors this just before the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

// RBJ biquad; coefficients are recomputed while a cut-off sweeps.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void set(FilterKind kind, double freq, double q) {
        // The cut-off is kept between 10 Hz and 45% of the sample rate, below the Nyquist limit. Q
        // has a floor so alpha stays finite.
        freq = std::clamp(freq, 10.0, sampleRate * 0.45);
        q = std::max(q, 0.05);
        const double w = twoPi * freq / sampleRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double n0, n1, n2;
        switch (kind) {
        case FilterKind::LowPass:
            n0 = (1 - cw) / 2, n1 = 1 - cw, n2 = (1 - cw) / 2;
            break;
        case FilterKind::HighPass:
            n0 = (1 + cw) / 2, n1 = -(1 + cw), n2 = (1 + cw) / 2;
            break;
        default:
            // The default case is the band-pass, whose numerator ±alpha gives unit gain at the
            // centre frequency.
            n0 = alpha, n1 = 0, n2 = -alpha;
            break;
        }
        // All coefficients are divided by a0, so process needs no leading output coefficient.
        const double a0 = 1 + alpha;
        b0 = n0 / a0, b1 = n1 / a0, b2 = n2 / a0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    }
    double process(double x) {
        // This is direct form I. The last two inputs and outputs are state, so one Biquad must
        // serve only one signal path.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

} // namespace

// u from 0 to 1 is spread evenly over the segments. With points {100, 400, 1600} and u = 0.25, u
// becomes 0.5 in segment 0, giving 200 when exponential or 250 when linear. At u = 1 the index is
// capped, and the result is 1600.
double Sweep::at(double u) const {
    if (points.empty()) return 0;
    if (points.size() == 1) return points[0];
    u = std::clamp(u, 0.0, 1.0) * static_cast<double>(points.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(u), points.size() - 2);
    const double f = u - static_cast<double>(i), a = points[i], b = points[i + 1];
    // A segment with a point at 0 or below falls back to linear interpolation.
    if (exponential && a > 0 && b > 0) return a * std::pow(b / a, f);
    return a + (b - a) * f;
}

// Attack 0.01, decay 0.1, sustain 0.5 and gate 0.05 reach 1 - 0.5 × 0.04 / 0.1 = 0.8 at the gate.
// With a 0.2 release the level is 0.4 at gate + 0.1 and 0 from gate + 0.2.
double Envelope::level(double t, double gate) const {
    auto held = [&](double s) {
        if (s < attack) return s / attack;
        // A zero attack or decay is never divided by, because the matching `<` test is already
        // false for it.
        if (s < attack + decay) return 1.0 - (1.0 - sustain) * (s - attack) / decay;
        return sustain;
    };
    if (t < 0) return 0;
    if (t < gate) return held(t);
    const double from = held(gate);
    // Without a release the sound stops dead at the gate.
    if (release <= 0 || t >= gate + release) return 0;
    return from * (1.0 - (t - gate) / release);
}

double soundingTime(const Voice& voice, double gate) {
    // A voice without an envelope stops at the gate, since it has no release.
    return gate + (voice.hasEnv ? voice.env.release : 0.0);
}

void renderVoice(const Voice& v, double pitch, double gate, std::vector<float>& out, long start, bool wrap,
                 std::uint32_t seed) {
    if (out.empty()) return;
    // A voice always renders at least one sample, even with a gate of 0.
    const double span = std::max(soundingTime(v, gate), 1.0 / sampleRate);
    long count = static_cast<long>(std::ceil(span * sampleRate));
    // Speech plays its stored samples once and cannot run past them.
    if (v.wave == Wave::Speech) count = std::min<long>(count, static_cast<long>(v.samples.size()));
    const long size = static_cast<long>(out.size());

    Random rng(seed);
    std::vector<Biquad> filters(v.filters.size());
    // A sweep is transposed so its first point becomes the note. freq=200>400 played at 300 Hz
    // gives a scale of 1.5 and a sweep from 300 to 600.
    const double sweepScale =
        (pitch > 0 && !v.freq.empty() && v.freq.first() > 0) ? pitch / v.freq.first() : 1.0;
    double phase = 0, modPhase = 0, held = 0, chopLevel = 0;
    // A one-pole smoothing factor with about a 1 ms time constant, so the chop gate ramps instead
    // of clicking.
    const double chopSmooth = 1.0 - std::exp(-1.0 / (0.001 * sampleRate));

    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double u = t / span;
        // Filter coefficients are refreshed only every 16 samples while the cut-off sweeps.
        if (i % 16 == 0)
            for (std::size_t k = 0; k < filters.size(); ++k)
                filters[k].set(v.filters[k].kind, v.filters[k].cutoff.at(u), v.filters[k].q);

        double f = v.freq.empty() ? pitch : v.freq.at(u) * sweepScale;
        if (!v.arp.empty() && v.arpRate > 0) {
            // The arp offsets are in semitones and step through at arpRate per second, wrapping
            // around the list.
            const auto step = static_cast<std::size_t>(t * v.arpRate) % v.arp.size();
            f *= std::pow(2.0, v.arp[step] / 12.0);
        }
        // Vibrato depth is in semitones and swings the pitch up and down around f.
        if (v.vibDepth != 0) f *= std::pow(2.0, v.vibDepth * std::sin(twoPi * v.vibRate * t) / 12.0);
        const double dt = f / sampleRate;

        double p = phase;
        // FM here shifts the carrier phase by a sine of the modulator. The modulator runs at
        // fmRatio times the current frequency, and p is wrapped back into 0..1.
        if (v.fmIndex != 0) {
            p += v.fmIndex * std::sin(twoPi * modPhase);
            p -= std::floor(p);
            modPhase += dt * v.fmRatio;
            modPhase -= std::floor(modPhase);
        }
        double s = 0;
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(twoPi * p);
            break;
        case Wave::Square: {
            // There are two band-limited edges: the rise at phase 0, and the fall at the duty
            // point, whose phase q is measured from that point.
            s = p < v.duty ? 1.0 : -1.0;
            s += polyBlep(p, dt);
            double q = p - v.duty;
            q -= std::floor(q);
            s -= polyBlep(q, dt);
            break;
        }
        case Wave::Saw:
            s = 2.0 * p - 1.0 - polyBlep(p, dt);
            break;
        case Wave::Triangle:
            // The triangle runs -1 → 1 → -1 with no edge correction, since it has no jumps.
            s = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
            break;
        case Wave::Noise:
            // With a pitch, a new random value is held for each cycle and changes when the phase
            // is about to wrap. Without freq= it changes every sample.
            if (v.freq.empty() || phase + dt >= 1.0 || i == 0) held = rng.bipolar();
            s = held;
            break;
        case Wave::Speech:
            s = v.samples[static_cast<std::size_t>(i)];
            break;
        }
        phase += dt;
        phase -= std::floor(phase);

        for (auto& filter : filters)
            s = filter.process(s);

        double level = v.gain * (v.hasEnv ? v.env.level(t, gate) : 1.0);
        // Tremolo only lowers the level, by up to tremDepth at the peak of its sine.
        if (v.tremDepth != 0) level *= 1.0 - v.tremDepth * (0.5 + 0.5 * std::sin(twoPi * v.tremRate * t));
        if (v.chopRate > 0) {
            double c = t * v.chopRate;
            c -= std::floor(c);
            // chopLevel starts at 0, so a chopped voice fades in over its first millisecond.
            chopLevel += ((c < v.chopDuty ? 1.0 : 0.0) - chopLevel) * chopSmooth;
            level *= chopLevel;
        }
        long at = start + i;
        // The double modulo maps negative positions too, so a note starting before 0 lands at the
        // end of the buffer.
        if (wrap)
            at = ((at % size) + size) % size;
        else if (at < 0 || at >= size)
            continue;
        // Voices are added to what is already there, so overlapping notes and tracks mix.
        out[static_cast<std::size_t>(at)] += static_cast<float>(s * level);
    }
}

namespace {

// One pass of a stage over the buffer; the state persists between passes.
struct Stage {
    // The stage holds a reference, so it must not outlive the Effect it was made from.
    const Effect& fx;
    Biquad filter;
    std::vector<float> delay;
    std::size_t delayPos = 0;
    double heldValue = 0, holdPhase = 1.0;

    explicit Stage(const Effect& e) : fx(e) {
        // The echo buffer is delay × rate samples long and at least 1: 0.25 s gives 11025 samples
        // at 44.1 kHz.
        if (e.kind == EffectKind::Echo)
            delay.assign(std::max<std::size_t>(1, static_cast<std::size_t>(e.a * sampleRate)), 0.0f);
    }

    // A sweeping filter follows the position in the buffer: cut-off point i/n, recomputed every 16
    // samples. Non-filter kinds map to LowPass in `kind`, which only the filter cases use.
    void run(std::vector<float>& buf, bool write) {
        const double n = static_cast<double>(buf.size());
        FilterKind kind = fx.kind == EffectKind::HighPass   ? FilterKind::HighPass
                          : fx.kind == EffectKind::BandPass ? FilterKind::BandPass
                                                            : FilterKind::LowPass;
        for (std::size_t i = 0; i < buf.size(); ++i) {
            double x = buf[i], y = x;
            switch (fx.kind) {
            case EffectKind::LowPass:
            case EffectKind::HighPass:
            case EffectKind::BandPass:
                if (i % 16 == 0) filter.set(kind, fx.sweep.at(static_cast<double>(i) / n), fx.b);
                y = filter.process(x);
                break;
            case EffectKind::Echo: {
                // The delay line stores input plus feedback, so repeats decay by b each pass. The
                // output adds only the delayed signal at the wet level c.
                const double d = delay[delayPos];
                const double fed = x + fx.b * d;
                delay[delayPos] = static_cast<float>(fed);
                delayPos = (delayPos + 1) % delay.size();
                y = x + fx.c * d;
                break;
            }
            case EffectKind::Crush: {
                // 2^(bits-1) levels per unit amplitude. Crush 8 turns 0.3 into round(38.4)/128 ≈
                // 0.297.
                const double levels = std::pow(2.0, fx.a - 1);
                y = std::round(x * levels) / levels;
                break;
            }
            case EffectKind::Rate:
                // Sample and hold at fx.a Hz: 11025 at 44.1 kHz holds each captured value for four
                // samples. holdPhase starts at 1, so the first sample is captured.
                holdPhase += fx.a / sampleRate;
                if (holdPhase >= 1.0) {
                    holdPhase -= std::floor(holdPhase);
                    heldValue = x;
                }
                y = heldValue;
                break;
            case EffectKind::Drive:
                // The output is normalized so an input of 1 stays 1. Drive 2 turns 0.5 into
                // tanh(1) / tanh(2) ≈ 0.79.
                y = std::tanh(fx.a * x) / std::tanh(fx.a);
                break;
            case EffectKind::Gain:
                y = x * fx.a;
                break;
            case EffectKind::Reverse:
                // Reverse is handled in applyEffects, so a stage of that kind leaves the samples
                // unchanged.
                break;
            }
            if (write) buf[i] = static_cast<float>(y);
        }
    }
};

} // namespace

void applyEffects(std::vector<float>& buf, const std::vector<Effect>& chain, bool circular) {
    for (const Effect& fx : chain) {
        // Reversal happens at its place in the chain, so stages before and after it see the sound
        // in opposite directions.
        if (fx.kind == EffectKind::Reverse) {
            std::reverse(buf.begin(), buf.end());
            continue;
        }
        Stage stage(fx);
        // A circular chain first runs one pass without writing. Filter, echo and hold state then
        // stand as at the loop's end, so tails from the end carry into the start of the written
        // pass.
        if (circular) stage.run(buf, false);
        stage.run(buf, true);
    }
}

void normalize(std::vector<float>& buf, double peak) {
    float top = 0;
    for (float s : buf)
        top = std::max(top, std::fabs(s));
    if (top <= 1e-9f || peak <= 0) return;
    const float k = static_cast<float>(peak / top);
    for (float& s : buf)
        s *= k;
}

// The part beyond n is blended into the first samples, and the buffer is then cut to n. A
// 1100-sample buffer with n = 1000 blends 100 samples.
void foldLoop(std::vector<float>& buf, std::size_t n) {
    if (buf.size() <= n) return;
    const std::size_t x = std::min(buf.size() - n, n);
    for (std::size_t i = 0; i < x; ++i) {
        // Equal-power crossfade: the tail (which continues sample n - 1) fades into the head.
        const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(x);
        // Sample-centre values of u keep the weights away from exactly 0 and 1. Since sin² + cos²
        // = 1, the blend keeps the power of uncorrelated sound steady.
        const double in = std::sin(u * std::numbers::pi / 2), out = std::cos(u * std::numbers::pi / 2);
        buf[i] = static_cast<float>(buf[i] * in + buf[n + i] * out);
    }
    buf.resize(n);
}

} // namespace soundgen
