// Ignored collider pairs, for whole Bullet objects and for the parts of compound bodies.
#include "platform/physics/detail/pair_ignores.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

namespace df::detail {

namespace {

// Calls `f` with every collider the object carries until it returns false; false when one did, or when the
// object carries none.
template <class F>
bool everyCollider(const btCollisionObject& object, F&& f) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape) return false;
    if (!shape->isCompound()) {
        const auto* c = static_cast<const Collider*>(shape->getUserPointer());
        return c && f(*c);
    }
    const auto& compound = static_cast<const btCompoundShape&>(*shape);
    const int count = compound.getNumChildShapes();
    for (int i = 0; i < count; ++i) {
        const auto* c = static_cast<const Collider*>(compound.getChildShape(i)->getUserPointer());
        if (!c || !f(*c)) return false;
    }
    return count > 0;
}

bool partsMayCollide(const btCollisionShape* shape0, const btCollisionShape* shape1) {
    const auto* a = static_cast<const Collider*>(shape0->getUserPointer());
    const auto* b = static_cast<const Collider*>(shape1->getUserPointer());
    return !a || !b || !collisionIgnored(*a, *b);
}

} // namespace

bool objectsIgnored(const btCollisionObject& a, const btCollisionObject& b) {
    return everyCollider(a, [&](const Collider& ca) {
        return everyCollider(b, [&](const Collider& cb) { return collisionIgnored(ca, cb); });
    });
}

void installPairIgnoreCallbacks() {
    gCompoundChildShapePairCallback = partsMayCollide;
    gCompoundCompoundChildShapePairCallback = partsMayCollide;
}

} // namespace df::detail
