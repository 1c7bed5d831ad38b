// EnemyBehaviourAI: the cover search. A hiding enemy looks for the nearest free cover object within firing
// range of the player, takes the cover's side farthest from the player as its back, and picks a spot beside
// the back corner nearer to the player from which the cover stands between it and the player.
#include "enemy/enemy_behaviour_ai.h"

#include "enemy/hide_location_script.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"

#include <array>
#include <string>

namespace df {
namespace {

constexpr float kStartBestDistance = 10000000.0f; // larger than any distance in a level
constexpr float kShootStepOut = 3.8f;             // metres from the back side's middle to the shooting spot
constexpr float kSpotEyeHeight = 2.0f;            // a spot is tested from this far above it (metres)

// One side of the cover, in box-local (a, b) distances along the cover's right and forward axes, with the
// shooting spot and the two candidate offsets in world axes.
struct CoverSide {
    glm::vec2 point;   // (a, b) of the side's middle
    glm::vec2 corner1; // (a, b) of its first corner
    glm::vec2 corner2;
    glm::vec3 shootOffset;
    glm::vec3 offsetA;
    glm::vec3 offsetB;
};

// The four sides in the order they are tested: back (lo.z), front (hi.z), left (lo.x), right (hi.x).
std::array<CoverSide, 4> coverSides(const glm::vec3& lo, const glm::vec3& hi) {
    const float s = kShootStepOut;
    return {{
        {{0.0f, lo.z}, {lo.x, lo.z}, {hi.x, lo.z}, {-s, 0.0f, -s}, {-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, -1.0f}},
        {{0.0f, hi.z}, {lo.x, hi.z}, {hi.x, hi.z}, {-s, 0.0f, s}, {-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}},
        {{lo.x, 0.0f}, {lo.x, lo.z}, {lo.x, hi.z}, {s, 0.0f, -s}, {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, -1.0f}},
        {{hi.x, 0.0f}, {hi.x, lo.z}, {hi.x, hi.z}, {s, 0.0f, s}, {1.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 1.0f}},
    }};
}

// Empties the candidate list however the search ends: it holds plain pointers, valid during the search only.
// The list keeps its capacity for the next search.
struct ClearOnExit {
    std::vector<Collider*>& list;
    ~ClearOnExit() { list.clear(); }
};

} // namespace

glm::vec3 EnemyBehaviourAI::FindHidePlace(bool& IsLocation) {
    // Whatever comes of this search, the previous cover is given up.
    if (BoxCollider* previous = lasthideplace.get()) {
        if (auto* marker = previous->gameObject().getComponent<HideLocationScript>()) marker->IsOccupied = false;
    }
    IsLocation = false;

    const SetValues& values = m_Data.m_SetValues;
    const LayerMask hideMask = static_cast<LayerMask>(values.HideLayer);
    const glm::vec3 player = targetPosition();
    const glm::vec3 own = ownPosition();
    PhysicsWorld& physics = PhysicsWorld::of(world());

    // The candidates lie within firing range of the player, not of this enemy.
    const std::vector<Collider*> found = physics.overlapSphere(player, values.shotRange, hideMask);
    HideLocations.assign(found.begin(), found.end());
    const ClearOnExit clearCandidates{HideLocations};
    if (HideLocations.empty()) return glm::vec3(0.0f);

    const BoxCollider* last = lasthideplace.get();
    float bestDistance = kStartBestDistance;
    std::size_t bestIndex = 0;
    std::size_t i = 0;
    while (i < HideLocations.size()) {
        log::info(std::to_string(i));
        GameObject& object = HideLocations[i]->gameObject();
        const BoxCollider* box = object.getComponent<BoxCollider>();
        const HideLocationScript* marker = object.getComponent<HideLocationScript>();
        if (!box || box == last || !marker || marker->IsOccupied) {
            HideLocations.erase(HideLocations.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float distance = GetDistance(own, HideLocations[i]->transform().position());
        Dis.push_back(distance);
        if (distance < bestDistance) { // ties stay with the candidate listed first
            bestDistance = distance;
            bestIndex = i;
        }
        ++i;
    }
    Dis.clear();
    // The last cover stays excluded from later searches until another cover has been chosen.
    if (HideLocations.empty()) return glm::vec3(0.0f);

    Collider* candidate = HideLocations[bestIndex];
    BoxCollider& cover = *candidate->gameObject().getComponent<BoxCollider>();
    lasthideplace = Handle<BoxCollider>(cover);
    const Transform& t = cover.transform();
    const glm::vec3 origin = t.position();

    // World offsets from the cover's origin to its two extreme corners; their components are then used as
    // distances along the cover's own axes.
    const glm::vec3 lo = t.transformPoint(cover.center - cover.size * 0.5f) - origin;
    const glm::vec3 hi = t.transformPoint(cover.center + cover.size * 0.5f) - origin;
    const glm::vec3 right = t.right();
    const glm::vec3 up = t.up() * lo.y; // everything sits at the box's bottom height
    const glm::vec3 forward = t.forward();
    const auto at = [&](const glm::vec2& ab) { return origin + right * ab.x + up + forward * ab.y; };

    // The back: the side farthest from the player, the first of equals.
    const std::array<CoverSide, 4> sides = coverSides(lo, hi);
    const CoverSide* back = nullptr;
    float farDistance = 0.0f;
    for (const CoverSide& side : sides) {
        const glm::vec3 point = at(side.point);
        const float distance = GetDistance(point, player);
        if (distance > farDistance) {
            farDistance = distance;
            back = &side;
            ShootPosition = point + side.shootOffset;
        }
    }
    // Only a player standing on every side point at once leaves no side chosen.
    if (!back) return glm::vec3(0.0f);

    // The back corner nearer to the player, the first on a tie.
    const glm::vec3 e1 = at(back->corner1);
    const glm::vec3 e2 = at(back->corner2);
    const glm::vec3 corner = GetDistance(e1, player) > GetDistance(e2, player) ? e2 : e1;

    // A spot passes when, seen from above it, this cover is the first hide-layer object towards the player.
    for (const glm::vec3& offset : {back->offsetA, back->offsetB}) {
        const glm::vec3 spot = corner + offset;
        const glm::vec3 eye = spot + glm::vec3(0.0f, kSpotEyeHeight, 0.0f);
        const glm::vec3 toPlayer = player - eye;
        if (glm::dot(toPlayer, toPlayer) == 0.0f) continue; // the player stands on the eye point: no line
        const std::optional<RaycastHit> hit =
            physics.raycast(eye, glm::normalize(toPlayer), values.shotRange, hideMask);
        if (hit && hit->collider == candidate) {
            IsLocation = true;
            if (auto* marker = cover.gameObject().getComponent<HideLocationScript>()) marker->IsOccupied = true;
            return spot;
        }
    }
    // The cover stays remembered as the last one, unreserved: the next search passes it over.
    return glm::vec3(0.0f);
}

} // namespace df
