// NpcAi: sensing (view cone and line of sight, heard shots), the idle, patrol, chase and attack states, and the
// NPC's own shots.
#include "platform/kit/npc_ai.h"

#include "platform/engine/debug_draw.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/fx/tracer_system.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/kit/target_marker.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// The enabled NPCs of one world, for the shots they hear.
class NpcAiList final : public WorldSystem {
public:
    static NpcAiList& of(World& world) {
        if (auto* list = world.system<NpcAiList>()) return *list;
        return world.addSystem<NpcAiList>();
    }
    std::vector<Handle<NpcAi>> npcs;
};

// A goal that moved less than this (metres) is not asked for again: chasing a walking target would otherwise
// ask for a path every frame.
constexpr float kGoalTolerance = 0.25f;
// Shots fly this much further than the NPC can see (a stray round still lands somewhere).
constexpr float kShotRangeFactor = 1.5f;
// Seconds between noticing a target and the first shot at it.
constexpr double kReactionTime = 0.4;
// A snapped destination the agent stands this near (metres along its path) counts as reached.
constexpr float kArrived = 0.1f;

float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

bool targetAlive(const TargetMarker& target) {
    const FpsPlayer* player = target.gameObject().getComponentInParent<FpsPlayer>();
    return !player || !player->dead();
}

} // namespace

const char* npcStateName(NpcState state) {
    switch (state) {
    case NpcState::Idle: return "Idle";
    case NpcState::Patrol: return "Patrol";
    case NpcState::Chase: return "Chase";
    case NpcState::Attack: return "Attack";
    case NpcState::Dead: return "Dead";
    }
    return "?";
}

void NpcAi::describe(TypeBuilder<NpcAi>& type) {
    type.field("waypoints", &NpcAi::waypoints)
        .field("idleTime", &NpcAi::idleTime, rules::seconds())
        .field("waypointWait", &NpcAi::waypointWait, rules::seconds())
        .field("waypointReach", &NpcAi::waypointReach, rules::length())
        .field("patrolSpeed", &NpcAi::patrolSpeed)
        .field("chaseSpeed", &NpcAi::chaseSpeed)
        .field("viewDistance", &NpcAi::viewDistance, rules::length())
        .field("viewAngle", &NpcAi::viewAngle)
        .field("eyeHeight", &NpcAi::eyeHeight, rules::length())
        .field("attackRange", &NpcAi::attackRange, rules::length())
        .field("turnSpeed", &NpcAi::turnSpeed)
        .field("aimTolerance", &NpcAi::aimTolerance)
        .field("fireRate", &NpcAi::fireRate)
        .field("damage", &NpcAi::damage)
        .field("accuracy", &NpcAi::accuracy)
        .field("maxSpread", &NpcAi::maxSpread)
        .field("forgetTime", &NpcAi::forgetTime, rules::seconds())
        .field("senseInterval", &NpcAi::senseInterval, rules::seconds())
        .field("pushForce", &NpcAi::pushForce)
        .field("muzzle", &NpcAi::muzzle)
        .asset("fireSound", &NpcAi::fireSound, "clip")
        .op("markSpawned", &NpcAi::markSpawned);
}

void NpcAi::hearShot(World& world, glm::vec3 at, float radius) {
    auto* list = world.system<NpcAiList>();
    if (!list || radius <= 0.0f) return;
    TargetMarker* shooter = nullptr;
    float nearest = kInfinity;
    for (TargetMarker* marker : TargetMarker::all(world)) {
        const float d = glm::distance(marker->targetPosition(), at);
        if (d < nearest) {
            nearest = d;
            shooter = marker;
        }
    }
    if (!shooter) return;
    // notice() changes no list, but a copy keeps the walk safe from whatever a future handler does.
    const std::vector<Handle<NpcAi>> npcs = list->npcs;
    for (const auto& handle : npcs) {
        NpcAi* npc = handle.get();
        if (!npc || !npc->isActiveAndEnabled() || npc->m_state == NpcState::Dead) continue;
        if (glm::distance(npc->transform().position(), at) <= radius) npc->notice(*shooter, at);
    }
}

void NpcAi::debugDraw(World& world, DebugDraw& draw) {
    auto* list = world.system<NpcAiList>();
    if (!list) return;
    constexpr glm::vec4 kLabel{1.0f, 1.0f, 1.0f, 1.0f};
    constexpr glm::vec4 kCone{0.6f, 0.6f, 1.0f, 1.0f};
    constexpr glm::vec4 kSeen{1.0f, 0.15f, 0.1f, 1.0f};
    constexpr glm::vec4 kRemembered{1.0f, 0.6f, 0.1f, 1.0f};
    for (const auto& handle : list->npcs) {
        const NpcAi* npc = handle.get();
        if (!npc || !npc->isActiveAndEnabled()) continue;
        const glm::vec3 eye = npc->eyePosition();
        draw.text(eye + glm::vec3(0.0f, 0.4f, 0.0f), npcStateName(npc->m_state), kLabel);
        for (float side : {-0.5f, 0.5f}) {
            const glm::vec3 edge = rotate(angleAxis(side * npc->viewAngle, kUp), npc->transform().forward());
            draw.line(eye, eye + edge * npc->viewDistance, kCone);
        }
        if (npc->m_target) draw.line(eye, npc->m_lastKnown, npc->m_seesTarget ? kSeen : kRemembered);
    }
}

void NpcAi::markSpawned() {
    if (m_state == NpcState::Dead) return;
    // A pause must not make a fighting NPC forget the fight: only the path goes, so that the next goal is
    // asked for from where it stands.
    m_hasGoal = false;
    if (NavMeshAgent* a = agent()) a->resetPath();
}

void NpcAi::notice(TargetMarker& target, glm::vec3 at) {
    if (m_state == NpcState::Dead) return;
    const double now = world().time().time();
    if (!m_target) m_nextShot = std::max(m_nextShot, now + kReactionTime);
    m_target = &target;
    m_lastKnown = at;
    m_lastSensed = now;
}

void NpcAi::setFormationPoint(std::optional<glm::vec3> point) { m_formation = point; }

void NpcAi::die() {
    standStill();
    m_state = NpcState::Dead;
    m_target.reset();
    m_formation.reset();
    setEnabled(false);
}

TargetMarker* NpcAi::target() const { return m_target.get(); }

NavMeshAgent* NpcAi::agent() const { return m_agent.get(); }

glm::vec3 NpcAi::eyePosition() const { return transform().position() + glm::vec3(0.0f, eyeHeight, 0.0f); }

bool NpcAi::ownsCollider(const GameObject& object) const {
    return object.transform().isChildOf(transform());
}

bool NpcAi::canSee(const TargetMarker& target) const {
    const glm::vec3 eye = eyePosition();
    const glm::vec3 to = target.targetPosition() - eye;
    const float distance = glm::length(to);
    if (distance > viewDistance) return false;
    if (distance < 1e-3f) return true;
    if (angleBetween(transform().forward(), to) > 0.5f * viewAngle) return false;
    // The first collider along the line that is not the NPC's own tells: the target's, or something in between.
    auto& physics = PhysicsWorld::of(world());
    for (const RaycastHit& hit : physics.raycastAll(eye, to / distance, distance)) {
        const GameObject& object = hit.collider->gameObject();
        if (ownsCollider(object)) continue;
        return target.owns(object);
    }
    return true;
}

void NpcAi::awake() {
    m_agent = gameObject().getComponent<NavMeshAgent>();
    if (!m_agent) log::warning("NpcAi on " + gameObject().name() + " has no NavMeshAgent: it will not walk");
}

void NpcAi::onEnable() {
    auto& npcs = NpcAiList::of(world()).npcs;
    std::erase_if(npcs, [this](const Handle<NpcAi>& n) { return !n || n.get() == this; });
    npcs.emplace_back(this);
}

void NpcAi::onDisable() {
    if (auto* list = world().system<NpcAiList>())
        std::erase_if(list->npcs, [this](const Handle<NpcAi>& n) { return !n || n.get() == this; });
    // A paused or dead NPC stands where it is; enabling it again asks for its path anew.
    standStill();
    m_hasGoal = false;
}

void NpcAi::update() {
    if (m_state == NpcState::Dead) return;
    const double now = world().time().time();
    if (m_spawnPending) {
        m_spawnPending = false;
        m_idleUntil = now + idleTime;
        // NPCs spawned together look around in different frames, so their sight rays spread over the frames.
        m_nextSense = now + world().random().range(0.0f, senseInterval);
    }
    if (now >= m_nextSense) {
        sense(now);
        m_nextSense = now + senseInterval;
    }
    if (TargetMarker* target = m_target.get(); target && target->isActiveAndEnabled() && targetAlive(*target)) {
        hunt(now, *target);
        return;
    }
    if (m_target || m_state == NpcState::Chase || m_state == NpcState::Attack) {
        // The target is gone, dead or forgotten: back to the patrol, from the waypoint it was walking to.
        m_target.reset();
        m_state = waypoints.empty() ? NpcState::Idle : NpcState::Patrol;
        m_waitUntil = -1.0;
        m_hasGoal = false;
    }
    if (m_formation) {
        m_state = NpcState::Idle;
        if (flatDistance(transform().position(), *m_formation) > waypointReach) {
            goTo(*m_formation, chaseSpeed);
        } else {
            standStill();
        }
        return;
    }
    if (m_state == NpcState::Patrol) {
        patrol(now);
    } else {
        idle(now);
    }
}

void NpcAi::sense(double now) {
    m_seesTarget = false;
    TargetMarker* seen = nullptr;
    float nearest = kInfinity;
    for (TargetMarker* marker : TargetMarker::all(world())) {
        if (!targetAlive(*marker)) continue;
        const float d = glm::distance(marker->targetPosition(), eyePosition());
        if (d < nearest && canSee(*marker)) {
            nearest = d;
            seen = marker;
        }
    }
    if (!seen) return;
    notice(*seen, seen->targetPosition());
    m_lastSensed = now;
    m_seesTarget = true;
}

void NpcAi::idle(double now) {
    m_state = NpcState::Idle;
    if (!waypoints.empty() && now >= m_idleUntil) {
        m_state = NpcState::Patrol;
        m_waitUntil = -1.0;
        patrol(now);
    }
}

void NpcAi::patrol(double now) {
    const int count = static_cast<int>(waypoints.size());
    if (count == 0) {
        m_state = NpcState::Idle;
        return;
    }
    m_state = NpcState::Patrol;
    m_waypoint = std::clamp(m_waypoint, 0, count - 1);
    if (m_waitUntil >= 0.0) {
        if (now < m_waitUntil) return;
        m_waitUntil = -1.0;
        m_waypoint = (m_waypoint + 1) % count;
    }
    const GameObject* point = waypoints[m_waypoint].get();
    if (!point) {
        m_waypoint = (m_waypoint + 1) % count; // an empty entry is skipped
        return;
    }
    const glm::vec3 goal = point->transform().position();
    bool reached = flatDistance(transform().position(), goal) <= waypointReach;
    // A waypoint off the mesh is reached where the agent's path to its nearest point ends.
    if (const NavMeshAgent* a = agent(); !reached && a && m_hasGoal && glm::distance(m_goal, goal) <= kGoalTolerance)
        reached = !a->isStopped() && a->hasPath() && a->remainingDistance() <= kArrived;
    if (reached) {
        standStill();
        m_waitUntil = now + waypointWait;
        return;
    }
    goTo(goal, patrolSpeed);
}

void NpcAi::hunt(double now, TargetMarker& target) {
    if (m_seesTarget && glm::distance(eyePosition(), target.targetPosition()) <= attackRange) {
        m_state = NpcState::Attack;
        standStill();
        glm::vec3 flat = target.targetPosition() - transform().position();
        flat.y = 0.0f;
        if (glm::dot(flat, flat) < 1e-6f) flat = transform().forward();
        const glm::quat facing = lookRotation(glm::normalize(flat));
        const float dt = world().time().deltaTime();
        transform().setRotation(rotateTowards(transform().rotation(), facing, turnSpeed * dt));
        if (angle(transform().rotation(), facing) <= aimTolerance && now >= m_nextShot && fireRate > 0.0f) {
            fire(target);
            // Steady cadence whatever the frame time, with no burst to make up for time spent not firing.
            const double interval = 1.0 / fireRate;
            m_nextShot = std::max(m_nextShot, now - interval) + interval;
        }
        return;
    }
    if (!m_seesTarget && now - m_lastSensed > forgetTime) {
        m_target.reset();
        m_state = waypoints.empty() ? NpcState::Idle : NpcState::Patrol;
        m_waitUntil = -1.0;
        m_hasGoal = false;
        return;
    }
    m_state = NpcState::Chase;
    if (flatDistance(transform().position(), m_lastKnown) <= waypointReach) {
        standStill(); // where it was last known, and not in sight: wait for it to show or be forgotten
        return;
    }
    goTo(m_lastKnown, chaseSpeed);
}

void NpcAi::fire(TargetMarker& target) {
    const GameObject* from = muzzle.get();
    const glm::vec3 origin = from ? from->transform().position() : eyePosition();
    glm::vec3 direction = target.targetPosition() - origin;
    if (glm::dot(direction, direction) < 1e-8f) return;
    direction = glm::normalize(direction);
    const float spread = (1.0f - clamp01(accuracy)) * std::max(maxSpread, 0.0f);
    if (spread > 0.0f) {
        // Uniform over the disc of the spread cone's mouth, so that strays are as likely on every side.
        const glm::vec3 side = glm::normalize(std::abs(direction.y) < 0.99f ? glm::cross(kUp, direction)
                                                                            : glm::cross(kRight, direction));
        const glm::vec3 up = glm::cross(direction, side);
        const glm::vec2 offset = world().random().insideUnitCircle() * std::tan(glm::radians(spread));
        direction = glm::normalize(direction + side * offset.x + up * offset.y);
    }
    ++m_shots;

    const float range = std::max(viewDistance, attackRange) * kShotRangeFactor;
    auto& physics = PhysicsWorld::of(world());
    float travelled = 0.0f;
    for (const RaycastHit& hit : physics.raycastAll(origin, direction, range)) {
        GameObject& object = hit.collider->gameObject();
        if (ownsCollider(object)) continue;
        travelled = hit.distance;
        if (FpsPlayer* player = object.getComponentInParent<FpsPlayer>()) {
            player->applyDamage(damage, &transform(), false);
        } else {
            KitHit shot;
            shot.damage = damage;
            shot.point = hit.point;
            shot.normal = hit.normal;
            shot.direction = direction;
            shot.attackerPosition = transform().position();
            shot.attacker = &transform();
            shot.pushForce = pushForce;
            routeKitHit(object, shot, hit.rigidbody);
        }
        break;
    }
    if (auto* tracers = world().system<TracerSystem>()) tracers->spawn(origin, direction, 300.0f, 3.0f, 0.1f, travelled);
    if (!fireSound.empty()) OneShotSound::play(world(), fireSound, origin, 1.0f, 1.0f, 1.0f, 2.0f, 150.0f);
}

void NpcAi::goTo(glm::vec3 point, float speed) {
    NavMeshAgent* a = agent();
    if (!a) return;
    if (a->speed != speed) a->setSpeed(speed);
    if (a->isStopped()) a->setStopped(false);
    if (m_hasGoal && glm::distance(point, m_goal) <= kGoalTolerance) return;
    m_goal = point;
    m_hasGoal = true;
    a->setDestination(point);
}

void NpcAi::standStill() {
    if (NavMeshAgent* a = agent(); a && !a->isStopped()) a->setStopped(true);
}

} // namespace df
