// The Bullet dynamics world and everything it is built from, owned together and torn down in the right
// order, with the pair filter that applies the layer matrix, the pairing rules and ignored collider pairs.
#pragma once

#include "platform/physics/layers.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <memory>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace df::detail {

class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const LayerCollisionMatrix& layers) : m_layers(&layers) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const LayerCollisionMatrix* m_layers;
};

inline constexpr float kSpeculativeDistance = 0.1f;
// Solver passes per step. Ragdoll joints need this many to hold within a few centimetres on impact; fewer
// save little (each is about a tenth of the solve).
inline constexpr int kSolverIterations = 10;

// Members are destroyed bottom to top: the world first, the configuration last.
struct BulletWorld {
    explicit BulletWorld(const LayerCollisionMatrix& layers);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<PairFilter> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
};

} // namespace df::detail
