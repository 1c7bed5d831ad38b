// Sound synthesis: renders a sound recipe into an audio clip (mono float samples at the recipe's rate).
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_recipe.h"

#include <memory>

namespace df {

// The same recipe always gives the same samples (noise comes from the recipe's seed). The loudest sample
// is the recipe's peak; a looping recipe's last sample runs smoothly into its first.
std::shared_ptr<const AudioClip> synthesize(const SoundRecipe& recipe);

} // namespace df
