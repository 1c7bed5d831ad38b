// KitNpc: damage, death, and the ragdoll posed by bone names.
#include "platform/kit/kit_npc.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/target_marker.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <vector>

namespace df {

namespace {

// Degrees a limp body's joints let each part swing and twist.
constexpr float kLimpSwing = 50.0f;
constexpr float kLimpTwist = 20.0f;

void preOrder(Transform& t, std::vector<Transform*>& out) {
    out.push_back(&t);
    for (Transform* child : t.children()) preOrder(*child, out);
}

void push(Rigidbody* body, const KitHit& hit) {
    if (!body || body->isKinematic || hit.pushForce <= 0.0f) return;
    body->addForceAtPosition(hit.direction * hit.pushForce, hit.point, ForceMode::Impulse);
}

} // namespace

void KitNpc::describe(TypeBuilder<KitNpc>& type) {
    type.field("hitPoints", &KitNpc::hitPoints)
        .field("ragdollTemplate", &KitNpc::ragdollTemplate)
        .field("ragdollLifetime", &KitNpc::ragdollLifetime, rules::seconds())
        .field("aimHeight", &KitNpc::aimHeight, rules::length())
        .field("onDeath", &KitNpc::onDeath)
        .op("applyDamage", &KitNpc::takeDamage)
        .op("kill", &KitNpc::kill);
}

void KitNpc::applyDamage(const KitHit& hit, Rigidbody* partBody) {
    if (m_dead) {
        // A limp body still takes the push of a shot.
        push(partBody, hit);
        return;
    }
    hitPoints -= hit.damage;
    if (hitPoints <= 0.0f) {
        die(hit, partBody);
        return;
    }
    // Shot by a target: it knows where the shot came from.
    if (hit.attacker) {
        if (auto* marker = hit.attacker->gameObject().getComponentInParent<TargetMarker>()) {
            if (auto* ai = gameObject().getComponent<NpcAi>(); ai && ai->isActiveAndEnabled())
                ai->notice(*marker, hit.attackerPosition);
        }
    }
}

glm::vec3 KitNpc::botAimPoint() const { return transform().position() + kUp * aimHeight; }

void KitNpc::takeDamage(float amount) {
    KitHit hit;
    hit.damage = amount;
    applyDamage(hit, nullptr);
}

void KitNpc::kill() {
    if (m_dead) return;
    KitHit hit;
    hit.damage = hitPoints;
    hitPoints = 0.0f;
    die(hit, nullptr);
}

FpsPlayer* KitNpc::player() const {
    if (const auto* ai = gameObject().getComponent<NpcAi>()) {
        if (const TargetMarker* target = ai->target()) {
            if (auto* found = target->gameObject().getComponentInParent<FpsPlayer>()) return found;
        }
    }
    return world().findObjectOfType<FpsPlayer>();
}

void KitNpc::die(const KitHit& hit, Rigidbody* partBody) {
    m_dead = true;
    if (auto* ai = gameObject().getComponent<NpcAi>()) ai->die();
    if (auto* agent = gameObject().getComponent<NavMeshAgent>()) agent->setEnabled(false);
    // Level content reads a disabled NPC component as a dead NPC.
    setEnabled(false);
    if (!ragdollTemplate.empty() && spawnRagdoll(hit, partBody)) {
        // Out of the physics world at once: the ragdoll lies inside its colliders until the object is gone.
        gameObject().setActive(false);
        world().destroy(gameObject());
    } else {
        goLimp(hit, partBody);
    }
    onDeath.invoke();
}

GameObject* KitNpc::spawnRagdoll(const KitHit& hit, Rigidbody* partBody) {
    Transform& self = transform();
    GameObject* ragdoll = instantiate(world(), ragdollTemplate.name, nullptr, self.position(), self.rotation());
    if (!ragdoll) {
        log::error("KitNpc on " + gameObject().name() + ": ragdoll template \"" + ragdollTemplate.name +
                   "\" did not load; the body goes limp instead");
        return nullptr;
    }
    m_ragdoll = ragdoll;
    // Joints take their rest pose when physics first sees them: the template's pose, not the one given below.
    PhysicsWorld& physics = PhysicsWorld::of(world());
    physics.syncTransforms();

    // Each bone takes the world pose of the first of the NPC's objects (root included, in hierarchy order)
    // with its name; bones without a namesake keep the template's pose. Parents come first, so every bone
    // ends where its namesake is, whatever its parent did.
    std::vector<Transform*> body;
    preOrder(self, body);
    std::vector<Transform*> bones;
    preOrder(ragdoll->transform(), bones);
    Transform* struck = nullptr;
    const GameObject* struckPart = partBody ? &partBody->gameObject() : nullptr;
    for (Transform* bone : bones) {
        for (Transform* part : body) {
            if (part->gameObject().name() != bone->gameObject().name()) continue;
            bone->setPositionAndRotation(part->position(), part->rotation());
            if (struckPart && &part->gameObject() == struckPart) struck = bone;
            break;
        }
    }
    if (ragdollLifetime > 0.0f) world().destroy(*ragdoll, ragdollLifetime);

    // The push goes to the struck part's namesake, else to the bone nearest the hit.
    physics.syncTransforms();
    Rigidbody* target = struck ? struck->gameObject().getComponentInParent<Rigidbody>() : nullptr;
    if (!target) {
        float nearest = kInfinity;
        for (Rigidbody* body : ragdoll->getComponentsInChildren<Rigidbody>()) {
            const float d = glm::distance(body->worldCenterOfMass(), hit.point);
            if (d < nearest) {
                nearest = d;
                target = body;
            }
        }
    }
    push(target, hit);
    return ragdoll;
}

void KitNpc::goLimp(const KitHit& hit, Rigidbody* partBody) {
    // Loose parts that overlap their neighbours would fly apart; each part is first tied to the nearest part
    // above it at its own origin (the bones of a kit NPC sit at their joints), and tied parts never collide.
    const std::vector<Rigidbody*> bodies = gameObject().getComponentsInChildren<Rigidbody>();
    for (Rigidbody* body : bodies) {
        Transform* parent = body->transform().parent();
        Rigidbody* above = parent ? parent->gameObject().getComponentInParent<Rigidbody>() : nullptr;
        if (!above || body->gameObject().getComponent<Joint>()) continue;
        auto& joint = body->gameObject().addComponent<ConeTwistJoint>();
        joint.setAxes(kUp, kRight);
        joint.setLimits(kLimpSwing, kLimpSwing, kLimpTwist);
        joint.setConnectedBody(above);
    }
    for (Rigidbody* body : bodies) body->setIsKinematic(false);
    push(partBody, hit);
}

} // namespace df
