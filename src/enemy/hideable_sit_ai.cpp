// HideableSitAI: "InTrigger" off when flesh leaves the volume.
#include "enemy/hideable_sit_ai.h"

#include "platform/anim/animator.h"
#include "platform/physics/collider.h"

namespace df {

void HideableSitAI::describe(TypeBuilder<HideableSitAI>& type) {
    type.field("EnemyAnimator", &HideableSitAI::EnemyAnimator);
}

void HideableSitAI::onTriggerExit(Collider& other) {
    if (!other.gameObject().compareTag("Flesh")) return;
    if (Animator* animator = EnemyAnimator.get()) animator->setBool("InTrigger", false);
}

} // namespace df
