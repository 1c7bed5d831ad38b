// The switch volumes.
#include "scripting/switch_triggers.h"

#include "platform/physics/box_collider.h"

namespace df {

// Each volume sets one object or collider to a fixed state on entry, and nothing here sets it
// back. Entering again repeats the same call, and a null target is skipped.
void enabletrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameObject* shown = map.get()) shown->setActive(true);
}

void arrowdisable::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameObject* arrow = Arrow.get()) arrow->setActive(false);
}

void EdgeClimbTriggerActivate::onTriggerEnter(Collider&) {
    if (BoxCollider* target = triggerToActivate.get()) target->setEnabled(true);
}

} // namespace df
