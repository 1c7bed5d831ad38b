// One-shot sounds through the world's AudioSystem.
#include "platform/kit/one_shot_sound.h"

#include "platform/audio/audio_system.h"
#include "platform/engine/world.h"

namespace df {

// Plays a named clip through the world's AudioSystem and returns false at the first thing missing:
// a clip name, the system or the loaded clip. The empty name is caught before the clip library is
// asked for it.
bool OneShotSound::play(World& world, std::string clip, glm::vec3 at, float volume, float spatialBlend, float pitch,
                        float minDistance, float maxDistance) {
    if (clip.empty()) return false;
    AudioSystem* audio = world.system<AudioSystem>();
    if (!audio) return false;
    auto loaded = audio->clips().clip(clip);
    if (!loaded) return false;
    audio->playClipAtPoint(std::move(loaded), at, volume, spatialBlend, pitch, minDistance, maxDistance);
    return true;
}

} // namespace df
