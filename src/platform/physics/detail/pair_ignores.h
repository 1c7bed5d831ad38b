// Collider pairs told not to collide (PhysicsWorld::ignoreCollision): the lookup that the pair filter, the
// contact tracker and character sweeps make, and the Bullet hooks that apply it to compound bodies' parts.
#pragma once

#include "platform/physics/collider.h"

#include <algorithm>
#include <functional>

class btCollisionObject;

namespace df::detail {

// Whether the two were told not to collide. Two loads for colliders that ignore nothing.
inline bool collisionIgnored(const Collider& a, const Collider& b) {
    if (a.m_ignored.empty() || b.m_ignored.empty()) return false;
    const bool searchA = a.m_ignored.size() <= b.m_ignored.size();
    const std::vector<Collider*>& list = searchA ? a.m_ignored : b.m_ignored;
    const Collider* other = searchA ? &b : &a;
    return std::binary_search(list.begin(), list.end(), other, std::less<const Collider*>());
}

// Whether every collider on one object ignores every collider on the other, so the two need never pair.
bool objectsIgnored(const btCollisionObject& a, const btCollisionObject& b);

// Points Bullet's compound collision callbacks at the lookup, so that the ignored parts of a compound body
// are never tested against each other. Process-wide and the same for every world; calling again is harmless.
void installPairIgnoreCallbacks();

} // namespace df::detail
