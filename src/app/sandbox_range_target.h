// A knock-down target of the sandbox's firing range: a plate hinged at its foot that falls back when a round
// strikes it, lies there a few seconds and stands up again.
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/kit/kit_hits.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace df::app {

enum class RangeTargetState : std::uint8_t { Standing, Falling, Down, Rising };

// Sits on the plate's object, with the plate's collider, so that the kit's hits reach it; the object's
// origin is the hinge. Falling back tips the plate's top towards its own +Z (the target's back faces
// away from the firing line). Hits while it is not standing count for nothing.
class SandboxRangeTarget : public Behaviour, public KitBreakable {
    DF_TYPE(SandboxRangeTarget)
public:
    static void describe(TypeBuilder<SandboxRangeTarget>& type);

    float fallAngle = 85.0f;   // degrees the plate tips back about its local X axis
    float fallSeconds = 0.25f; // seconds of game time from upright to down
    float downSeconds = 3.0f;  // seconds of game time it lies down before it rises
    float riseSeconds = 0.6f;  // seconds of game time from down to upright
    std::string hitSound;      // clip played at the plate when a round knocks it down; "" = silent
    Event onKnockedDown;

    // A round's damage: any that does harm knocks a standing target down.
    void kitBreakableHit(float damage) override;

    RangeTargetState state() const { return m_state; }
    bool standing() const { return m_state == RangeTargetState::Standing; }
    // Knock-downs since the scene began.
    int hits() const { return m_hits; }
    // Degrees the plate leans back now, 0 upright .. fallAngle down.
    float tilt() const { return m_tilt; }

    void awake() override;
    void update() override;

private:
    void pose();

    glm::quat m_restRotation{1.0f, 0.0f, 0.0f, 0.0f}; // the plate's local rotation standing
    RangeTargetState m_state = RangeTargetState::Standing;
    float m_tilt = 0.0f;     // degrees
    float m_downLeft = 0.0f; // seconds of game time before it rises
    int m_hits = 0;
};

} // namespace df::app
