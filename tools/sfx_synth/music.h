#pragma once
// The game's music loops, synthesised like the effects and as deterministic. Each loop ends where
// it begins: the notes that ring past its end are folded back onto its start, so it repeats
// without a seam.
#include <vector>

#include "tools/sfx_synth/synth.h"

namespace sfx {

// "music_theme" (16 s, play: bass, chords, a plucked arpeggio and light drums) and
// "music_calm" (12 s, the loading screen: soft chords and a slow bell line).
std::vector<Effect> MakeMusic();

}  // namespace sfx
