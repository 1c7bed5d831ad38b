// The base of joints: ties the rigid body on this object to a connected body (or to a fixed point in the
// world) at an anchor, leaving the body free to turn in ways each joint kind limits.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace df {

class PhysicsWorld;
class Rigidbody;

// Public fields may be written directly (files do); the setters apply at once, a direct write at the next
// physics step. The joint's rest pose is the bodies' pose when it is first made.
class Joint : public Component {
public:
    ~Joint() override;

    Handle<Rigidbody> connectedBody; // empty: held to the world. A joint whose body is destroyed holds nothing
    glm::vec3 anchor{0.0f};          // this object's local space
    glm::vec3 connectedAnchor{0.0f}; // the connected object's local space (world space without one)
    // Work connectedAnchor out when the joint is made, so that both anchors start at the same point.
    bool autoConfigureConnectedAnchor = true;
    bool enableCollision = false; // whether the two bodies still collide with each other

    void setConnectedBody(Rigidbody* body);
    void setAnchor(const glm::vec3& a);
    void setConnectedAnchor(const glm::vec3& a);
    void setEnableCollision(bool enable);

    // Holding its bodies now (both in the physics world).
    bool isHolding() const { return m_constraint != nullptr; }
    // The world points the two anchors are at now; apart only while the joint is strained.
    glm::vec3 worldAnchor() const;
    glm::vec3 connectedWorldAnchor() const;

    void onEnable() override;
    void onDisable() override;

protected:
    Joint();

    // The joint's axes in this object's local space, as a rotation of the x, y and z axes.
    virtual glm::quat localFrame() const = 0;
    // The Bullet constraint between `connected` (frame in its centre-of-mass space, or the world) and `own`.
    virtual std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& connected, btRigidBody& own,
                                                              const btTransform& connectedFrame,
                                                              const btTransform& ownFrame) const = 0;
    virtual bool kindFieldsChanged() const = 0;
    virtual void rememberKindFields() = 0;
    // Setters call this: the joint is made again. Its rest pose is taken anew from the bodies' current pose
    // when its axes, anchor or connected body changed, and kept otherwise (new limits, say).
    void remake();
    const btTypedConstraint* constraint() const { return m_constraint.get(); }

private:
    friend class PhysicsWorld;

    PhysicsWorld* m_physics = nullptr;
    std::unique_ptr<btTypedConstraint> m_constraint;
    Rigidbody* m_builtOwn = nullptr;
    Rigidbody* m_builtConnected = nullptr;
    // The frame on the connected side, fixed when the rest pose is taken: rotation relative to the connected
    // object (or the world); and what the rest pose was taken with.
    glm::quat m_connectedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Handle<Rigidbody> m_framesConnected;
    glm::vec3 m_framesAnchor{0.0f};
    glm::quat m_framesLocal{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_framesSet = false;
    bool m_framesWithBody = false;
    bool m_pending = true;
    bool m_warned = false;

    glm::vec3 m_builtAnchor{0.0f};
    glm::vec3 m_builtConnectedAnchor{0.0f};
    bool m_builtCollision = false;
    bool m_builtAuto = true;
};

} // namespace df
