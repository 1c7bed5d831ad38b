// What a contact event tells each side: the other collider, its body, the contact points and how fast the
// two met.
#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace df {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};   // world space, between the two surfaces
    glm::vec3 normal{0.0f};  // unit, pointing from the other collider towards this one
    float separation = 0.0f; // metres between the surfaces; negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Given to onCollisionEnter and onCollisionExit of the components on one side; the pointers are valid during
// the call only. An exit carries no contact points.
struct Collision {
    Collider* collider = nullptr;   // the other side's collider, never null
    Rigidbody* rigidbody = nullptr; // the body that moves the other collider, or null
    std::vector<ContactPoint> contacts;
    // Velocity of the other side relative to this one just before the step in which they met (m/s).
    glm::vec3 relativeVelocity{0.0f};

    GameObject& gameObject() const;
    Transform& transform() const;
};

} // namespace df
