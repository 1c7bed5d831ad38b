// EnemyBehaviourAI: scene start, the per-frame tick with its guard, hunt, arrival and range steps, the
// locomotion and animator state, and the soldier's schema.
#include "enemy/enemy_behaviour_ai.h"

#include "enemy/enemy_manager.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h" // lasthideplace in the schema

#include <iterator>

namespace df {

namespace {

constexpr float kNoticeMargin = 20.0f;  // the player is noticed this far beyond the firing range (metres)
constexpr float kEscapeMargin = 10.0f;  // and has escaped once this far beyond it
constexpr float kArrivalDistance = 2.0f; // a destination nearer than this counts as reached (metres)
constexpr float kWanderRadius = 20.0f;   // how far a random destination may lie (metres)
constexpr float kInjuredHealth = 50.0f;  // at or below this the hunt is an injured run

// The animator's variant selectors; kNoSelector stands for a request that names none.
constexpr std::string_view kSelectors[] = {"IdelType", "RunType", "ShootType", "HitType"};
constexpr int kNoSelector = static_cast<int>(std::size(kSelectors));

template <std::size_t N>
int indexOf(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

} // namespace

void EnemyBehaviourAI::describe(TypeBuilder<EnemyBehaviourAI>& type) {
    using E = EnemyBehaviourAI;
    type.field("onDie", &E::onDie)
        .field("m_Target", &E::m_Target)
        .field("m_Data", &E::m_Data)
        // Run-time state, shown by the inspector.
        .field("myAgentDestination", &E::myAgentDestination)
        .field("ShootPosition", &E::ShootPosition)
        .field("tempstartpos", &E::tempstartpos)
        .field("isStartGoingToShootPosition", &E::isStartGoingToShootPosition)
        .field("IsLocationSet", &E::IsLocationSet)
        .field("lasthideplace", &E::lasthideplace)
        .field("isgernadethrow", &E::isgernadethrow)
        .field("isGernadeStart", &E::isGernadeStart)
        .field("isCheckForGernade", &E::isCheckForGernade)
        .field("isStopAttack", &E::isStopAttack)
        // Level events and the throw animation's clip events.
        .op("ApplyDamage", static_cast<void (E::*)(float)>(&E::ApplyDamage))
        .op("ApplyDamageHeadShoot", static_cast<void (E::*)(bool)>(&E::ApplyDamage))
        .op("HittedAction", &E::HittedAction)
        .op("DeadAction", &E::DeadAction)
        .op("ThrowGernade", &E::ThrowGernade)
        .op("ThrowGernadeEnd", &E::ThrowGernadeEnd);
}

// --- Scene start

void EnemyBehaviourAI::SetAndGetValues() {
    if (EnemyManager* registry = EnemyManager::Instance(world())) {
        registry->AddInList(this);
    } else {
        log::warning("enemy soldier " + describePlace() +
                     ": no EnemyManager in its scene, so nothing ticks it: it will neither move nor fight");
    }
    myTransform = gameObject();
    myAnimator = gameObject().getComponent<Animator>();
    myAgent = gameObject().getComponent<NavMeshAgent>();
}

void EnemyBehaviourAI::start() {
    SetAndGetValues();
    checkLevelPlacement();
    if (GameObject* gun = m_Data.Gun.get()) {
        tempgunposition = gun->transform().localPosition();
        tempgunRotation = gun->transform().localRotation();
    }
    isStopAttack = true;
    if (m_Data.m_GuardType == GuardType::Idel) {
        SetAnimatorState("IsIdel", "IdelType", static_cast<float>(world().random().range(0, 2)));
    } else {
        m_Data.m_Booleans.changeDestination = true;
        m_Data.m_Booleans.moveFlag = true;
    }
}

// --- The tick

void EnemyBehaviourAI::MyUpdate() {
    Booleans& flags = m_Data.m_Booleans;
    // Without a target the player counts as out of every range.
    const float dis = m_Target ? GetDistance(ownPosition(), targetPosition()) : kInfinity;
    if (!flags.IsHuntPlayerStart) {
        if (flags.moveFlag) SetDestinationforGuard();
        if (!flags.startChase) CheckPlayerInChaseRange(dis);
    }
    ChangeDestination(dis);
    if (flags.isStartShooting) {
        CheckPlayerIsOutOfShootingRange(dis);
    } else {
        CheckPlayerInShootingRange(dis);
    }
    if (isgernadethrow) InstantiateGernate();
    Move();
}

float EnemyBehaviourAI::GetDistance(const glm::vec3& from, const glm::vec3& to) { return glm::distance(from, to); }

void EnemyBehaviourAI::SetDestinationforGuard() {
    Booleans& flags = m_Data.m_Booleans;
    const HuntPlayer trigger = m_Data.m_HuntPlayer;
    const bool hunt = trigger == HuntPlayer::OnAwake || (trigger == HuntPlayer::OnFirstFire && IsFirstFire) ||
                      (flags.startChase && !flags.IsHuntPlayerStart);
    if (hunt) {
        flags.changeDestination = false;
        flags.IsHuntPlayerStart = true;
        flags.isStartGoingToLocation = true;
        flags.IsReachedToLocation = false;
        // A fixed point: the hunt runs to where the player stood now, not after the moving player.
        if (flags.isHideable) {
            const glm::vec3 spot = FindHidePlace(IsLocationSet);
            if (IsLocationSet) {
                myAgentDestination = spot;
            } else {
                myAgentDestination = targetPosition();
                flags.IsReachedToLocation = true;
            }
        } else if (flags.isStartShooting) {
            myAgentDestination = RandomNavSphere(ownPosition(), kWanderRadius, kAllAreas);
        } else {
            myAgentDestination = targetPosition();
        }
        setAgentStopped(false);
        SetWalkAndRunAnimation();
        return;
    }

    // The guard step; it leaves a stopped agent stopped.
    if (flags.changeDestination && !flags.IsHuntPlayerStart) {
        flags.IsReachedToLocation = false;
        flags.changeDestination = false;
        switch (m_Data.m_GuardType) {
        case GuardType::RandomGuard:
            myAgentDestination = RandomNavSphere(ownPosition(), kWanderRadius, kAllAreas);
            break;
        case GuardType::FixedPointsGuards:
            if (GameObject* points = m_Data.NavMeshPositionsObject.get()) {
                const Transform& parent = points->transform();
                const int count = static_cast<int>(parent.childCount());
                if (count > 0) {
                    const int k = world().random().range(0, count);
                    myAgentDestination = parent.child(static_cast<std::size_t>(k)).position();
                }
            }
            break;
        case GuardType::Idel:
            break;
        }
    }
    SetWalkAndRunAnimation();
}

void EnemyBehaviourAI::CheckPlayerInChaseRange(float dis) {
    Booleans& flags = m_Data.m_Booleans;
    if (!flags.isStartShooting && dis <= m_Data.m_SetValues.shotRange + kNoticeMargin) {
        flags.moveFlag = true;
        flags.startChase = true;
    }
}

void EnemyBehaviourAI::ChangeDestination(float dis) {
    Booleans& flags = m_Data.m_Booleans;
    if (flags.changeDestination || flags.IsReachedToLocation) return;
    if (!(GetDistance(myAgentDestination, ownPosition()) < kArrivalDistance)) return;
    // A hiding enemy that has once set out for a hunt destination treats every arrival as reaching cover.
    if (flags.isHideable && flags.isStartGoingToLocation && !flags.IsReachedToLocation) {
        flags.IsReachedToLocation = true;
        log::info("shootingcount");
        return;
    }
    flags.changeDestination = true;
    flags.IsReachedToLocation = true;
    CheckPlayerInShootingRange(dis);
}

void EnemyBehaviourAI::CheckPlayerInShootingRange(float dis) {
    Booleans& flags = m_Data.m_Booleans;
    if (!(dis <= m_Data.m_SetValues.shotRange)) return;
    log::info("Shooting");
    // A hiding enemy never opens fire before it has reached its destination.
    const bool opens = (!flags.isHideable || flags.IsReachedToLocation) &&
                       (flags.IsReachedToLocation || !flags.isStartShooting);
    if (!opens) return;
    flags.isStartShooting = true;
    flags.moveFlag = false;
    isStopAttack = false;
    startRoutine(AttackPlayer());
}

void EnemyBehaviourAI::CheckPlayerIsOutOfShootingRange(float dis) {
    Booleans& flags = m_Data.m_Booleans;
    if (!(dis > m_Data.m_SetValues.shotRange + kEscapeMargin)) return;
    // startChase stays set, so the next tick sets up a new hunt.
    flags.IsHuntPlayerStart = false;
    flags.isStartShooting = false;
    isStopAttack = true;
    flags.moveFlag = true;
}

void EnemyBehaviourAI::Move() {
    NavMeshAgent* navAgent = agent();
    if (!navAgent) return;
    if (m_Data.m_Booleans.moveFlag) {
        // Every frame; the agent asks for a path only when the destination changed, and stays stopped if
        // it was stopped.
        navAgent->setDestination(myAgentDestination);
    } else {
        setAgentStopped(true);
    }
}

// --- Animation and locomotion

void EnemyBehaviourAI::SetAnimatorState(std::string_view animName, std::string_view typeName, float val) {
    Animator* anim = animator();
    if (!anim) return;
    const int state = indexOf(kStateFlags, animName);
    const int selector = typeName.empty() ? kNoSelector : indexOf(kSelectors, typeName);
    // The request applied last, its flag still on and its selector unchanged: nothing but this operation
    // turns a state flag on, so the other five are still off.
    if (state >= 0 && selector >= 0 && state == m_appliedState && selector == m_appliedSelector &&
        val == m_appliedValue && anim->getBool(animName) &&
        (selector == kNoSelector || anim->getFloat(typeName) == val))
        return;
    if (!typeName.empty()) anim->setFloat(typeName, val);
    for (std::string_view flag : kStateFlags) anim->setBool(flag, false);
    anim->setBool(animName, true);
    m_appliedState = state;
    m_appliedSelector = selector;
    m_appliedValue = val;
}

void EnemyBehaviourAI::SetWalkAndRunAnimation() {
    const SetValues& values = m_Data.m_SetValues;
    float speed = values.walkSpeed;
    if (m_Data.m_Booleans.IsHuntPlayerStart) {
        const bool injured = m_Data.Health <= kInjuredHealth;
        SetAnimatorState("IsRun", "RunType", injured ? 1.0f : 0.0f);
        speed = injured ? values.injurdRunSpeed : values.runSpeed;
    } else {
        SetAnimatorState("IsWalk", "", 0.0f);
    }
    // The guard step asks for the walk every frame: only a change reaches the crowd.
    if (NavMeshAgent* navAgent = agent(); navAgent && navAgent->speed != speed) navAgent->setSpeed(speed);
}

glm::vec3 EnemyBehaviourAI::RandomNavSphere(const glm::vec3& origin, float dist, int layermask) {
    const glm::vec3 point = origin + world().random().insideUnitSphere() * dist;
    const NavMeshHit hit = NavSystem::of(world()).mesh().samplePosition(point, dist, layermask);
    return hit.hit ? hit.position : ownPosition();
}

// --- Helpers

Animator* EnemyBehaviourAI::animator() const { return myAnimator.get(); }

NavMeshAgent* EnemyBehaviourAI::agent() const { return myAgent.get(); }

glm::vec3 EnemyBehaviourAI::targetPosition() const {
    const GameObject* target = m_Target.get();
    return target ? target->transform().position() : ownPosition();
}

glm::vec3 EnemyBehaviourAI::ownPosition() const { return gameObject().transform().position(); }

void EnemyBehaviourAI::setAgentStopped(bool stopped) {
    if (NavMeshAgent* navAgent = agent()) navAgent->setStopped(stopped);
}

} // namespace df
