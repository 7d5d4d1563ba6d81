// Parsing and rendering of sound effect recipes.
#include "EffectRecipe.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

// Reads all lines first, collecting length, shared settings, layers and the fx chain, and only
// then renders, so directives may come in any order.
RenderedSound renderEffect(const std::vector<RecipeLine>& lines) {
    RenderedSound sound;
    // A value of -1 means the recipe gave no length, or no crossfade.
    double length = -1, crossfade = -1;
    bool loop = false;
    SharedSettings shared;
    // An unset quality keeps the RenderedSound default of 0.2.
    shared.quality = sound.quality;
    std::vector<Voice> layers;
    std::vector<int> layerLines;
    std::vector<Effect> chain;
    const RecipeLine* lengthLine = nullptr;

    for (const RecipeLine& line : lines) {
        const std::string& d = line.directive;
        if (d == "length" || d == "loop") {
            // "length" and "loop" share one slot, so giving both is also reported as a duplicate.
            if (lengthLine)
                line.fail("length given twice (first on line " + std::to_string(lengthLine->lineNo) + ")");
            line.expectArgs(1);
            length = line.number(line.args[0], d);
            if (length <= 0 || length > 60) line.fail(d + " must lie in 0..60 seconds");
            loop = d == "loop";
            lengthLine = &line;
            // Only a loop accepts a key (xfade); any key on a "length" line fails.
            for (const auto& [key, value] : line.keys) {
                if (loop && key == "xfade")
                    crossfade = line.number(value, key);
                else
                    line.fail("unknown key '" + key + "'");
            }
            // An unset crossfade (-1) passes; "loop 1 xfade=0.6" fails because 0.6 > 0.5.
            if (loop && (crossfade > length / 2)) line.fail("xfade must be at most half the loop");
        } else if (readSharedSetting(line, shared)) {
        } else if (d == "layer") {
            line.expectArgs(1);
            layers.push_back(parseVoice(line, line.args[0]));
            const Wave wave = layers.back().wave;
            // Noise and speech layers may omit freq=.
            if (layers.back().freq.empty() && wave != Wave::Noise && wave != Wave::Speech)
                line.fail("a " + line.args[0] + " layer needs freq=");
            layerLines.push_back(line.lineNo);
        } else if (d == "fx") {
            const auto more = parseEffects(line);
            chain.insert(chain.end(), more.begin(), more.end());
        } else {
            line.fail("unknown directive '" + d + "' (length, loop, seed, peak, quality, layer, fx)");
        }
    }
    // Errors after the loop are reported against the first line's file name.
    const std::string file = lines.empty() ? std::string("recipe") : lines.front().file;
    if (layers.empty())
        throw RecipeError(file, lines.empty() ? 1 : lines.back().lineNo, "no layer in the recipe");

    // Without a length the sound lasts as long as its longest layer.
    if (length < 0) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const Voice& v = layers[i];
            double own = v.length;
            // A speech layer without len= lasts as long as its own samples.
            if (own < 0 && v.wave == Wave::Speech) own = static_cast<double>(v.samples.size()) / sampleRate;
            if (own < 0)
                throw RecipeError(file, layerLines[i], "layer needs len= when the recipe gives no length");
            // The natural length is the latest layer end: a layer starting at 0.2 lasting 0.5 and
            // another starting at 0 lasting 0.6 give 0.7.
            length = std::max(length, v.start + own);
        }
    }
    // The default crossfade is min(0.1, length/4), e.g. 0.05 s for a 0.2 s loop.
    if (loop && crossfade < 0) crossfade = std::min(0.1, length / 4);
    // The codec's error is largest at the stream's two ends, where a loop joins itself; a finer
    // quality keeps that step inaudible, and loops are short.
    sound.quality = loop && !shared.qualityGiven ? 0.6 : shared.quality;

    // n samples make up the sound itself; a loop renders `extra` crossfade samples past it, and
    // foldLoop later folds them back into the first n.
    const auto n = static_cast<std::size_t>(std::llround(length * sampleRate));
    const auto extra = loop ? static_cast<std::size_t>(std::llround(crossfade * sampleRate)) : 0;
    std::vector<float> buf(n + extra, 0.0f);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Voice v = layers[i];
        if (v.start >= length) throw RecipeError(file, layerLines[i], "layer starts after the sound ends");
        double span = v.length;
        if (span < 0)
            span = v.wave == Wave::Speech ? static_cast<double>(v.samples.size()) / sampleRate
                                          : length + static_cast<double>(extra) / sampleRate - v.start;
        if (!v.hasEnv && !loop) {
            // One-shots get short ramps at both ends so a layer never starts or stops with a click.
            v.env = {0.002, 0, 1, 0.005};
            v.hasEnv = true;
        }
        // The gate closes one release time before the span ends so the release fits inside it:
        // span 0.5 with release 0.005 gives 0.495.
        const double gate = std::max(0.0, span - (v.hasEnv ? v.env.release : 0.0));
        // Each layer gets its own seed from the shared seed and its index, so layers differ but
        // the same recipe renders the same way each time.
        renderVoice(v, 0, gate, buf, std::lround(v.start * sampleRate), false,
                    shared.seed * 7919u + static_cast<std::uint32_t>(i));
    }
    applyEffects(buf, chain, false);
    if (loop) {
        foldLoop(buf, n);
    } else {
        // sampleRate/200 is 5 ms (220 samples at 44.1 kHz); the gain falls to 0 on the very last
        // sample.
        const std::size_t fade = std::min<std::size_t>(buf.size(), sampleRate / 200);
        for (std::size_t i = 0; i < fade; ++i)
            buf[buf.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    // Normalisation runs after the fold or fade, so the peak setting applies to the final samples.
    normalize(buf, shared.peak);
    sound.samples = std::move(buf);
    return sound;
}

} // namespace soundgen
