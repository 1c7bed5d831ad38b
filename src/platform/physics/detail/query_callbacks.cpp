// Query callbacks.
#include "platform/physics/detail/query_callbacks.h"

#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/object_tag.h"
#include "platform/physics/detail/pair_ignores.h"
#include "platform/physics/detail/shapes.h"

#include <algorithm>

namespace df::detail {

namespace {

// The collider a hit names when the object is not a compound: its shape's.
const Collider* soleCollider(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    // Null here means no single collider speaks for the object (no shape, a compound, or no user
    // pointer); acceptsObject then lets it through, and the callbacks check the collider of each
    // hit instead.
    if (!shape || shape->isCompound()) return nullptr;
    return static_cast<const Collider*>(shape->getUserPointer());
}

// Bullet's compound tests report the child's index in m_triangleIndex; -1 stands for a hit that
// came without shape info.
int childOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

} // namespace

// Runs before any narrowphase work. False is final for the object, while true for a compound only
// means that its parts are still to be judged by accepts.
bool QueryFilter::acceptsObject(const btCollisionObject& object) const {
    if (&object == skip) return false;
    const ObjectTag tag = tagOf(object);
    if (!triggers && (tag.flags & kFlagTrigger)) return false;
    // Standalone colliders are checked in full at once; a compound's colliders one by one as they are hit.
    if (const Collider* c = soleCollider(object)) return accepts(*c);
    return true;
}

bool QueryFilter::accepts(const Collider& collider) const {
    // The layer comes from the collider's own game object, so parts of one compound body can pass
    // or fail separately.
    const int l = collider.gameObject().layer();
    if (!maskContains(mask, l)) return false;
    if (!triggers && collider.isTrigger) return false;
    if (matrix && matrix->ignores(layer, l)) return false;
    // The ignore lookup finds a pair only when both colliders have non-empty ignore lists, so a
    // pair has to be entered on both sides to be hidden here.
    return !self || !collisionIgnored(*self, collider);
}

// Does the ray test as a side effect of the broadphase's question. True is returned only for
// shapes rayShape does not know; for the others the hit is stored here and false keeps Bullet from
// testing the object again, so addSingleResult is not called for them.
bool ClosestRay::needsCollision(btBroadphaseProxy* proxy) const {
    const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!m_filter.acceptsObject(object)) return false;
    const RayShapeHit own = rayShape(*object.getCollisionShape(), object.getWorldTransform(), m_from, m_to);
    if (!own.known) return true;
    // The comparison is against the nearest hit so far, starting at 1: with 0.4 stored, a hit at
    // 0.7 is dropped and one at 0.2 replaces it.
    if (own.hit && own.fraction < hit.fraction) {
        hit.collider = static_cast<Collider*>(object.getCollisionShape()->getUserPointer());
        hit.fraction = own.fraction;
        hit.normal = own.normal;
        hit.point = m_from.lerp(m_to, own.fraction);
    }
    return false;
}

btScalar ClosestRay::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    Collider* c = colliderAt(*result.m_collisionObject, childOf(result.m_localShapeInfo));
    // Compared with hit.fraction, not m_closestHitFraction, because needsCollision stores hits
    // without lowering the latter. With a sphere stored at 0.3, a compound's part at 0.5 is
    // refused here even if m_closestHitFraction is still 1.
    if (!c || !m_filter.accepts(*c) || result.m_hitFraction >= hit.fraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    hit.collider = c;
    hit.fraction = result.m_hitFraction;
    hit.normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    hit.point = m_from.lerp(m_to, result.m_hitFraction);
    return m_closestHitFraction;
}

// Same split as in ClosestRay, but every accepted hit is appended. The list follows the order in
// which objects are visited, not the distance along the ray.
bool AllRays::needsCollision(btBroadphaseProxy* proxy) const {
    const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!m_filter.acceptsObject(object)) return false;
    const RayShapeHit own = rayShape(*object.getCollisionShape(), object.getWorldTransform(), m_from, m_to);
    if (!own.known) return true;
    if (own.hit) {
        QueryHit h;
        h.collider = static_cast<Collider*>(object.getCollisionShape()->getUserPointer());
        h.fraction = own.fraction;
        h.normal = own.normal;
        h.point = m_from.lerp(m_to, own.fraction);
        hits.push_back(h);
    }
    return false;
}

btScalar AllRays::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    Collider* c = colliderAt(*result.m_collisionObject, childOf(result.m_localShapeInfo));
    if (!c || !m_filter.accepts(*c)) return m_closestHitFraction;
    m_collisionObject = result.m_collisionObject;
    QueryHit h;
    h.collider = c;
    h.fraction = result.m_hitFraction;
    h.normal = normalInWorldSpace ? result.m_hitNormalLocal
                                  : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    h.point = m_from.lerp(m_to, result.m_hitFraction);
    hits.push_back(h);
    return m_closestHitFraction; // unchanged: every hit along the ray is wanted
}

bool ClosestSweep::needsCollision(btBroadphaseProxy* proxy) const {
    const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!m_filter.acceptsObject(object)) return false;
    // The floor starts at -BT_LARGE_FLOAT, which means unset, so sweeps without one skip the cost
    // of the extra box.
    if (m_floor > -BT_LARGE_FLOAT) {
        // The broadphase box is padded; the shape's own box tells whether it reaches up to the sweep at all.
        btVector3 lo, hi;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
        // With a floor of 1.0, an object whose box tops out at 0.9 is skipped and one reaching
        // exactly 1.0 is kept.
        if (hi.y() < m_floor) return false;
    }
    return true;
}

btScalar ClosestSweep::addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) {
    Collider* c = colliderAt(*result.m_hitCollisionObject, childOf(result.m_localShapeInfo));
    // Each refusal returns the fraction unchanged, so the sweep stays open to hits behind the
    // refused one. Bullet only reports hits nearer than m_closestHitFraction, so an accepted hit
    // can simply replace the previous one.
    if (!c || !m_filter.accepts(*c)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Moving down (0, -1, 0) onto ground with normal (0, 1, 0) gives -1 and blocks; sliding along
    // that ground gives 0 and passes.
    if (m_rejectLeaving && normal.dot(m_motion) >= 0) return m_closestHitFraction;
    if (m_skipStart && result.m_hitFraction <= 0) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    hit.collider = c;
    hit.fraction = result.m_hitFraction;
    hit.normal = normal;
    hit.point = result.m_hitPointLocal; // Bullet reports it in world space
    return m_closestHitFraction;
}

bool PenetrationCollector::needsCollision(btBroadphaseProxy* proxy) const {
    const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (&object == m_self || !m_filter.acceptsObject(object)) return false;
    btVector3 lo, hi;
    // The shape's own box is tighter than the padded broadphase box, which spares contact
    // generation for objects that are merely near.
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    return TestAabbAgainstAabb2(lo, hi, m_lo, m_hi);
}

btScalar PenetrationCollector::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                                               const btCollisionObjectWrapper* w1, int, int) {
    // Bullet can report points that are still apart; only a negative distance is an overlap.
    if (point.getDistance() >= 0) return 0;
    // The wrapper that is not ours carries the shape touched (a compound's child shape, for a body).
    const bool selfFirst = w0->getCollisionObject() == m_self;
    const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
    const auto* collider = static_cast<const Collider*>(other->getCollisionShape()->getUserPointer());
    if (!collider || !m_filter.accepts(*collider)) return 0;
    // The normal points from body 1 towards body 0.
    const btVector3 normal = selfFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    const float depth = -point.getDistance();
    // A collider may report several points, so only its deepest is kept: depths of 0.02 and 0.03
    // leave one entry of 0.03, not a push of 0.05.
    for (auto& d : m_deepest) {
        if (d.collider != collider) continue;
        if (depth > d.depth) d = {collider, normal, depth};
        return 0;
    }
    m_deepest.push_back({collider, normal, depth});
    return 0;
}

btVector3 PenetrationCollector::push() const {
    btVector3 total(0, 0, 0);
    // In a corner, 0.02 out of one wall along x and 0.03 out of another along z give (0.02, 0,
    // 0.03). With nothing touched the result is zero.
    for (const auto& d : m_deepest) total += d.normal * d.depth;
    return total;
}

} // namespace df::detail
