// What a ray cast or a sphere cast reports, and whether queries see trigger volumes.
#pragma once

#include <glm/glm.hpp>

namespace df {

class Collider;
class Rigidbody;
class Transform;

// Whether a query hits trigger volumes.
enum class QueryTriggers : unsigned char { Ignore, Collide };

// The pointers stay valid for the rest of the frame; keep a Handle to the collider across frames.
struct RaycastHit {
    glm::vec3 point{0.0f};  // where the ray (or the cast sphere's surface) touched, world space
    glm::vec3 normal{0.0f}; // surface normal of the hit collider at that point, unit length
    float distance = 0.0f;  // metres from the origin along the direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the body the collider moves with, or null for a static collider
    Transform* transform = nullptr; // the rigid body's transform, else the collider's
};

} // namespace df
