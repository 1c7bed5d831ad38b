// Grenades: flight under physics, the blast's reach and falloff, and what it leaves behind.
#include "platform/kit/kit_grenade.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/particle_system.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <unordered_set>

namespace df {

namespace {

constexpr float kGrenadeRadius = 0.06f; // metres
constexpr float kGrenadeMass = 0.4f;    // kilograms
constexpr float kScorchSize = 1.5f;     // metres across
constexpr int kBlastParticles = 48;

} // namespace

// Builds the object and its components inside one batch, then sets the velocities once the batch
// is closed. The thrower is stored as a handle, so the code that uses it later has to cope with
// the thrower being gone.
KitGrenade& KitGrenade::spawn(World& world, glm::vec3 position, glm::vec3 velocity, GameObject& thrower) {
    world.beginBatch();
    GameObject& object = world.createObject("Grenade");
    object.transform().setPositionAndRotation(position, lookRotation(velocity));
    auto& body = object.addComponent<Rigidbody>();
    body.mass = kGrenadeMass;
    body.angularDrag = 0.5f;
    object.addComponent<SphereCollider>().radius = kGrenadeRadius;
    auto& look = object.addComponent<MeshRenderer>();
    look.mesh = PrimitiveMesh::Sphere;
    look.material.color = {0.24f, 0.29f, 0.16f, 1.0f};
    look.material.texture = "metal";
    object.transform().setLocalScale(glm::vec3(kGrenadeRadius * 2.0f));
    auto& grenade = object.addComponent<KitGrenade>();
    grenade.thrower = thrower;
    world.endBatch();
    body.setVelocity(velocity);
    body.setAngularVelocity({6.0f, 0.0f, 2.0f}); // a tumble, for the look of it
    return grenade;
}

// Linear falloff: with damage 200 and radius 7, a target 3.5 m away takes 100, and one at 7 m or
// beyond takes 0 because of the clamp. The early return keeps a zero radius out of the division.
float KitGrenade::damageAt(float distance) const {
    if (radius <= 0.0f) return 0.0f;
    return damage * clamp01(1.0f - distance / radius);
}

// Covers the thrower's own object and everything below it. Once the thrower is gone this is false
// for every object, so any contact counts.
bool KitGrenade::isThrowers(const GameObject& object) const {
    const GameObject* by = thrower.get();
    if (!by) return false;
    return &object == by || object.transform().isChildOf(by->transform());
}

void KitGrenade::start() { m_thrownAt = world().time().time(); }

// The fuse runs from start() in game time and applies whether or not explodeOnContact is set.
void KitGrenade::update() {
    if (!m_exploded && world().time().time() - m_thrownAt >= fuseTime) explode();
}

void KitGrenade::onCollisionEnter(const Collision& collision) {
    if (!explodeOnContact || m_exploded) return;
    if (isThrowers(collision.collider->gameObject())) return;
    explode();
}

void KitGrenade::explode() {
    if (m_exploded) return;
    // Set before any hit is dealt, so that a second call, from a contact, the fuse or code run by
    // a hit, returns at once and the blast counts only once.
    m_exploded = true;
    const glm::vec3 centre = transform().position();
    LayerMask mask = kAllLayers;
    if (!hitLayers.empty()) {
        mask = 0;
        for (int layer : hitLayers) mask |= layerBit(layer);
    }
    GameObject* by = thrower.get();
    Transform* attacker = by ? &by->transform() : nullptr;

    // These sets keep the blast from counting twice: an object with three colliders is handled
    // once, a player with several child objects is hurt once, and a body shared by several objects
    // is pushed once.
    std::unordered_set<const GameObject*> struck;
    std::unordered_set<const FpsPlayer*> hurtPlayers;
    std::unordered_set<const Rigidbody*> pushed;
    // Handles: a hit may destroy or deactivate what the blast reaches next.
    std::vector<Handle<Collider>> colliders;
    for (Collider* c : PhysicsWorld::of(world()).overlapSphere(centre, radius, mask)) colliders.emplace_back(c);

    for (const Handle<Collider>& handle : colliders) {
        Collider* collider = handle.get();
        if (!collider || !collider->isActiveAndEnabled()) continue;
        GameObject& object = collider->gameObject();
        if (&object == &gameObject() || !struck.insert(&object).second) continue;
        const Bounds bounds = collider->bounds();
        // The point of the collider's bounding box closest to the blast. A centre inside the box
        // is its own nearest point, which gives distance 0 and full damage.
        const glm::vec3 nearest = glm::clamp(centre, bounds.min, bounds.max);
        const float distance = glm::length(nearest - centre);
        const float amount = damageAt(distance);
        if (amount <= 0.0f) continue;

        // A collider anywhere below the player counts as the player. The branch ends in continue
        // even when no damage is due, so a player is never routed as a kit hit or pushed here.
        if (FpsPlayer* player = object.getComponentInParent<FpsPlayer>()) {
            if (damagesPlayer && hurtPlayers.insert(player).second) {
                player->applyDamage(amount, attacker ? attacker : &transform(), false);
                ++m_targets;
            }
            continue;
        }
        KitHit hit;
        hit.damage = amount;
        hit.point = nearest;
        const glm::vec3 away = nearest - centre;
        // Points from the target back to the blast. With the centre inside the bounds there is no
        // direction to normalise, so up is used and the hit travels straight down.
        hit.normal = glm::length(away) > 1e-5f ? -glm::normalize(away) : kUp;
        hit.direction = -hit.normal;
        hit.attackerPosition = centre;
        hit.attacker = attacker;
        hit.fromPlayer = fromPlayer;
        hit.explosion = true;
        // Falls off like the damage: 8 at the centre is 4 at half the radius. A zero radius never
        // gets here, as damageAt has already returned 0.
        hit.pushForce = pushForce * clamp01(1.0f - distance / radius);
        Rigidbody* body = collider->attachedRigidbody();
        const Handle<Rigidbody> bodyHandle(body);
        const KitHitTaker taker = routeKitHit(object, hit, body);
        if (taker != KitHitTaker::None) ++m_targets;
        // Read again through the handle, since the routed hit may have destroyed the body. Only a
        // body whose object had no taker for the hit is pushed here.
        body = bodyHandle.get();
        if (taker == KitHitTaker::None && body && !body->isKinematic && pushed.insert(body).second) {
            body->addExplosionForce(pushForce, centre, radius, 1.0f, ForceMode::Impulse);
        }
    }
    effects(centre);
    onExploded.invoke();
    world().destroy(gameObject());
}

// The blast is an object of its own, so it outlasts the grenade. One particle system emits 24
// fiery and then 24 smoky particles, the colour changing in between, and its 1.5 s of life covers
// their 0.8 s.
void KitGrenade::effects(glm::vec3 centre) {
    GameObject& blast = world().createObject("GrenadeBlast");
    blast.transform().setPosition(centre);
    auto& particles = blast.addComponent<ParticleSystem>();
    particles.playOnAwake = false;
    particles.looping = false;
    particles.shape = ParticleShape::Sphere;
    particles.shapeRadius = 0.3f;
    particles.startSpeed = 6.0f;
    particles.startSize = 0.5f;
    particles.lifetime = 0.8f;
    particles.gravityModifier = -0.2f; // the smoke rises
    particles.startColor = {1.0f, 0.62f, 0.2f, 1.0f};
    particles.emit(kBlastParticles / 2);
    particles.startColor = {0.3f, 0.28f, 0.26f, 1.0f};
    particles.emit(kBlastParticles / 2);
    world().destroy(blast, 1.5f);

    OneShotSound::play(world(), explosionSound, centre, 1.0f, 1.0f, 1.0f, 3.0f, 300.0f);
    if (noiseRadius > 0.0f) NpcAi::hearShot(world(), centre, noiseRadius);
    if (auto* decals = world().system<DecalPool>()) {
        // Scorch only what stays put: a mark on a body would hang in the air once the body moved.
        for (const RaycastHit& ground : PhysicsWorld::of(world()).raycastAll(centre + kUp * 0.2f, -kUp, 2.0f)) {
            // The grenade still exists at this point and could be struck by its own ray. The first
            // other hit settles the matter: a hit with a rigidbody leaves no scorch, and neither
            // does ground more than 1.8 m below the centre.
            if (&ground.collider->gameObject() == &gameObject()) continue;
            if (!ground.rigidbody) decals->add(ground.point, ground.normal, kScorchSize, "Scorch");
            break;
        }
    }
}

} // namespace df
