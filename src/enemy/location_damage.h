// LocationDamage: one hit-location collider of a kit NPC. It hands every hit to the NPC's damage handler,
// the player's hits multiplied by the part's factor, and turns the player's killing shot on a head into a
// head shot: a sound, a label, the level's head-shot count and, by chance, a moment of slow motion.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_hits.h"

#include <glm/vec3.hpp>

#include <string>

namespace df {

class KitNpc;
class Rigidbody;
class Text;
class Transform;

class LocationDamage : public Behaviour, public KitBodyPart {
    DF_TYPE(LocationDamage)

public:
    static void describe(TypeBuilder<LocationDamage>& type);

    static constexpr float kHeadShotRange = 8000.0f;   // metres: a kill from this far or farther is no head shot
    static constexpr float kHeadShotTextSeconds = 1.5f; // game time the head-shot label stays

    Handle<KitNpc> AIComponent;    // the NPC this part belongs to
    float damageMultiplier = 1.0f; // on the player's hits only
    float damageForce = 2.75f;     // N·s: the push a hit gives the struck part
    std::string headShot;          // clip; a part without one never makes a head shot
    Handle<Text> headShotText;     // the head-shot label
    bool headShotState = false;    // this part has made its head shot; cleared when it is enabled again
    float sloMoKillChance = 0.0f;  // 0..1: chance that a head shot starts slow motion
    float sloMoTime = 0.9f;        // seconds of that slow motion
    Handle<GameObject> myTransform;
    Handle<Rigidbody> thisRigidBody;

    // Every hit on this part: the kit's player weapons, arrows, explosions, mines and NPC fire. The damage goes
    // on to the NPC, the push acting on the part where it stands.
    void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, Transform* attacker, bool isPlayer,
                     bool isExplosion);
    // The kit's hits, pushing the part at the point struck.
    void kitBodyPartHit(const KitHit& hit, Rigidbody* partBody) override;
    // A part with a head-shot clip is a head.
    bool kitBodyPartIsHead() const override { return !headShot.empty(); }

    // The head-shot label and count, in game time, run by `runner`: after 0.01 s the label shows and the level's
    // head-shot count goes down by one; 1.5 s later the label hides and `runner` goes.
    static Routine Headshottext(Behaviour& runner, Handle<Text> label);

    void onEnable() override;
    // A part of a living NPC stops touching the parts of a dead one (a body falling onto a live NPC).
    void onCollisionEnter(const Collision& collision) override;

private:
    void applyHit(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, Transform* attacker, bool isPlayer,
                  bool isExplosion, glm::vec3 point);
    void headShotKill(KitNpc& npc);
};

} // namespace df
