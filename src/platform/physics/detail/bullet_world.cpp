// Building the Bullet world, the pair filter, and reading colliders off Bullet objects.
#include "platform/physics/detail/bullet_world.h"

#include "platform/physics/detail/material_callbacks.h"
#include "platform/physics/detail/object_tag.h"
#include "platform/physics/detail/pair_ignores.h"

#include <btBulletDynamicsCommon.h>

namespace df::detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const ObjectTag ta = tagOf(*a);
    const ObjectTag tb = tagOf(*b);
    if (!pairWanted(ta, tb, *m_layers)) return false;
    return (ta.flags & tb.flags & kFlagIgnores) == 0 || !objectsIgnored(*a, *b);
}

BulletWorld::BulletWorld(const LayerCollisionMatrix& layers) {
    // Contact points are kept from this far apart (metres), for every pair alike: the solver closes such a
    // gap in one step and no further, so a body falling at up to 5 m/s meets the ground instead of sinking
    // into it first. Bullet keeps this as a process-wide setting.
    gContactBreakingThreshold = kSpeculativeDistance;
    installMaterialCallbacks();
    installPairIgnoreCallbacks();
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    dispatcher->setDispatcherFlags(dispatcher->getDispatcherFlags() &
                                   ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter = std::make_unique<PairFilter>(layers);
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         configuration.get());
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static colliders' boxes are refreshed when they move, not every step.
    dynamics->setForceUpdateAllAabbs(false);
    // Pairs in a fixed order, so that a run replays exactly.
    dynamics->getDispatchInfo().m_deterministicOverlappingPairs = true;
    dynamics->getSolverInfo().m_numIterations = kSolverIterations;
}

BulletWorld::~BulletWorld() = default;

Collider* colliderAt(const btCollisionObject& object, int childIndex) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape) return nullptr;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return static_cast<Collider*>(shape->getUserPointer());
}

} // namespace df::detail
