// The scene's light and air, one per scene: ambient light, linear fog and the sky gradient.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

namespace df {

class RenderSettings : public Behaviour {
    DF_TYPE(RenderSettings)

public:
    static void describe(TypeBuilder<RenderSettings>& type);

    // The settings of the scene: the first enabled one on an active object; null when there is none.
    static RenderSettings* find(World& world);

    glm::vec4 ambientColor{0.42f, 0.44f, 0.48f, 1.0f};
    glm::vec4 fogColor{0.74f, 0.82f, 0.90f, 1.0f};
    float fogStart = 60.0f; // metres from the camera where fog begins
    float fogEnd = 250.0f;  // metres where it is total; at or below fogStart: no fog
    glm::vec4 skyTopColor{0.32f, 0.52f, 0.80f, 1.0f};
    glm::vec4 skyHorizonColor{0.74f, 0.82f, 0.90f, 1.0f};
    glm::vec4 groundColor{0.40f, 0.38f, 0.33f, 1.0f}; // the sky below the horizon
};

} // namespace df
