// The level's switch volumes: enabletrigger shows an object when the player enters, arrowdisable hides a
// direction arrow when the player enters, and EdgeClimbTriggerActivate arms another trigger volume when
// anything enters.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

namespace df {

class BoxCollider;
class Collider;

class enabletrigger : public Behaviour {
    DF_TYPE(enabletrigger)

public:
    static void describe(TypeBuilder<enabletrigger>& type);

    Handle<GameObject> map; // a map or marker shown when the player ("Player") enters

    void onTriggerEnter(Collider& other) override;
};

class arrowdisable : public Behaviour {
    DF_TYPE(arrowdisable)

public:
    static void describe(TypeBuilder<arrowdisable>& type);

    Handle<GameObject> Arrow; // a direction arrow hidden when the player ("Player") enters

    void onTriggerEnter(Collider& other) override;
};

class EdgeClimbTriggerActivate : public Behaviour {
    DF_TYPE(EdgeClimbTriggerActivate)

public:
    static void describe(TypeBuilder<EdgeClimbTriggerActivate>& type);

    Handle<BoxCollider> triggerToActivate; // another volume, switched off until this one is entered

    // Any collider entering, the player's or not, enables triggerToActivate.
    void onTriggerEnter(Collider& other) override;
};

} // namespace df
