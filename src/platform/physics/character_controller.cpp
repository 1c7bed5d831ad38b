// Character movement by collide-and-slide: an up pass (the rising part of the motion and the step offset),
// a side pass that slides along walls, and a down pass that settles on walkable ground or slides down
// ground too steep to stand on.
#include "platform/physics/character_controller.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/detail/bullet_math.h"
#include "platform/physics/detail/query_callbacks.h"
#include "platform/physics/detail/shapes.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace df {

using detail::toBt;
using detail::toGlm;

namespace {

constexpr glm::vec3 kUpAxis{0.0f, 1.0f, 0.0f};
constexpr int kMaxSlides = 4;         // sweeps per pass before the rest of the motion is dropped
constexpr float kTiny = 1e-6f;        // metres: motions shorter than this are no motion
constexpr float kMinApproach = 0.05f; // cosine floor when backing off the skin along a grazing motion
constexpr float kEdgeProbe = 0.02f;   // metres beyond a ledge's corner where the ground under it is probed
constexpr int kPushOutPasses = 2;

float horizontalLength(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

} // namespace

struct CharacterController::Sweep {
    bool hit = false;
    float distance = 0.0f; // metres along the motion to the first touch
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
};

void CharacterController::setCenter(const glm::vec3& c) {
    center = c;
    shapeChanged();
}

void CharacterController::setRadius(float r) {
    radius = r;
    shapeChanged();
}

void CharacterController::setHeight(float h) {
    height = h;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const glm::vec3& scale) const {
    const auto dims = detail::capsuleDimensions(radius, height, 1, scale);
    return detail::makeCapsule(dims.radius, dims.height, 1);
}

float CharacterController::volume(const glm::vec3& scale) const {
    const auto dims = detail::capsuleDimensions(radius, height, 1, scale);
    return detail::capsuleVolume(dims.radius, dims.height);
}

float CharacterController::feetHeight(const glm::vec3& capsuleCentre) const {
    const auto& capsule = static_cast<const btCapsuleShape&>(*m_shape);
    return capsuleCentre.y - capsule.getHalfHeight() - capsule.getRadius();
}

bool CharacterController::carriesOthers() const {
    if (m_carriesEpoch == m_physics->m_topologyEpoch) return m_carries;
    m_carries = false;
    for (const Collider* c : m_physics->m_colliders) {
        if (c != this && c->transform().isChildOf(transform())) m_carries = true;
    }
    for (const Rigidbody* b : m_physics->m_bodies) {
        if (b->transform().isChildOf(transform())) m_carries = true;
    }
    m_carriesEpoch = m_physics->m_topologyEpoch;
    return m_carries;
}

bool CharacterController::walkable(const glm::vec3& normal) const {
    return normal.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

CharacterController::Sweep CharacterController::sweep(const glm::vec3& from, const glm::vec3& motion,
                                                      float ignoreBelow) const {
    Sweep result;
    const float length = glm::length(motion);
    if (length < kTiny) return result;
    detail::QueryFilter filter;
    filter.skip = m_object.get();
    filter.self = this;
    filter.matrix = &m_physics->layerCollisionMatrix();
    filter.layer = gameObject().layer();
    detail::ClosestSweep callback(filter);
    callback.ignoreSurfacesFacing(toBt(motion));
    if (ignoreBelow > -1e30f) callback.ignoreBelow(ignoreBelow);
    m_physics->dynamics().convexSweepTest(static_cast<const btConvexShape*>(m_shape.get()),
                                          toBt(from, kIdentityRotation), toBt(from + motion, kIdentityRotation),
                                          callback);
    if (!callback.hit.collider) return result;
    result.hit = true;
    result.distance = callback.hit.fraction * length;
    result.normal = detail::unitOr(toGlm(callback.hit.normal), kUpAxis);
    result.point = toGlm(callback.hit.point);
    return result;
}

glm::vec3 CharacterController::slide(glm::vec3 position, glm::vec3 motion, float wallsAbove, CollisionFlags onHit,
                                     CollisionFlags& flags) const {
    const glm::vec3 wanted = motion;
    const float skin = std::max(skinWidth, 0.0f);
    for (int i = 0; i < kMaxSlides; ++i) {
        const float length = glm::length(motion);
        if (length < kTiny) break;
        const glm::vec3 dir = motion / length;
        // Looks a skin further than it goes, so that what is within the skin ahead counts as touched. Sliding
        // here never goes down, so what lies below the feet cannot be met.
        const Sweep s = sweep(position, dir * (length + skin), feetHeight(position) - 1e-3f);
        if (!s.hit) {
            position += motion;
            break;
        }
        flags = flags | onHit;
        const float approach = std::max(-glm::dot(dir, s.normal), kMinApproach);
        const float travel = std::clamp(s.distance - skin / approach, 0.0f, length);
        position += dir * travel;
        glm::vec3 n = s.normal;
        if (!walkable(n) || s.point.y > wallsAbove) {
            // Too steep to walk up, or an edge higher than a step: met as a wall, so sliding never climbs it.
            n.y = 0.0f;
            if (horizontalLength(n) < kTiny) break;
            n = glm::normalize(n);
        }
        glm::vec3 rest = dir * (length - travel);
        rest -= n * glm::dot(rest, n);
        if (glm::dot(rest, wanted) <= 0.0f) break; // never slide back against the wanted motion
        motion = rest;
    }
    return position;
}

bool CharacterController::walkableGround(const Sweep& hit, const glm::vec3& capsuleCentre, float stepTop) const {
    if (walkable(hit.normal)) return true;
    // A rounded bottom on a ledge's corner reports a tilted normal; the ground just past the corner tells a
    // step (flat on top) from a steep slope. A corner higher than a step is never stood on.
    if (hit.point.y > stepTop) return false;
    glm::vec3 away = hit.point - capsuleCentre;
    away.y = 0.0f;
    const float length = horizontalLength(away);
    if (length < kTiny) return false;
    away /= length;
    const glm::vec3 from = hit.point + away * kEdgeProbe + kUpAxis * (2.0f * kEdgeProbe);
    const glm::vec3 to = from - kUpAxis * (4.0f * kEdgeProbe);
    detail::QueryFilter filter;
    filter.skip = m_object.get();
    filter.self = this;
    filter.matrix = &m_physics->layerCollisionMatrix();
    filter.layer = gameObject().layer();
    detail::ClosestRay probe(filter, toBt(from), toBt(to));
    m_physics->dynamics().rayTest(toBt(from), toBt(to), probe);
    return probe.hit.collider && walkable(detail::unitOr(toGlm(probe.hit.normal), glm::vec3(0.0f)));
}

glm::vec3 CharacterController::settle(glm::vec3 position, float distance, float stepTop, CollisionFlags& flags,
                                      bool& steep) const {
    const float skin = std::max(skinWidth, 0.0f);
    glm::vec3 motion = -kUpAxis * distance;
    for (int i = 0; i < kMaxSlides; ++i) {
        const float length = glm::length(motion);
        const glm::vec3 dir = length > kTiny ? motion / length : -kUpAxis;
        // Probes two skins past the motion: standing still at the skin's height still finds the ground.
        const Sweep s = sweep(position, dir * (length + 2.0f * skin));
        if (!s.hit) {
            position += motion;
            break;
        }
        const float approach = std::max(-glm::dot(dir, s.normal), kMinApproach);
        const float travel = std::clamp(s.distance - skin / approach, 0.0f, length);
        position += dir * travel;
        if (walkableGround(s, position, stepTop)) {
            flags = flags | CollisionFlags::Below;
            break;
        }
        flags = flags | CollisionFlags::Sides;
        steep = true;
        glm::vec3 rest = dir * (length - travel);
        rest -= s.normal * glm::dot(rest, s.normal);
        if (glm::length(rest) < kTiny || glm::dot(rest, -kUpAxis) <= 0.0f) break;
        motion = rest;
    }
    return position;
}

glm::vec3 CharacterController::depenetrate(glm::vec3 position) const {
    detail::QueryFilter filter;
    filter.skip = m_object.get();
    filter.self = this;
    filter.matrix = &m_physics->layerCollisionMatrix();
    filter.layer = gameObject().layer();
    btCollisionObject& object = *m_object;
    const btTransform placed = object.getWorldTransform();
    // What keeps the skin's distance cannot overlap; only what comes within half a skin is tested.
    const float inset = 0.5f * std::max(skinWidth, 0.0f);
    for (int pass = 0; pass < kPushOutPasses; ++pass) {
        object.setWorldTransform(toBt(position, kIdentityRotation));
        btVector3 lo, hi;
        m_shape->getAabb(object.getWorldTransform(), lo, hi);
        const btVector3 shrink(inset, inset, inset);
        detail::PenetrationCollector collector(filter, object, lo + shrink, hi - shrink);
        m_physics->dynamics().contactTest(&object, collector);
        const glm::vec3 push = toGlm(collector.push());
        if (glm::length(push) < 1e-5f) break;
        position += push;
    }
    object.setWorldTransform(placed);
    return position;
}

CollisionFlags CharacterController::moveFrom(glm::vec3 position, const glm::vec3& motion, bool allowStep,
                                             glm::vec3& end, bool& steep) const {
    CollisionFlags flags = CollisionFlags::None;
    const float skin = std::max(skinWidth, 0.0f);
    const glm::vec3 sideways(motion.x, 0.0f, motion.z);
    const bool walking = horizontalLength(sideways) > kTiny;
    const float rise = std::max(motion.y, 0.0f);
    const float lift = allowStep && walking ? std::max(stepOffset, 0.0f) : 0.0f;

    float raised = 0.0f;
    if (rise + lift > 0.0f) {
        const Sweep s = sweep(position, kUpAxis * (rise + lift + skin), feetHeight(position) - 1e-3f);
        raised = rise + lift;
        if (s.hit) {
            raised = std::clamp(s.distance - skin, 0.0f, rise + lift);
            if (rise > 0.0f && raised < rise + lift) flags = flags | CollisionFlags::Above;
        }
        position += kUpAxis * raised;
    }
    // Whatever of the lift was used comes down again in the down pass.
    const float lifted = std::max(raised - rise, 0.0f);

    // Whatever is met above the feet's height plus the step offset is a wall, however rounded its edge.
    const float stepTop = feetHeight(position) - raised + std::max(stepOffset, 0.0f);
    if (walking) position = slide(position, sideways, stepTop, CollisionFlags::Sides, flags);
    position = settle(position, lifted + std::max(-motion.y, 0.0f), stepTop, flags, steep);
    end = position;
    return flags;
}

CollisionFlags CharacterController::move(const glm::vec3& motion) {
    if (!m_physics) return CollisionFlags::None;
    m_physics->syncTransforms();
    if (m_placement != Placement::Standalone || !m_object) return CollisionFlags::None;
    if (glm::length(motion) < minMoveDistance) {
        m_velocity = glm::vec3(0.0f);
        return m_flags;
    }
    const glm::vec3 placed = toGlm(m_object->getWorldTransform().getOrigin());
    const glm::vec3 start = depenetrate(placed);
    const bool stepping = isGrounded() && stepOffset > 0.0f;
    glm::vec3 end;
    bool steep = false;
    CollisionFlags flags = moveFrom(start, motion, stepping, end, steep);
    if (stepping && (steep || (!any(flags & CollisionFlags::Below) && end.y > start.y + 1e-4f))) {
        // The step offset carried the capsule onto something it cannot stand on: move again without it.
        flags = moveFrom(start, motion, false, end, steep);
    }
    const std::uint64_t before = Transform::changeCount();
    const bool synced = m_physics->m_syncedChanges == before && !m_physics->m_dirty;
    transform().setPosition(transform().position() + (end - placed));
    m_physics->placeFromTransform(*this);
    // Physics was up to date and only this capsule moved: the next query or move need not look again.
    if (synced && !carriesOthers()) m_physics->m_syncedChanges = Transform::changeCount();

    const float dt = world().time().deltaTime();
    m_velocity = dt > 0.0f ? (end - placed) / dt : glm::vec3(0.0f);
    m_flags = flags;
    if (any(flags & CollisionFlags::Above) && m_fallVelocity.y > 0.0f) m_fallVelocity.y = 0.0f;
    return flags;
}

bool CharacterController::simpleMove(const glm::vec3& speed) {
    if (!m_physics) return false;
    const float dt = world().time().deltaTime();
    const glm::vec3 gravity = m_physics->gravity();
    // On the ground it still presses down by one step of gravity, so that it follows the ground down.
    m_fallVelocity = isGrounded() ? gravity * dt : m_fallVelocity + gravity * dt;
    move(glm::vec3(speed.x, 0.0f, speed.z) * dt + m_fallVelocity * dt);
    return isGrounded();
}

} // namespace df
