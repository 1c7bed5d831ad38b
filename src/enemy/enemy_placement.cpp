// EnemyBehaviourAI: the scene-start checks of where the level put the soldier (its registry, its agent, the
// navigation mesh under it) and the soldier's description in log lines.
#include "enemy/enemy_behaviour_ai.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cstdio>

namespace df {
namespace {

// A soldier whose feet are up to this far above the ground under it is put down onto the mesh there
// (metres); the crowd itself only finds the mesh within 3 m of the feet.
constexpr float kDropHeight = 10.0f;
// Feet this near the ground stand on it (metres); higher up the soldier is in the air.
constexpr float kStandingGap = 0.3f;
// The ray down for the ground starts this far above the feet, so that feet sunk a little into the ground
// still find it (metres), and looks this far.
constexpr float kGroundRayLift = 0.5f;
constexpr float kGroundRayLength = 1000.0f;
// How far around the soldier a warning looks for the nearest mesh, to say where it is (metres).
constexpr float kNearestMeshSearch = 50.0f;
// How far around the ground point the mesh under an airborne soldier is looked for (metres).
constexpr float kMeshAtGround = 3.0f;

// "12.3 m", to the given number of decimals.
std::string metres(float value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f m", decimals, static_cast<double>(value));
    return text;
}

} // namespace

std::string EnemyBehaviourAI::formatPoint(const glm::vec3& point) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", point.x, point.y, point.z);
    return text;
}

std::string EnemyBehaviourAI::describePlace() const {
    std::string path = gameObject().name();
    for (const Transform* t = gameObject().transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return "\"" + path + "\" at " + formatPoint(ownPosition());
}

void EnemyBehaviourAI::checkLevelPlacement() {
    const std::string who = "enemy soldier " + describePlace();
    NavMeshAgent* navAgent = agent();
    if (!navAgent) {
        log::warning(who + " has no NavMeshAgent: it cannot move");
        return;
    }
    if (!navAgent->enabled() || navAgent->isOnNavMesh()) return;

    // Not in the crowd yet: join it now where the crowd would at its next step.
    const glm::vec3 feet = ownPosition() - glm::vec3(0.0f, navAgent->baseOffset, 0.0f);
    if (navAgent->warp(feet)) return;

    // The ground under its feet, leaving out the soldier's own colliders.
    PhysicsWorld& physics = PhysicsWorld::of(world());
    const glm::vec3 rayFrom = feet + glm::vec3(0.0f, kGroundRayLift, 0.0f);
    const RaycastHit* ground = nullptr;
    const auto hits = physics.raycastAll(rayFrom, glm::vec3(0.0f, -1.0f, 0.0f), kGroundRayLength);
    for (const RaycastHit& hit : hits) {
        if (hit.collider && hit.collider->gameObject().transform().isChildOf(transform())) continue;
        ground = &hit;
        break;
    }

    const NavMesh& mesh = NavSystem::of(world()).mesh();
    const float height = ground ? std::max(ground->distance - kGroundRayLift, 0.0f) : 0.0f;
    if (ground && height <= kDropHeight && height > kStandingGap && navAgent->warp(ground->point)) {
        log::info(who + " was " + metres(height, 1) + " above the navigation mesh: put down onto it");
        return;
    }

    // Where the nearest mesh is, to help whoever places the soldier again.
    std::string nearest;
    if (mesh.tileCount() == 0) {
        nearest = "the scene has no navigation mesh";
    } else if (const NavMeshHit near = mesh.samplePosition(feet, kNearestMeshSearch); near.hit) {
        nearest = "the nearest navigation mesh is " + metres(near.distance, 1) + " away, at " +
                  formatPoint(near.position);
    } else {
        nearest = "no navigation mesh within " + metres(kNearestMeshSearch, 0);
    }

    if (!ground) {
        log::warning(who + " is placed in the air with nothing below it (" + nearest + "): it cannot move");
        return;
    }
    if (height <= kStandingGap) {
        log::warning(who + " stands off the navigation mesh (" + nearest + "): it cannot move");
        return;
    }
    const bool meshBelow = mesh.samplePosition(ground->point, kMeshAtGround).hit;
    log::warning(who + " is placed in the air, " + metres(height, 1) + " above the ground" +
                 (meshBelow ? ", higher than the " + metres(kDropHeight, 0) + " from which it is put down onto the mesh"
                            : " where there is no navigation mesh (" + nearest + ")") +
                 ": it cannot move");
}

} // namespace df
