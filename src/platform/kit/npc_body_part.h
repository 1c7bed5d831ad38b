// NpcBodyPart: a hit collider of a kit NPC (on layer 13): hands each hit to its NPC with the part's damage
// multiplier (a head counts more).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_hits.h"

namespace df {

class KitNpc;

class NpcBodyPart : public Behaviour, public KitBodyPart {
    DF_TYPE(NpcBodyPart)

public:
    static void describe(TypeBuilder<NpcBodyPart>& type);

    Handle<KitNpc> npc;           // the NPC this part belongs to
    float damageMultiplier = 1.0f; // on every hit's damage; 2 to 4 for a head
    bool head = false;             // the player's killing round here is a head shot

    // Forwards the hit with its damage multiplied; the part's own rigid body stands in for a missing partBody.
    void kitBodyPartHit(const KitHit& hit, Rigidbody* partBody) override;
    bool kitBodyPartIsHead() const override { return head; }
};

} // namespace df
