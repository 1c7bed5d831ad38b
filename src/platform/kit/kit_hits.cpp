// Hit routing: which of a struck object's components takes a shot or a blast.
#include "platform/kit/kit_hits.h"

#include "platform/engine/game_object.h"

namespace df {

KitHitTaker routeKitHit(GameObject& object, const KitHit& hit, Rigidbody* partBody) {
    // Soldiers count hits, not damage, only through their hit colliders on the body-part layer, and only
    // the player's: an NPC's round that strikes a soldier costs it nothing.
    if (object.layer() == kNpcBodyPartLayer) {
        if (auto* soldier = object.getComponent<KitSoldierTarget>()) {
            if (hit.fromPlayer) soldier->kitSoldierHit();
            return KitHitTaker::Soldier;
        }
    }
    if (auto* part = object.getComponent<KitBodyPart>()) {
        part->kitBodyPartHit(hit, partBody);
        return KitHitTaker::BodyPart;
    }
    if (auto* breakable = object.getComponent<KitBreakable>()) {
        breakable->kitBreakableHit(hit.damage);
        return KitHitTaker::Breakable;
    }
    return KitHitTaker::None;
}

} // namespace df
