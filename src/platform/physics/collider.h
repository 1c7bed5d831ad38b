// The base of every collider: a shape on an object that rigid bodies collide with, or a trigger volume that
// reports what enters it. A collider moves with the nearest rigid body at or above its object; with none it
// is static.
#pragma once

#include "platform/engine/component.h"
#include "platform/physics/bounds.h"
#include "platform/physics/physics_material.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;

namespace df {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace detail {
inline bool collisionIgnored(const Collider& a, const Collider& b);
} // namespace detail

enum class ColliderKind : std::uint8_t { Box, Sphere, Capsule, Controller };

// Public fields may be written directly (files do); the setters apply at once, a direct write at the next
// physics step.
class Collider : public Behaviour {
public:
    ~Collider() override;

    // A trigger volume stops nothing; it reports colliders entering and leaving it.
    bool isTrigger = false;
    void setIsTrigger(bool trigger);

    // How this surface slides and bounces against others. On a rigid body of several colliders each keeps
    // its own where two surfaces meet in contact; continuous collision's early contacts use the body's first
    // collider's (in creation order).
    PhysicsMaterial material;
    void setMaterial(const PhysicsMaterial& m);

    ColliderKind kind() const { return m_kind; }
    // The world box around the shape as physics sees it now; a zero box at the object's position while the
    // collider is not in the physics world.
    Bounds bounds();
    // The rigid body that moves this collider (on its object or the nearest above), or null when static.
    Rigidbody* attachedRigidbody();
    // The order colliders were created in, across every world; queries and events sort by it.
    std::uint64_t creationIndex() const { return m_creationIndex; }
    // Enabled on an active object, so in the physics world.
    bool inPhysicsWorld() const { return m_physics != nullptr; }

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(ColliderKind kind);

    // The Bullet shape at a world scale (the object's lossy scale), centred on the collider's centre.
    virtual std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const = 0;
    // The shape's centre in the object's local space.
    virtual glm::vec3 localCenter() const = 0;
    // Volume at a world scale (m³): a body shares its mass between its colliders by it.
    virtual float volume(const glm::vec3& scale) const = 0;
    // Whether the shape fields differ from those the shape was built from; remember stores them.
    virtual bool shapeFieldsChanged() const = 0;
    virtual void rememberShapeFields() = 0;
    // Setters of shape fields call this: the shape is rebuilt before the next query or step.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class CharacterController;
    friend bool detail::collisionIgnored(const Collider& a, const Collider& b);

    enum class Placement : std::uint8_t {
        None,       // not built yet, or waiting to be placed again
        Standalone, // an object of its own: a static collider, a trigger, a character's capsule
        Compound,   // part of its rigid body's shape: a child of its compound, or the whole shape when alone
    };

    ColliderKind m_kind;
    std::uint64_t m_creationIndex;
    PhysicsWorld* m_physics = nullptr; // set while in the physics world
    Rigidbody* m_body = nullptr;       // the body it is placed on, or null
    Placement m_placement = Placement::None;
    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btCollisionObject> m_object; // standalone placement only

    glm::mat4 m_syncedMatrix{0.0f};    // the object's world matrix the standalone pose was last taken from
    std::uint32_t m_seenVersion = ~0u; // the transform's version when physics last read it
    glm::vec3 m_shapeScale{1.0f};      // the lossy scale the shape was built at
    // Pose relative to the body's object (unscaled frame), from local values only so that it stays exact
    // while the body moves; and the matrix it came from, to notice edits below the body.
    glm::mat4 m_relativeMatrix{0.0f};
    glm::vec3 m_relativePosition{0.0f};
    glm::quat m_relativeRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<const Transform*> m_ancestors; // the parent chain when placed, to notice reparenting

    // Colliders it does not collide with (PhysicsWorld::ignoreCollision), sorted by address; each lists this
    // one too, and a collider's destruction takes it off its partners' lists.
    std::vector<Collider*> m_ignored;
    PhysicsMaterial m_appliedMaterial;

    int m_appliedLayer = -1;
    bool m_appliedTrigger = false;
    bool m_shapeDirty = true;
    bool m_placementDirty = true;
};

} // namespace df
