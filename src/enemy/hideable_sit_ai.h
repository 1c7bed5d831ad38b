// HideableSitAI: a trigger volume that clears an enemy animator's "InTrigger" flag when a collider tagged
// "Flesh" leaves it. Nothing in the game sets the flag; the animator controller gives its first value.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

namespace df {

class Animator;

class HideableSitAI : public Behaviour {
    DF_TYPE(HideableSitAI)

public:
    static void describe(TypeBuilder<HideableSitAI>& type);

    Handle<Animator> EnemyAnimator; // may be empty: the volume then does nothing

    void onTriggerExit(Collider& other) override;
};

} // namespace df
