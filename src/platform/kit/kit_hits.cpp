// Hit routing: which of a struck object's components takes a shot or a blast.
#include "platform/kit/kit_hits.h"

#include "platform/engine/game_object.h"
#include "platform/kit/kit_bot_target.h"
#include "platform/kit/kit_player_hits.h"

namespace df {
namespace {

// The enemy whose tree holds the struck object, when the player's round or bolt struck one that was alive.
const KitBotTarget* livingEnemyStruck(const GameObject& object, const KitHit& hit) {
    if (!hit.fromPlayer || hit.explosion) return nullptr; // a blast reaches many colliders of one body at once
    const KitBotTarget* enemy = object.getComponentInParent<KitBotTarget>();
    return enemy && enemy->botTargetAlive() ? enemy : nullptr;
}

// Once the hit is taken: whether it killed, and by a round to the head. A dying enemy leaves the scene at
// the end of the frame, so it is still there to ask.
void reportHit(World& world, const KitBotTarget& enemy, const KitHit& hit, bool head) {
    KitHitOutcome outcome = KitHitOutcome::Hit;
    if (!enemy.botTargetAlive()) outcome = head ? KitHitOutcome::HeadShot : KitHitOutcome::Kill;
    KitPlayerHits::of(world).report({outcome, hit.point});
}

} // namespace

KitHitTaker routeKitHit(GameObject& object, const KitHit& hit, Rigidbody* partBody) {
    // Soldiers count hits, not damage, only through their hit colliders on the body-part layer, and only
    // the player's: an NPC's round that strikes a soldier costs it nothing.
    if (object.layer() == kNpcBodyPartLayer) {
        if (auto* soldier = object.getComponent<KitSoldierTarget>()) {
            const KitBotTarget* enemy = livingEnemyStruck(object, hit);
            if (hit.fromPlayer) soldier->kitSoldierHit();
            if (enemy) reportHit(object.world(), *enemy, hit, false);
            return KitHitTaker::Soldier;
        }
    }
    if (auto* part = object.getComponent<KitBodyPart>()) {
        const KitBotTarget* enemy = livingEnemyStruck(object, hit);
        const bool head = part->kitBodyPartIsHead();
        part->kitBodyPartHit(hit, partBody);
        if (enemy) reportHit(object.world(), *enemy, hit, head);
        return KitHitTaker::BodyPart;
    }
    if (auto* breakable = object.getComponent<KitBreakable>()) {
        breakable->kitBreakableHit(hit.damage);
        return KitHitTaker::Breakable;
    }
    return KitHitTaker::None;
}

} // namespace df
