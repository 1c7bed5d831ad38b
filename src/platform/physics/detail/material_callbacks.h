// Physics materials on Bullet objects: the combine modes kept in an object's tag, the surface written onto
// an object, and Bullet's process-wide combine and contact-added callbacks that mix two surfaces per pair.
#pragma once

#include "platform/physics/physics_material.h"

class btCollisionObject;

namespace df::detail {

// Below this sliding speed at a contact (m/s) the contact holds by static friction; faster, it slides by
// dynamic friction.
inline constexpr float kStaticFrictionSpeed = 0.05f;
// Bullet's own cap on a pair's friction coefficient.
inline constexpr float kMaxCombinedFriction = 10.0f;

// Writes a surface onto a Bullet object: friction (dynamic) and restitution, the combine modes and the ignore
// flag in its tag, and whether its contacts go through the per-point callback, which reads each part's own
// collider material and tells static friction from dynamic. Objects that need none of that stay on the
// object-wide values alone. Bouncy surfaces go through it too, so that a bounce found ahead of touching keeps
// its full height.
void writeSurface(btCollisionObject& object, const PhysicsMaterial& material, bool ignores, bool perPoint);

// The pair's friction when sliding or at rest, and its bounciness.
float combinedFriction(const PhysicsMaterial& a, const PhysicsMaterial& b, bool sliding);
float combinedBounciness(const PhysicsMaterial& a, const PhysicsMaterial& b);

// The length of the step about to be simulated (seconds), which bounces found ahead of touching need. Bullet's
// callbacks carry no world, so it is kept process-wide; worlds set it before each step.
void setMaterialStep(float dt);

// Installs the callbacks, process-wide and the same for every world; calling again is harmless.
void installMaterialCallbacks();

} // namespace df::detail
