// Renders a sound recipe into samples.
#pragma once

#include <vector>

#include "tools/sounds/SoundRecipe.h"

namespace vantorel::tools {

// Sample rate of the game's sounds.
inline constexpr int SoundSampleRate = 44100;

// Interleaved float samples (one or two channels), peak-normalised to the recipe's gain. The same
// recipe always renders the same samples: noise comes from the recipe's seed.
std::vector<float> RenderRecipe(const SoundRecipe& recipe, int sampleRate = SoundSampleRate);

}  // namespace vantorel::tools
