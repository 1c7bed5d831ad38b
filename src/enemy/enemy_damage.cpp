// EnemyBehaviourAI: hits and death. A hit costs health and plays the hit reaction; at zero health the
// soldier stops attacking, loses its colliders, leaves the registry and becomes a ragdoll or plays its
// death animation.
#include "enemy/enemy_behaviour_ai.h"

#include "enemy/enemy_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"

#include <vector>

namespace df {

namespace {

constexpr double kHitStopSeconds = 0.5;   // a moving soldier halts this long per hit (game time)
constexpr double kHitStandSeconds = 0.01; // a standing one only shows the reaction
constexpr double kDeathDelaySeconds = 0.5; // from the killing hit to the death sound and the body
constexpr float kRagdollSeconds = 10.0f;   // the ragdoll's lifetime (game time)
constexpr float kAimHeight = 1.2f;         // the scripted player's aim above the feet when there is no chest

void playClip(const MyAudio& audio, const std::string& clip) {
    if (AudioSource* source = audio.myAudioSource.get()) source->playClipNamed(clip);
}

void collectHierarchy(Transform& root, std::vector<Transform*>& out) {
    out.push_back(&root);
    for (Transform* child : root.children()) collectHierarchy(*child, out);
}

// Every ragdoll transform takes the world pose of the first namesake in the soldier's tree (hierarchy order,
// roots included); transforms without one keep theirs.
void poseLike(Transform& ragdoll, Transform& soldier) {
    std::vector<Transform*> parts;
    std::vector<Transform*> bones;
    collectHierarchy(ragdoll, parts);
    collectHierarchy(soldier, bones);
    for (Transform* part : parts) {
        const std::string& name = part->gameObject().name();
        for (Transform* bone : bones) {
            if (bone->gameObject().name() != name) continue;
            part->setPositionAndRotation(bone->position(), bone->rotation());
            break;
        }
    }
}

} // namespace

void EnemyBehaviourAI::ApplyDamage(float damage) {
    m_Data.Health -= damage;
    if (m_Data.Health <= 0.0f) {
        DeadAction();
    } else {
        startRoutine(Hitted());
    }
}

void EnemyBehaviourAI::ApplyDamage(bool /*isHeadShoot*/) {
    m_Data.Health = 0.0f;
    DeadAction();
}

void EnemyBehaviourAI::HittedAction() { startRoutine(Hitted()); }

void EnemyBehaviourAI::DeadAction() {
    m_dead = true;
    isStopAttack = true;
    startRoutine(DeathAction());
    onDie.invoke();
}

Routine EnemyBehaviourAI::Hitted() {
    SetAnimatorState("IsHited", "HitType", 0.0f);
    playClip(m_Data.m_MyAudio, m_Data.m_MyAudio.HitSound);
    NavMeshAgent* navAgent = agent();
    if (!navAgent || navAgent->isStopped()) {
        co_await waitSeconds(kHitStandSeconds);
        co_return;
    }
    setAgentStopped(true);
    co_await waitSeconds(kHitStopSeconds);
    SetWalkAndRunAnimation();
    setAgentStopped(false);
}

Routine EnemyBehaviourAI::DeathAction() {
    m_Data.m_Booleans.moveFlag = false;
    for (Collider* collider : gameObject().getComponentsInChildren<Collider>()) collider->setEnabled(false);
    co_await waitSeconds(kDeathDelaySeconds);

    playClip(m_Data.m_MyAudio, m_Data.m_MyAudio.DeathSound);
    if (EnemyManager* registry = EnemyManager::Instance(world())) registry->RemoveFromList(this);
    if (m_Data.m_Booleans.isRagdol) {
        if (GameObject* ragdoll = instantiate(world(), m_Data.ragdol.name)) {
            poseLike(ragdoll->transform(), gameObject().transform());
            world().destroy(*ragdoll, kRagdollSeconds);
        }
        world().destroy(gameObject());
        co_return;
    }
    // The death animation: the body stays, collider-less, unticked and still (a hit reaction or a step of the
    // attack may have set its agent going again while it was dying).
    SetAnimatorState("IsHited", "HitType", 1.0f);
    setAgentStopped(true);
}

void EnemyBehaviourAI::kitSoldierHit() { ApplyDamage(kSoldierHitDamage); }

bool EnemyBehaviourAI::botTargetAlive() const { return !m_dead && m_Data.Health > 0.0f; }

glm::vec3 EnemyBehaviourAI::botAimPoint() const {
    if (Animator* anim = animator()) {
        if (Transform* chest = anim->boneTransform(Bone::Chest)) return chest->position();
    }
    return ownPosition() + glm::vec3(0.0f, kAimHeight, 0.0f);
}

void EnemyBehaviourAI::onDestroy() {
    // A soldier destroyed without dying (its scene unloading, say) leaves the registry too.
    if (EnemyManager* registry = EnemyManager::instance.get()) registry->RemoveFromList(this);
}

} // namespace df
