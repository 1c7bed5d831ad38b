// Crossbow bolts: flight by swept rays, sticking, letting go and being picked up again.
#include "platform/kit/kit_arrow.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/rigidbody.h"

#include <cmath>

namespace df {

namespace {

constexpr float kGravity = 9.81f;
constexpr glm::vec4 kShaftColour{0.42f, 0.3f, 0.17f, 1.0f};
constexpr glm::vec4 kHeadColour{0.62f, 0.64f, 0.67f, 1.0f};
constexpr glm::vec4 kFletchingColour{0.78f, 0.16f, 0.1f, 1.0f};
// The collider is fatter than the shaft, so that a loose bolt lies on the ground rather than through it.
constexpr glm::vec3 kColliderSize{0.04f, 0.04f, KitArrow::kLength};
// Above this the player's feet and a bolt are not on the same level (metres).
constexpr float kPickupHeight = 2.0f;

void piece(GameObject& parent, const char* name, PrimitiveMesh mesh, glm::vec3 position, glm::vec3 size,
           glm::vec4 colour, const char* texture = "") {
    GameObject& o = parent.world().createObject(name, &parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(size);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material.color = colour;
    r.material.texture = texture;
}

float inverse(float s) { return std::abs(s) > 1e-4f ? 1.0f / s : 1.0f; }

} // namespace

KitArrow& KitArrow::spawn(World& world, glm::vec3 position, glm::vec3 velocity, GameObject& shooter) {
    world.beginBatch();
    GameObject& root = world.createObject(kName);
    root.transform().setPositionAndRotation(position, lookRotation(velocity));
    auto& body = root.addComponent<Rigidbody>();
    body.mass = kMass;
    body.isKinematic = true;
    body.angularDrag = 0.3f;
    GameObject& model = world.createObject(kModelName, &root);
    auto& box = model.addComponent<BoxCollider>();
    box.size = kColliderSize;
    box.isTrigger = true;
    constexpr float half = kLength * 0.5f;
    piece(model, "Shaft", PrimitiveMesh::Cube, {0.0f, 0.0f, -0.02f}, {0.02f, 0.02f, kLength - 0.04f},
          kShaftColour, "planks");
    piece(model, "Head", PrimitiveMesh::Cube, {0.0f, 0.0f, half - 0.03f}, {0.034f, 0.024f, 0.06f}, kHeadColour,
          "metal");
    piece(model, "FletchingA", PrimitiveMesh::Cube, {0.0f, 0.0f, -half + 0.05f}, {0.006f, 0.07f, 0.1f},
          kFletchingColour);
    piece(model, "FletchingB", PrimitiveMesh::Cube, {0.0f, 0.0f, -half + 0.05f}, {0.07f, 0.006f, 0.1f},
          kFletchingColour);
    auto& arrow = root.addComponent<KitArrow>();
    arrow.shooter = shooter;
    arrow.velocity = velocity;
    world.endBatch();
    return arrow;
}

GameObject* KitArrow::model() const {
    Transform* t = transform().find(kModelName);
    return t ? &t->gameObject() : nullptr;
}

GameObject* KitArrow::stuckIn() const {
    if (!stuck()) return nullptr;
    Transform* parent = transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

void KitArrow::fixedUpdate() {
    if (!flying()) return;
    const float dt = world().time().fixedDeltaTime();
    m_flown += dt;
    if (m_flown > flightTime) {
        world().destroy(gameObject());
        m_state = State::Falling; // gone at the end of the frame; nothing more to do
        return;
    }
    velocity += glm::vec3(0.0f, -kGravity * gravityModifier, 0.0f) * dt;
    const float speed = glm::length(velocity);
    if (speed < 1e-4f) return;
    const glm::vec3 direction = velocity / speed;
    // The sweep runs from the tip, so that a bolt never starts a step already inside what it strikes; the
    // first one from the tail, which leaves from the shooter's eye, so that a wall right in front counts.
    const glm::vec3 from = transform().position();
    const glm::vec3 tip = from + transform().forward() * (kLength * 0.5f);
    const bool first = m_flown <= dt;
    const glm::vec3 sweepFrom = first ? from - transform().forward() * (kLength * 0.5f) : tip;
    const float step = speed * dt + (first ? kLength : 0.0f);
    LayerMask mask = kDefaultRaycastLayers;
    if (!hitLayers.empty()) {
        mask = 0;
        for (int layer : hitLayers) mask |= layerBit(layer);
    }
    GameObject* by = shooter.get();
    for (RaycastHit& hit : PhysicsWorld::of(world()).raycastAll(sweepFrom, direction, step, mask)) {
        Transform& struck = hit.collider->transform();
        if (struck.isChildOf(transform()) || &struck == &transform()) continue;
        if (by && (&struck == &by->transform() || struck.isChildOf(by->transform()))) continue;

        KitHit kitHit;
        kitHit.damage = damage;
        kitHit.point = hit.point;
        kitHit.normal = hit.normal;
        kitHit.direction = direction;
        kitHit.attackerPosition = by ? by->transform().position() : from;
        kitHit.attacker = by ? &by->transform() : nullptr;
        kitHit.fromPlayer = fromPlayer;
        kitHit.pushForce = pushForce;
        GameObject& target = hit.collider->gameObject();
        const Handle<GameObject> targetHandle(target);
        Rigidbody* body = hit.rigidbody;
        const KitHitTaker taker = routeKitHit(target, kitHit, body);
        if (!impactSound.empty()) OneShotSound::play(world(), impactSound, hit.point);
        GameObject* surface = targetHandle.get();
        if (taker == KitHitTaker::None && body && !body->isKinematic && pushForce > 0.0f) {
            body->addForceAtPosition(direction * pushForce, hit.point, ForceMode::Impulse);
        }
        // What it struck may have gone at once, or broken and switched its collider off (this very bolt
        // breaking it): nothing is left to hold it.
        if (!surface || surface->destroyPending() || !surface->activeInHierarchy() ||
            !hit.collider->isActiveAndEnabled()) {
            transform().setPosition(hit.point - direction * (kLength * 0.5f));
            release();
            return;
        }
        stickInto(*surface, hit.point, direction);
        return;
    }
    transform().setPositionAndRotation(from + direction * (speed * dt), lookRotation(direction));
}

void KitArrow::stickInto(GameObject& surface, glm::vec3 point, glm::vec3 direction) {
    m_state = State::Stuck;
    velocity = glm::vec3(0.0f);
    const glm::quat facing = lookRotation(direction);
    const glm::vec3 centre = point - direction * (kLength * 0.5f - kPenetration);
    // As a bullet mark does: the root takes the surface's turn and undoes its scale, the model carries the
    // bolt's own turn, so that a bolt in a stretched box keeps its shape.
    Transform& t = transform();
    t.setParent(&surface.transform(), false);
    const glm::vec3 scale = surface.transform().lossyScale();
    t.setLocalRotation(kIdentityRotation);
    t.setLocalScale({inverse(scale.x), inverse(scale.y), inverse(scale.z)});
    t.setPosition(centre);
    if (GameObject* m = model()) m->transform().setLocalRotation(glm::inverse(t.rotation()) * facing);
}

void KitArrow::release() {
    if (falling()) return;
    Transform& t = transform();
    GameObject* m = model();
    const glm::quat facing = m ? m->transform().rotation() : t.rotation();
    const glm::vec3 centre = t.position();
    t.setParent(nullptr, false);
    t.setLocalScale(glm::vec3(1.0f));
    t.setPositionAndRotation(centre, facing);
    if (m) m->transform().setLocalRotation(kIdentityRotation);
    if (m) {
        if (auto* box = m->getComponent<BoxCollider>()) box->setIsTrigger(false);
    }
    if (auto* body = gameObject().getComponent<Rigidbody>()) {
        body->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
        body->setIsKinematic(false);
    }
    gameObject().setTag(kUsableTag);
    m_state = State::Falling;
}

void KitArrow::update() {
    if (gameObject().compareTag(kUsableTag) && !gameObject().destroyPending()) tryPickup();
}

void KitArrow::tryPickup() {
    FpsPlayer* player = world().findObjectOfType<FpsPlayer>();
    if (!player || player->dead()) return;
    const glm::vec3 feet = player->transform().position();
    const glm::vec3 at = transform().position();
    const glm::vec2 across(at.x - feet.x, at.z - feet.z);
    if (glm::length(across) > pickupRadius || at.y < feet.y - 0.5f || at.y > feet.y + kPickupHeight) return;
    GameObject* weapons = player->weaponObject.get();
    WeaponInventory* inventory = weapons ? weapons->getComponent<WeaponInventory>() : nullptr;
    if (!inventory) return;
    for (const Handle<Weapon>& h : inventory->weapons) {
        Weapon* w = h.get();
        if (!w || !w->owned || w->kind != WeaponKind::Crossbow) continue;
        w->addAmmo(1);
        if (!pickupSound.empty()) OneShotSound::play(world(), pickupSound, at, 1.0f, 0.0f);
        world().destroy(gameObject());
        return;
    }
}

} // namespace df
