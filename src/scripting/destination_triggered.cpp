// DestinationTriggered: the diver in the destination volume, and the landing handed to the level.
#include "scripting/destination_triggered.h"

#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"

namespace df {

// Passes two independent signals on: the diver's entry goes to the mission controller, and a call
// to Triggered goes to the nearest LevelModel. Neither path checks the other, and an entry without
// a controller is dropped silently.
void DestinationTriggered::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Diver")) return;
    Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) return;
    // Set before completion is requested, so the flag is already up whenever the controller acts
    // on it.
    mission->DiverInTrigger = true;
    mission->completeAfter(kCompleteDelaySeconds);
}

void DestinationTriggered::Triggered() {
    if (type != TriggerType::OnGroundReached) return;
    if (LevelModel* level = gameObject().getComponentInParent<LevelModel>()) {
        level->OnReachedGround();
    } else {
        log::error("DestinationTriggered on " + gameObject().name() +
                   ": no LevelModel on it or above it to hand the landing to");
    }
}

} // namespace df
