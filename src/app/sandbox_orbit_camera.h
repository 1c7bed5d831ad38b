// The sandbox's camera rig: circles a point of the yard slowly, looking at it, so that the whole yard
// shows from every side.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

namespace df::app {

// The object sits `distance` metres from the focus horizontally and `height` metres above it, at a
// bearing that starts at `startAngle` and turns by `degreesPerSecond` of game time (0 holds the view).
class SandboxOrbitCamera : public Behaviour {
    DF_TYPE(SandboxOrbitCamera)
public:
    static void describe(TypeBuilder<SandboxOrbitCamera>& type);

    void start() override;
    void lateUpdate() override;

    glm::vec3 focus{0.0f};         // world metres
    float distance = 20.0f;        // metres
    float height = 8.0f;           // metres above the focus
    float startAngle = 180.0f;     // degrees about +Y; 0 puts the camera on the focus's +Z side
    float degreesPerSecond = 3.0f; // degrees of bearing per second of game time

    float bearing() const { return m_bearing; }

private:
    void place();

    float m_bearing = 0.0f; // degrees
};

} // namespace df::app
