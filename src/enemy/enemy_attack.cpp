// EnemyBehaviourAI: the attack routine (the cover cycle, shots and grenade throws) and the grenade's launch.
#include "enemy/enemy_behaviour_ai.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_player.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>

namespace df {
namespace {

constexpr double kCoverWaitSeconds = 2.0;   // in cover before stepping out to fire
constexpr double kPollSeconds = 0.001;      // the walk to and from cover polls for arrival: in effect a frame
constexpr double kThrowSeconds = 2.0;       // the throw animation before the grenade flag drops
constexpr double kShotFlagSeconds = 0.05;   // the shooting flag and muzzle flash after a counted shot
constexpr double kThrowPollSeconds = 0.2;   // waiting for the throw animation's end event
// The throw animation ends within the 2 s of the throw; a throw cut short (a hit reaction takes the animator
// out of it) never sends its end event, so after this much more waiting the soldier gives the throw up.
constexpr double kThrowEndWaitSeconds = 3.0;
// A walk to or from the shooting spot that has come no nearer by kWalkProgress metres in this many seconds of
// game time has ended short of it (the spot is off the mesh or walled in): the soldier fights from there.
constexpr double kWalkStuckSeconds = 3.0;
constexpr float kWalkProgress = 0.25f;
constexpr float kTurnRate = 50.0f;          // turn factor per second of frame time (clamped to 1)
constexpr float kShotDamage = 2.0f;         // every hit on the player, whatever the enemy
constexpr float kShotReachBeyondRange = 20.0f;
constexpr float kTracerDistance = -3.0f;    // negative: the tracer flies the kit's default distance
constexpr float kGrenadeSpeed = 20.0f;      // horizontal launch speed of a level throw, m/s
constexpr int kPassesBetweenGrenades = 3;   // more passes than this since the last grenade allow another
constexpr int kSureGrenadeChance = 9;       // from this chance on, the pass count does not matter
constexpr int kGrenadeShotWeight = 3;       // a grenade counts as three shots
constexpr int kHideShotsPerStepOut = 4;     // counted shots before a hiding enemy goes back into cover

} // namespace

EnemyBehaviourAI::WalkWatch EnemyBehaviourAI::watchWalk() const {
    return {world().time().time(), GetDistance(myAgentDestination, ownPosition())};
}

bool EnemyBehaviourAI::walkEndedShort(WalkWatch& watch) {
    const double now = world().time().time();
    const float distance = GetDistance(myAgentDestination, ownPosition());
    if (distance < watch.nearest - kWalkProgress) {
        watch.nearest = distance;
        watch.since = now;
        return false;
    }
    if (now - watch.since < kWalkStuckSeconds) return false;
    const std::string text = "enemy soldier " + describePlace() + " cannot reach " + formatPoint(myAgentDestination) +
                             ": it fights from where it stands";
    if (m_warnedShortWalk) {
        log::info(text);
    } else {
        log::warning(text);
        m_warnedShortWalk = true;
    }
    // As the tick's arrival test would have it.
    m_Data.m_Booleans.IsReachedToLocation = true;
    return true;
}

glm::vec3 EnemyBehaviourAI::targetAimPoint() const {
    const GameObject* target = m_Target.get();
    if (!target) return ownPosition();
    const auto* body = target->getComponent<CharacterController>();
    return body ? target->transform().transformPoint(body->center) : target->transform().position();
}

Routine EnemyBehaviourAI::AttackPlayer() {
    Booleans& flags = m_Data.m_Booleans;
    SetValues& values = m_Data.m_SetValues;
    Random& random = world().random();
    isStartGoingToShootPosition = false;
    // A soldier that dies during a wait stops there: its polls would otherwise never end (a dead soldier is
    // no longer ticked) and its steps would walk the body about.

    for (;;) {
        // CHECK
        if (!m_Target) co_return;
        if (isStopAttack) co_return;
        if (flags.isHideable && flags.IsReachedToLocation && !isStartGoingToShootPosition) {
            // Waiting in cover.
            SetAnimatorState("IsIdel", "IdelType", 0.0f);
            isStartGoingToShootPosition = true;
            co_await waitSeconds(kCoverWaitSeconds);
            if (m_dead) co_return;

            // STEP OUT: walk from the cover spot to the shooting spot beside it.
            SetWalkAndRunAnimation();
            tempstartpos = ownPosition();
            myAgentDestination = ShootPosition;
            flags.moveFlag = true;
            setAgentStopped(false);
            flags.IsReachedToLocation = false;
            // The tick's arrival test sets the flag within 2 units of the spot.
            WalkWatch watch = watchWalk();
            while (!flags.IsReachedToLocation && !m_dead) {
                co_await waitSeconds(kPollSeconds);
                if (!m_dead && !flags.IsReachedToLocation && walkEndedShort(watch)) break;
            }
            if (m_dead) co_return;
            flags.moveFlag = false;
        }

        // AIM
        if (!m_Target) co_return; // the player may be gone after the waits above
        {
            glm::vec3 towards = targetPosition() - ownPosition();
            towards.y = 0.0f;
            if (glm::length(towards) > 0.0f) {
                Transform& self = transform();
                const float t = std::min(world().time().deltaTime() * kTurnRate, 1.0f);
                self.setRotation(slerp(self.rotation(), lookRotation(towards), t));
            }
        }
        if (WillThrowGernade()) {
            // GRENADE: the throw animation's events release the grenade and end the throw.
            isCheckForGernade = 0;
            log::info("g2");
            isGernadeStart = true;
            SetAnimatorState("IsGernade", "", 0.0f);
            if (GameObject* gun = m_Data.Gun.get()) {
                if (const GameObject* hold = m_Data.GunPosition.get())
                    gun->transform().setPositionAndRotation(hold->transform().position(), hold->transform().rotation());
            }
            if (GameObject* inHand = m_Data.InHandGernade.get()) inHand->setActive(true);
            values.shootCount += kGrenadeShotWeight;
            values.hideShootCount += kGrenadeShotWeight;
            co_await waitSeconds(kThrowSeconds);
            if (m_dead) co_return;
            if (Animator* anim = animator()) anim->setBool("IsGernade", false);
        } else {
            // SHOOT: one hitscan shot at a scattered aim point.
            ++isCheckForGernade;
            SetAnimatorState("IsShooting", "ShootType", 0.0f);
            if (AudioSource* source = m_Data.m_MyAudio.myAudioSource.get())
                source->playClipNamed(m_Data.m_MyAudio.ShootSound);
            const glm::vec3 aimPoint = targetAimPoint() + random.insideUnitSphere() * values.shootAccuracy;
            IsFirstFire = true;

            const GameObject* muzzle = m_Data.shotPos.get();
            const glm::vec3 origin = muzzle ? muzzle->transform().position() : ownPosition();
            const glm::vec3 toAim = aimPoint - origin;
            const glm::vec3 direction = glm::length(toAim) > 0.0f ? glm::normalize(toAim) : transform().forward();
            const auto hit = PhysicsWorld::of(world()).raycast(origin, direction,
                                                               values.shotRange + kShotReachBeyondRange);
            if (hit) {
                if (hit->transform == &m_Target->transform()) {
                    log::info("Player Hitted !");
                    if (FpsPlayer* player = hit->transform->gameObject().getComponent<FpsPlayer>()) {
                        GameObject* flash = m_Data.MuzzelFash.get();
                        if (flash) flash->setActive(true);
                        player->applyDamage(kShotDamage, &transform(), false);
                        // The tracer starts at the muzzle flash, aimed along the line from the head.
                        Animator* anim = animator();
                        const Transform* head = anim ? anim->boneTransform(Bone::Head) : nullptr;
                        rayOrigin = head ? head->position() : origin;
                        targetDir = glm::normalize(targetAimPoint() - rayOrigin);
                        if (FpsCamera* camera = FpsCamera::main(world())) {
                            const glm::vec3 start = flash ? flash->transform().position() : origin;
                            camera->bulletTracer(targetDir, start, kTracerDistance, 0.0f, true);
                        }
                        log::diagnosticError("Uff");
                    }
                }
                ++values.shootCount;
                ++values.hideShootCount;
                co_await waitSeconds(kShotFlagSeconds);
                if (m_dead) co_return;
                if (Animator* anim = animator()) anim->setBool("IsShooting", false);
                if (GameObject* flash = m_Data.MuzzelFash.get()) flash->setActive(false);
            }
            // A miss counts nothing and goes on at once, the shooting flag left set.
        }

        // AFTER
        for (double waited = 0.0; isGernadeStart; waited += kThrowPollSeconds) {
            if (waited >= kThrowEndWaitSeconds) {
                // The throw was cut short before its end event: a grenade not yet released is dropped.
                log::info("enemy soldier " + describePlace() + ": the throw never ended; going on");
                isGernadeStart = false;
                if (!isgernadethrow) {
                    if (GameObject* inHand = m_Data.InHandGernade.get()) inHand->setActive(false);
                }
                break;
            }
            log::info("gernade");
            co_await waitSeconds(kThrowPollSeconds);
            if (m_dead) co_return;
        }
        if (GameObject* gun = m_Data.Gun.get()) {
            gun->transform().setLocalPosition(tempgunposition);
            gun->transform().setLocalRotation(tempgunRotation);
        }
        // Change of place: the next tick sets up a new hunt, for a hiding enemy a search for other cover.
        const int shotsBeforeMoving = random.range(6, 10);
        if (values.shootCount > shotsBeforeMoving && m_Data.m_AttackType == AttackType::AttackFromDifferentPlaces) {
            flags.IsHuntPlayerStart = false;
            flags.moveFlag = true;
            flags.startChase = true;
            values.shootCount = 0;
            flags.IsReachedToLocation = false;
            values.hideShootCount = 0;
            tempstartpos = glm::vec3(0.0f);
            flags.isStartShooting = false;
            co_return;
        }
        co_await waitSeconds(values.shotDelay);
        if (m_dead) co_return;

        // BACK TO COVER
        if (values.hideShootCount >= kHideShotsPerStepOut && flags.isHideable && flags.IsReachedToLocation) {
            isStartGoingToShootPosition = false;
            values.hideShootCount = 0;
            SetWalkAndRunAnimation();
            flags.IsReachedToLocation = false;
            myAgentDestination = tempstartpos;
            flags.moveFlag = true;
            setAgentStopped(false);
            WalkWatch watch = watchWalk();
            while (!flags.IsReachedToLocation && !m_dead) {
                co_await waitSeconds(kPollSeconds);
                if (!m_dead && !flags.IsReachedToLocation && walkEndedShort(watch)) break;
            }
            if (m_dead) co_return;
            flags.moveFlag = false;
        }
    }
}

bool EnemyBehaviourAI::WillThrowGernade() {
    const SetValues& values = m_Data.m_SetValues;
    if (!m_Data.m_Booleans.isUseGernede) return false;
    if (!(GetDistance(targetPosition(), ownPosition()) <= values.GernadeRange)) return false;
    if (!(isCheckForGernade > kPassesBetweenGrenades || values.GernadeThrowChance >= kSureGrenadeChance)) return false;
    // A chance c in tenths passes c times in ten.
    const int r = world().random().range(0, 10);
    return r > 9 - values.GernadeThrowChance;
}

void EnemyBehaviourAI::ThrowGernade() {
    log::info("love1");
    isgernadethrow = true;
}

void EnemyBehaviourAI::ThrowGernadeEnd() {
    log::info("love");
    isGernadeStart = false;
}

void EnemyBehaviourAI::InstantiateGernate() {
    isgernadethrow = false;
    const glm::vec3 own = ownPosition();
    const glm::vec3 aimPoint = targetPosition() + world().random().insideUnitSphere() * m_Data.m_SetValues.GernadeAccuracy;
    const float distance = GetDistance(aimPoint, own);
    const float gravity = glm::length(PhysicsWorld::of(world()).gravity());

    GameObject* inHand = m_Data.InHandGernade.get();
    const glm::vec3 from = inHand ? inHand->transform().position() : own;
    GameObject* grenade = m_Data.Gernade.empty()
                              ? nullptr
                              : instantiate(world(), m_Data.Gernade.name, nullptr, from, kIdentityRotation);
    if (inHand) inHand->setActive(false);
    if (!grenade) return;

    // Released inside the thrower's reach: it must not go off on the thrower's own body.
    PhysicsWorld& physics = PhysicsWorld::of(world());
    const auto grenadeColliders = grenade->getComponentsInChildren<Collider>();
    for (Collider* mine : gameObject().getComponentsInChildren<Collider>()) {
        for (Collider* part : grenadeColliders) physics.ignoreCollision(*part, *mine);
    }

    // A level throw at 20 m/s takes distance / 20 seconds; the vertical speed is half of gravity times that.
    const glm::vec3 toAim = aimPoint - own;
    const glm::vec3 u = glm::length(toAim) > 0.0f ? glm::normalize(toAim) : glm::vec3(0.0f);
    Rigidbody* body = grenade->getComponent<Rigidbody>();
    if (!body) body = grenade->getComponentInChildren<Rigidbody>();
    if (body) body->setVelocity({u.x * kGrenadeSpeed, distance / kGrenadeSpeed * gravity * 0.5f, u.z * kGrenadeSpeed});
}

} // namespace df
