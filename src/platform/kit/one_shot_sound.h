// A positional one-shot player: a clip played once at a point in the world, owned by nobody.
#pragma once

#include <glm/glm.hpp>

#include <string>

namespace df {

class World;

class OneShotSound {
public:
    // Plays the clip once at `at` through the world's sound (nothing without one; an unknown clip is logged
    // once by the clip library). Volume 0..1; spatialBlend 0 flat, 1 placed; pitch the playback rate;
    // distances in metres: full volume within minDistance, fading out towards maxDistance. True when played.
    static bool play(World& world, std::string clip, glm::vec3 at, float volume = 1.0f, float spatialBlend = 1.0f,
                     float pitch = 1.0f, float minDistance = 1.0f, float maxDistance = 500.0f);
};

} // namespace df
