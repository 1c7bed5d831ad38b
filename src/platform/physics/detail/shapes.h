// Bullet shapes for the collider kinds: building them from collider fields at a world scale, their volumes,
// exact sphere overlap tests and debug drawing.
#pragma once

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <glm/glm.hpp>

#include <memory>

namespace df {
class DebugDraw;
} // namespace df

namespace df::detail {

// Shapes thinner than this are built this thin (metres), so that Bullet never sees a degenerate one.
inline constexpr float kMinShapeExtent = 0.0005f;

struct CapsuleDimensions {
    float radius;
    float height; // full length, ends included
    int axis;     // 0, 1 or 2
};

float sphereRadius(float radius, const glm::vec3& scale);
CapsuleDimensions capsuleDimensions(float radius, float height, int direction, const glm::vec3& scale);
float sphereVolume(float radius);
float capsuleVolume(float radius, float height);

std::unique_ptr<btCollisionShape> makeBox(const glm::vec3& halfExtents);
std::unique_ptr<btCollisionShape> makeSphere(float radius);
std::unique_ptr<btCollisionShape> makeCapsule(float radius, float height, int axis);

// The radius of the largest sphere about the shape's centre that fits inside it (metres).
float innerRadius(const btCollisionShape& shape);

// Whether a sphere touches a box, sphere or capsule shape placed at `pose` (touching counts).
bool sphereOverlaps(const btCollisionShape& shape, const btTransform& pose, const btVector3& centre, float radius);

// Where a ray from `from` to `to` first enters a box, sphere or capsule shape placed at `pose`: the
// fraction of the way and the surface normal (world space). A ray starting inside misses. `known` is false
// for other shapes, which Bullet's own ray test handles.
struct RayShapeHit {
    bool known = false;
    bool hit = false;
    float fraction = 1.0f;
    btVector3 normal{0, 0, 0};
};
RayShapeHit rayShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                     const btVector3& to);

void drawShape(DebugDraw& draw, const btCollisionShape& shape, const btTransform& pose, const glm::vec4& colour);

} // namespace df::detail
