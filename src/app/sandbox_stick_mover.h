// The sandbox's stick mover: walks its object over the ground as two axes of the touch-input kit say
// (the on-screen joystick, or the movement keys that share its axes).
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <string>

namespace df::app {

// Pushing the stick up moves the object away from `view` (the camera), flattened onto the ground; with
// no view, up is +Z. The object turns to face where it goes and stays within the area.
class SandboxStickMover : public Behaviour {
    DF_TYPE(SandboxStickMover)
public:
    static void describe(TypeBuilder<SandboxStickMover>& type);

    void update() override;

    std::string horizontalAxis = "Joystick Move X";
    std::string verticalAxis = "Joystick Move Y";
    float speed = 4.0f;                // metres per second of game time at full deflection
    Handle<GameObject> view;           // whose facing "up" follows; may be empty
    glm::vec2 areaMin{-20.0f, -20.0f}; // world X and Z, metres
    glm::vec2 areaMax{20.0f, 20.0f};
    float travelled = 0.0f; // metres moved so far
};

} // namespace df::app
