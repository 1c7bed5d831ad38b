// DestinationTriggered: the destination volume of a sky-dive. The diver reaching it completes the mission;
// the level's ground-reached event calls Triggered, which hands the landing to the level's set-up.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>

namespace df {

class Collider;

enum class TriggerType : std::int32_t { OnGroundReached = 0 };

class DestinationTriggered : public Behaviour {
    DF_TYPE(DestinationTriggered)

public:
    static void describe(TypeBuilder<DestinationTriggered>& type);

    // Game time from the diver entering the volume to the complete dialog.
    static constexpr float kCompleteDelaySeconds = 0.1f;

    // What Triggered does. Files call it "triggerType": "type" names the component in a file.
    TriggerType type = TriggerType::OnGroundReached;

    // Bound to the level's ground-reached event: the LevelModel on this object or its nearest ancestor
    // that has one is told the diver is down.
    void Triggered();

    // The diver (tag "Diver") in the volume: the controller notes it, hides gp_4 and completes the
    // mission 0.1 s of game time later, with the time scale back at 1. Everything else is ignored, the
    // first-person player too.
    void onTriggerEnter(Collider& other) override;
};

} // namespace df
