// Music recipes (".song"): instruments, patterns of note steps, an order of patterns and a
// master chain. A song renders as an exact loop: notes that ring past the end sound at the
// start, and the effects run circularly. Its twin ("twin" line) is the same loop heard from
// the next room, made from the finished track so both have the same length in samples.
#pragma once

#include "EffectRecipe.h"

namespace soundgen {

RenderedSound renderSong(const std::vector<RecipeLine>& lines, bool twin);

// MIDI-style note number of a name such as "c4", "f#3" or "bb2"; -1 if it is not one.
int noteNumber(const std::string& name);

} // namespace soundgen
