// What the physics world writes on every Bullet collision object it owns, so that the pair filter and the
// queries can sort objects out without reaching back into components.
#pragma once

#include "platform/physics/layers.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace df {
class Collider;
} // namespace df

namespace df::detail {

enum ObjectFlag : int {
    kFlagStatic = 1 << 0,     // a collider with no rigid body
    kFlagDynamic = 1 << 1,    // a dynamic body's shape, or a trigger it moves
    kFlagKinematic = 1 << 2,  // a kinematic body's shape, or a trigger it moves
    kFlagController = 1 << 3, // a character controller's capsule
    kFlagTrigger = 1 << 4,
    kFlagBody = 1 << 5,    // a rigid body (user pointer: Rigidbody*); otherwise one collider (Collider*)
    kFlagIgnores = 1 << 6, // some collider on it ignores some other: the pair filter looks the pairs up
};
inline constexpr int kMovingFlags = kFlagDynamic | kFlagKinematic | kFlagController;

// The object's friction and bounce combine modes (PhysicsMaterialCombine) sit in two bits each above the
// flags, for Bullet's combine callbacks.
inline constexpr int kFrictionCombineShift = 8;
inline constexpr int kBounceCombineShift = 10;
inline constexpr int kCombineBits = 3;
// What the physics world's surface pass writes: the rest of the flags are left alone.
inline constexpr int kSurfaceFlags =
    kFlagIgnores | (kCombineBits << kFrictionCombineShift) | (kCombineBits << kBounceCombineShift);

struct ObjectTag {
    int flags = 0;
    LayerMask layers = 0; // the layers of its colliders
    int group = 0;        // a rigid body's objects share a non-zero group and never pair with each other
};

inline ObjectTag tagOf(const btCollisionObject& object) {
    return {object.getUserIndex(), static_cast<LayerMask>(object.getUserIndex2()), object.getUserIndex3()};
}

inline void setTag(btCollisionObject& object, const ObjectTag& tag) {
    object.setUserIndex(tag.flags);
    object.setUserIndex2(static_cast<int>(tag.layers));
    object.setUserIndex3(tag.group);
}

// Whether two objects should ever be paired: layers that collide, something moving, and for solid pairs a
// dynamic body among them (two static colliders never meet; kinematic and static solids do not either).
inline bool pairWanted(const ObjectTag& a, const ObjectTag& b, const LayerCollisionMatrix& layers) {
    if (a.group != 0 && a.group == b.group) return false;
    if (((a.flags | b.flags) & kMovingFlags) == 0) return false;
    const bool trigger = ((a.flags | b.flags) & kFlagTrigger) != 0;
    if (!trigger && ((a.flags | b.flags) & kFlagDynamic) == 0) return false;
    return layers.collides(a.layers, b.layers);
}

// The collider a point of contact or a query hit names: the child shape's for a compound body.
Collider* colliderAt(const btCollisionObject& object, int childIndex);

} // namespace df::detail
