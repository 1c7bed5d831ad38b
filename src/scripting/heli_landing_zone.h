// HeliLandingZone: the landing zone of a helicopter mission. The craft set down inside its volume and
// resting there completes the mission.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"

namespace df {

class Collider;
class HelicopterController;
class TimeScript;

// A low trigger box on the ground. The craft counts as set down while one of its colliders is inside the
// volume, it stands upright (its up axis within 30° of the world's) and it moves slower than restSpeed;
// once it has been so for settleSeconds of game time, the mission's clock stops, the craft can no longer
// crash, `onLanded` is raised and the mission completes completeDelay seconds later. Once only.
class HeliLandingZone final : public Behaviour {
    DF_TYPE(HeliLandingZone)

public:
    static void describe(TypeBuilder<HeliLandingZone>& type);

    static constexpr float kUprightUp = 0.866f; // cos 30°

    Handle<HelicopterController> helicopter; // the craft to set down here
    Handle<TimeScript> timer;                // the mission's clock, stopped on landing (may be empty)
    float restSpeed = 1.0f;                  // m/s
    float settleSeconds = 1.5f;
    float completeDelay = 2.0f;
    Event onLanded;

    bool landed() const { return m_landed; }
    // Whether the craft is inside the volume now.
    bool craftInside() const { return m_inside > 0; }

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void fixedUpdate() override;

private:
    bool isCraft(Collider& collider) const;
    void land();

    int m_inside = 0; // the craft's colliders inside the volume
    float m_restingFor = 0.0f;
    bool m_landed = false;
};

} // namespace df
