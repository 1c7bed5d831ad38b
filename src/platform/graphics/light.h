// The sun: a directional light shining along its object's forward (+Z).
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

namespace df {

class Light : public Behaviour {
    DF_TYPE(Light)

public:
    static void describe(TypeBuilder<Light>& type);

    glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true; // casts a shadow map at the quality levels that have shadows
};

} // namespace df
