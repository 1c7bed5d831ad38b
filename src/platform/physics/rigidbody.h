// A rigid body: puts its object under physics. Dynamic bodies fall, collide and are pushed by forces, and
// physics writes their pose back to the transform after every step; kinematic bodies follow their transform
// (or movePosition) and push dynamic bodies without being pushed. One per object; the colliders on it and on
// objects below (down to the next body) make up its shape.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class btCompoundShape;
class btRigidBody;

namespace df {

class Collider;
class PhysicsWorld;

enum class ForceMode : std::uint8_t {
    Force,          // newtons, spread over the step: mass matters
    Acceleration,   // m/s², spread over the step: mass does not matter
    Impulse,        // newton-seconds, at once: mass matters
    VelocityChange, // m/s, at once: mass does not matter
};

// Axes physics may not move or turn the body along, in world space. Bits, combined with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool any(RigidbodyConstraints c) { return c != RigidbodyConstraints::None; }

// How a dynamic body finds what it hits. Discrete looks where the body is after each step, so a body that
// moves further than its own size in one step can pass through thin walls; Continuous sweeps a sphere
// along the step's motion first, at the cost of a sweep per fast step.
enum class CollisionDetectionMode : std::uint8_t { Discrete, Continuous };

// Public fields may be written directly (files do); the setters apply at once, a direct write at the next
// physics step.
class Rigidbody final : public Component {
    DF_TYPE(Rigidbody)

public:
    static void describe(TypeBuilder<Rigidbody>& type);
    // Below these speeds for two seconds a body falls asleep: m/s, and rad/s between a limit for large bodies
    // and one for thin ones (the turn is measured by how fast it moves the body's surface).
    static constexpr float kSleepLinearSpeed = 0.2f;
    static constexpr float kSleepAngularSpeed = 0.25f;
    static constexpr float kSleepAngularSpeedLimit = 1.0f;
    static constexpr float kMinMass = 1e-4f;

    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.0f;         // kilograms, shared between the colliders by volume
    float drag = 0.0f;         // per second: each step of dt scales the velocity by 1 / (1 + drag × dt)
    float angularDrag = 0.05f; // the same for the angular velocity
    bool useGravity = true;
    bool isKinematic = false; // moved by its transform and movePosition, never by forces or contacts
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // Continuous for bullets, grenades and anything else that moves fast. The swept sphere is fitted inside
    // the body's thinnest collider and sweeps from the centre of mass; a step shorter than that sphere's
    // radius is left to the discrete test.
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    void setMass(float kilograms);
    void setDrag(float perSecond);
    void setAngularDrag(float perSecond);
    void setUseGravity(bool use);
    // Turning a kinematic body dynamic lets it go from rest: it starts falling in the next step.
    void setIsKinematic(bool kinematic);
    void setConstraints(RigidbodyConstraints c);
    bool freezeRotation() const {
        return (constraints & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
    }
    void setFreezeRotation(bool freeze);
    void setCollisionDetectionMode(CollisionDetectionMode mode);

    // World-space velocities at the centre of mass: m/s, and rad/s about each axis. Setting one wakes the body.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);

    // The pose physics holds for the object (its transform's, once physics has run), world space.
    glm::vec3 position() const;
    glm::quat rotation() const;
    // The centre of mass in the object's local frame (rotated with it, metres, not scaled), and in the world.
    glm::vec3 centerOfMass() const { return m_framePosition; }
    glm::vec3 worldCenterOfMass() const;

    // Forces act at the centre of mass. Kinematic bodies ignore them; the others wake up.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force); // in the body's axes
    // Torque in N·m (or rad/s² etc. by mode), about world axes.
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: pushes and turns.
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `centre` with `force` × (1 − d / radius), d being the distance from the centre
    // to the body's centre of mass; nothing at d > radius. A radius of 0 reaches everywhere at full force.
    // upwardsModifier lowers the apparent centre by that many metres, so the push lifts.
    void addExplosionForce(float force, const glm::vec3& centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Moves the body there during the next step. A kinematic body sweeps there, pushing what is in the way.
    void movePosition(const glm::vec3& position);
    void moveRotation(const glm::quat& rotation);

    void sleep();
    void wakeUp();
    bool isSleeping() const;
    // Enabled on an active object, so in the physics world.
    bool inPhysicsWorld() const { return m_physics != nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class Joint;

    struct Applied {
        float mass = -1.0f;
        float drag = -1.0f;
        float angularDrag = -1.0f;
        bool useGravity = true;
        bool isKinematic = false;
        RigidbodyConstraints constraints = RigidbodyConstraints::None;
        CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    };

    // The pose Bullet holds, without bringing Bullet up to date first.
    glm::vec3 physicsPosition() const;
    glm::quat physicsRotation() const;
    void applyForce(const glm::vec3& force, ForceMode mode);
    void applyTorque(const glm::vec3& torque, ForceMode mode);
    bool dynamicInWorld() const;

    PhysicsWorld* m_physics = nullptr;
    std::unique_ptr<btCompoundShape> m_compound;
    std::unique_ptr<btRigidBody> m_body;
    std::vector<Collider*> m_colliders; // compound children, in creation order
    std::vector<Collider*> m_triggers;  // trigger colliders that follow the body as objects of their own
    std::vector<const Transform*> m_ancestors;
    // Bullet's body frame in the object's (rotated, unscaled) frame: origin at the centre of mass; turned
    // like the one collider of a body that has one, so that its shape needs no compound around it.
    glm::vec3 m_framePosition{0.0f};
    glm::quat m_frameRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_unitInertia{1.0f / 6.0f}; // inertia per kilogram about the centre of mass, body frame (m²)
    bool m_soleShape = false;             // the body's shape is its one collider's own, with no compound
    glm::mat4 m_syncedMatrix{0.0f};       // the transform's world matrix when physics last set or read it
    std::uint32_t m_seenVersion = ~0u;    // the transform's version then
    std::optional<glm::vec3> m_movePosition;
    std::optional<glm::quat> m_moveRotation;
    glm::vec3 m_preStepVelocity{0.0f};
    Applied m_applied;
    int m_group;                // tags the body's own objects so that they never collide with each other
    int m_depth = 0;            // ancestors in the hierarchy: parents write their pose back before their children
    float m_dampingStep = 0.0f; // the step the Bullet damping was worked out for (seconds)
    bool m_inWorld = false;
    bool m_rebuild = true;
    bool m_wasAwake = false;
    bool m_moved = false; // a kinematic move was applied in the coming step
};

} // namespace df
