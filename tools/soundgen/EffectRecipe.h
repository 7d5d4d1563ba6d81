// Sound effect recipes (".sfx"): layers of voices mixed over a fixed or natural length, an
// effect chain, peak normalisation; a "loop" recipe is crossfaded so its end meets its start.
#pragma once

#include "RecipeLine.h"

#include <vector>

namespace soundgen {

struct RenderedSound {
    std::vector<float> samples; // mono, 44.1 kHz
    double quality = 0.2;       // vorbis VBR quality
};

RenderedSound renderEffect(const std::vector<RecipeLine>& lines);

} // namespace soundgen
