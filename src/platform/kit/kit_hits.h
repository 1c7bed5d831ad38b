// What a shot or an explosion hands to whatever it struck: the hit record, the interfaces game and kit
// components implement to take hits, and the routing that picks which one takes a hit.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace df {

class GameObject;
class Transform;
class Rigidbody;

inline constexpr int kNpcBodyPartLayer = 13; // the layer of enemy soldiers' and NPCs' hit colliders

struct KitHit {
    float damage = 0.0f;
    glm::vec3 point{0.0f}, normal{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // of the shot, normalised
    glm::vec3 attackerPosition{0.0f};
    Transform* attacker = nullptr; // valid during the call only
    bool fromPlayer = false;
    bool explosion = false;
    float pushForce = 0.0f; // impulse for a ragdoll/body, N·s
};

// An enemy soldier of the game: a hit on a collider on layer 13 whose object carries one costs it a fixed 5.
class KitSoldierTarget {
public:
    virtual ~KitSoldierTarget() = default;
    virtual void kitSoldierHit() = 0;
};
inline constexpr float kSoldierHitDamage = 5.0f;

// A body part of a kit NPC (the kit's NpcBodyPart, or a game component): receives the weapon's damage.
class KitBodyPart {
public:
    virtual ~KitBodyPart() = default;
    virtual void kitBodyPartHit(const KitHit& hit, Rigidbody* partBody) = 0;
    // A head: the player's killing round here is a head shot.
    virtual bool kitBodyPartIsHead() const { return false; }
};

// Something breakable: receives the damage of every hit.
class KitBreakable {
public:
    virtual ~KitBreakable() = default;
    virtual void kitBreakableHit(float damage) = 0;
};

// Routes a hit on a collider's object, in this order: a KitSoldierTarget on a layer-13 object takes it
// (kitSoldierHit() when the player struck it); else a KitBodyPart gets the hit; else a KitBreakable gets the
// damage. Returns what took it (None = a plain surface: the caller leaves a bullet mark). A round or bolt
// of the player's (not a blast) taken by a soldier or a body part of an enemy alive until then is reported
// to the world's KitPlayerHits, as a hit, a kill or a head shot.
enum class KitHitTaker : std::uint8_t { None, Soldier, BodyPart, Breakable };
KitHitTaker routeKitHit(GameObject& object, const KitHit& hit, Rigidbody* partBody);

} // namespace df
