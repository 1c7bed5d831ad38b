// NpcBodyPart: a hit on one part of a kit NPC, passed on to the NPC.
#include "platform/kit/npc_body_part.h"

#include "platform/engine/log.h"
#include "platform/kit/kit_npc.h"
#include "platform/physics/rigidbody.h"

namespace df {

void NpcBodyPart::describe(TypeBuilder<NpcBodyPart>& type) {
    type.field("npc", &NpcBodyPart::npc)
        .field("damageMultiplier", &NpcBodyPart::damageMultiplier)
        .field("head", &NpcBodyPart::head);
}

void NpcBodyPart::kitBodyPartHit(const KitHit& hit, Rigidbody* partBody) {
    KitNpc* owner = npc.get();
    if (!owner) {
        log::warning("NpcBodyPart on " + gameObject().name() + " has no npc: the hit is lost");
        return;
    }
    KitHit scaled = hit;
    scaled.damage = hit.damage * damageMultiplier;
    owner->applyDamage(scaled, partBody ? partBody : gameObject().getComponent<Rigidbody>());
}

} // namespace df
