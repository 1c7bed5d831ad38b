// Registration of the sound components, the "clip" asset kind and the check of the files under
// assets/sound/.
#pragma once

namespace df {

class TypeRegistry;

// Registers "AudioSource" and "AudioListener", the asset kind "clip" (sound/<name>.json recipes and
// sound/<name>.wav files) and the checker of sound/. Calling again is harmless.
void registerAudioTypes(TypeRegistry& registry);

} // namespace df
