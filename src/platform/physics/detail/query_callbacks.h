// Bullet callbacks for the world's queries: which colliders a query sees, and what it keeps of the hits.
#pragma once

#include "platform/physics/layers.h"

#include <btBulletCollisionCommon.h>

#include <vector>

namespace df {
class Collider;
} // namespace df

namespace df::detail {

struct QueryFilter {
    LayerMask mask = kAllLayers;
    bool triggers = false;
    const btCollisionObject* skip = nullptr; // the querying character's own capsule
    const Collider* self = nullptr;          // that character: colliders it ignores are not seen
    // When set, only colliders whose layer collides with `layer` (a character's sweeps).
    const LayerCollisionMatrix* matrix = nullptr;
    int layer = 0;

    // A first look at an object; compound bodies are looked at again collider by collider.
    bool acceptsObject(const btCollisionObject& object) const;
    bool accepts(const Collider& collider) const;
};

struct QueryHit {
    Collider* collider = nullptr;
    float fraction = 1.0f; // of the way from start to end
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

// Ray callbacks test boxes, spheres and capsules themselves, exactly and without Bullet's narrowphase,
// while Bullet walks its broadphase; only compound bodies go through Bullet's own ray test. The broadphase
// asks through a const hook, hence the mutable results.
class ClosestRay final : public btCollisionWorld::RayResultCallback {
public:
    ClosestRay(const QueryFilter& filter, const btVector3& from, const btVector3& to)
        : m_filter(filter), m_from(from), m_to(to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
    mutable QueryHit hit;

private:
    QueryFilter m_filter;
    btVector3 m_from, m_to;
};

class AllRays final : public btCollisionWorld::RayResultCallback {
public:
    AllRays(const QueryFilter& filter, const btVector3& from, const btVector3& to)
        : m_filter(filter), m_from(from), m_to(to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
    mutable std::vector<QueryHit> hits;

private:
    QueryFilter m_filter;
    btVector3 m_from, m_to;
};

// The nearest hit of a shape swept from one pose to another. With a motion direction set, surfaces the
// shape is already leaving (normal along the motion) are passed through, so that touching one never blocks.
class ClosestSweep final : public btCollisionWorld::ConvexResultCallback {
public:
    explicit ClosestSweep(const QueryFilter& filter) : m_filter(filter) {}
    void ignoreSurfacesFacing(const btVector3& motion) {
        m_motion = motion;
        m_rejectLeaving = true;
    }
    // Colliders the shape overlaps where it starts are passed through.
    void skipStartingOverlaps() { m_skipStart = true; }
    // Objects lying wholly below this height are not looked at (a sweep that never goes down).
    void ignoreBelow(float height) { m_floor = height; }
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;
    QueryHit hit;

private:
    QueryFilter m_filter;
    btVector3 m_motion{0, 0, 0};
    bool m_rejectLeaving = false;
    bool m_skipStart = false;
    float m_floor = -BT_LARGE_FLOAT;
};

// Collects the objects whose broadphase boxes overlap a box.
class BoxCollector final : public btBroadphaseAabbCallback {
public:
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*> objects;
};

// Deepest overlaps of one object with the solid colliders around it, for pushing a character out.
class PenetrationCollector final : public btCollisionWorld::ContactResultCallback {
public:
    // Only objects whose own boxes reach into [lo, hi] are tested.
    PenetrationCollector(const QueryFilter& filter, const btCollisionObject& self, const btVector3& lo,
                         const btVector3& hi)
        : m_filter(filter), m_self(&self), m_lo(lo), m_hi(hi) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int part0, int index0,
                             const btCollisionObjectWrapper* w1, int part1, int index1) override;
    // Sum of the push-outs, one per touched collider: the deepest of its points.
    btVector3 push() const;

private:
    struct Deepest {
        const void* collider;
        btVector3 normal; // out of the collider towards the object
        float depth;      // metres, positive
    };
    QueryFilter m_filter;
    const btCollisionObject* m_self;
    btVector3 m_lo, m_hi;
    std::vector<Deepest> m_deepest;
};

} // namespace df::detail
