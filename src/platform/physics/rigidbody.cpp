// Rigid body settings, velocities, forces and sleep, on the Bullet body the physics world builds.
#include "platform/physics/rigidbody.h"

#include "platform/engine/game_object.h"
#include "platform/physics/detail/bullet_math.h"
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

namespace df {

using detail::toBt;
using detail::toGlm;

namespace {
// Holds a body's settings as plain fields and turns calls into work on its Bullet body. Setters
// store the field, then have the physics world apply it if the body is registered there; forces
// and velocities go straight to Bullet, but only while the body is dynamic both in its field and
// in the settings last applied. Pose getters sync transforms first, then convert from Bullet's
// centre-of-mass frame to the object's. Kinematic-style moves are only stored here, for the world
// to pick up.
int s_nextGroup = 1;
} // namespace

// Takes the current number and leaves the next for the body after it: the first body gets 1, the
// second 2.
Rigidbody::Rigidbody() : m_group(s_nextGroup++) {
    if (s_nextGroup <= 0) s_nextGroup = 1;
}

Rigidbody::~Rigidbody() {
    // The world lists bodies by raw pointer, so a body still registered must leave before its
    // memory goes.
    if (m_physics) m_physics->removeBody(*this);
}

void Rigidbody::onEnable() { PhysicsWorld::of(world()).addBody(*this); }

void Rigidbody::onDisable() {
    if (m_physics) m_physics->removeBody(*this);
}

// --- Settings

void Rigidbody::setMass(float kilograms) {
    // The field is written first because applyBodySettings() is handed only the body. Outside the
    // physics world the value just waits in the field; the other setters work the same way.
    mass = kilograms;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setDrag(float perSecond) {
    drag = perSecond;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setAngularDrag(float perSecond) {
    angularDrag = perSecond;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setUseGravity(bool use) {
    useGravity = use;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints = c;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
    collisionDetectionMode = mode;
    if (m_physics) m_physics->applyBodySettings(*this);
}

void Rigidbody::setFreezeRotation(bool freeze) {
    const int rotation = static_cast<int>(RigidbodyConstraints::FreezeRotation);
    const int bits = static_cast<int>(constraints);
    // Clearing drops single-axis rotation freezes too, while position bits survive: from 18
    // (position X 2, rotation X 16), freezing gives 114 and unfreezing gives 2.
    setConstraints(static_cast<RigidbodyConstraints>(freeze ? bits | rotation : bits & ~rotation));
}

// --- State

bool Rigidbody::dynamicInWorld() const { return m_body && !isKinematic && !m_applied.isKinematic; }

glm::vec3 Rigidbody::velocity() const { return m_body ? toGlm(m_body->getLinearVelocity()) : glm::vec3(0.0f); }

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (!dynamicInWorld()) return;
    m_body->setLinearVelocity(toBt(v));
    // A sleeping body is not integrated, so without waking it the new velocity would move nothing.
    m_body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const { return m_body ? toGlm(m_body->getAngularVelocity()) : glm::vec3(0.0f); }

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (!dynamicInWorld()) return;
    m_body->setAngularVelocity(toBt(w));
    m_body->activate(true);
}

glm::vec3 Rigidbody::position() const {
    if (m_physics) m_physics->syncTransforms(); // a transform set since the last step counts at once
    return physicsPosition();
}

glm::quat Rigidbody::rotation() const {
    if (m_physics) m_physics->syncTransforms();
    return physicsRotation();
}

glm::vec3 Rigidbody::physicsPosition() const {
    if (!m_body || !m_inWorld) return transform().position();
    // Bullet's origin is the centre of mass, so the offset is turned into world axes and taken
    // off: origin (0, 5, 0), offset (0, 1, 0) and no rotation give (0, 4, 0).
    return toGlm(m_body->getWorldTransform().getOrigin()) - physicsRotation() * m_framePosition;
}

glm::quat Rigidbody::physicsRotation() const {
    if (!m_body || !m_inWorld) return transform().rotation();
    // Bullet's rotation is the object's times the frame's, so the frame's inverse must multiply on
    // the right.
    return glm::normalize(toGlm(m_body->getWorldTransform().getRotation()) * glm::inverse(m_frameRotation));
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (m_physics) m_physics->syncTransforms();
    if (!m_body || !m_inWorld) return transform().position() + transform().rotation() * m_framePosition;
    return toGlm(m_body->getWorldTransform().getOrigin());
}

// --- Forces

void Rigidbody::applyForce(const glm::vec3& force, ForceMode mode) {
    if (!dynamicInWorld()) return;
    m_body->activate(true);
    const float m = std::max(mass, kMinMass);
    switch (mode) {
    case ForceMode::Force: m_body->applyCentralForce(toBt(force)); break;
    // Bullet divides by mass, so multiplying first cancels it: 3 m/s² on 2 kg becomes 6 N. The
    // floor on m keeps a zero or negative mass from cancelling or reversing the push.
    case ForceMode::Acceleration: m_body->applyCentralForce(toBt(force * m)); break;
    case ForceMode::Impulse: m_body->applyCentralImpulse(toBt(force)); break;
    case ForceMode::VelocityChange: m_body->applyCentralImpulse(toBt(force * m)); break;
    }
}

void Rigidbody::applyTorque(const glm::vec3& torque, ForceMode mode) {
    if (!dynamicInWorld()) return;
    m_body->activate(true);
    // Modes that ignore mass turn an angular acceleration or velocity change into torque through the
    // inertia about world axes: I = R · diag(local inertia) · Rᵀ.
    auto throughInertia = [&](const glm::vec3& v) {
        // Bullet's own rotation, not the object's, because the inertia is diagonal only in
        // Bullet's body frame.
        const glm::quat r = toGlm(m_body->getWorldTransform().getRotation());
        const glm::vec3 local = toGlm(m_body->getLocalInertia());
        return r * (local * (glm::inverse(r) * v));
    };
    switch (mode) {
    case ForceMode::Force: m_body->applyTorque(toBt(torque)); break;
    case ForceMode::Acceleration: m_body->applyTorque(toBt(throughInertia(torque))); break;
    case ForceMode::Impulse: m_body->applyTorqueImpulse(toBt(torque)); break;
    case ForceMode::VelocityChange: m_body->applyTorqueImpulse(toBt(throughInertia(torque))); break;
    }
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) { applyForce(force, mode); }

void Rigidbody::addRelativeForce(const glm::vec3& force, ForceMode mode) { applyForce(rotation() * force, mode); }

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) { applyTorque(torque, mode); }

void Rigidbody::addRelativeTorque(const glm::vec3& torque, ForceMode mode) { applyTorque(rotation() * torque, mode); }

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
    if (!dynamicInWorld()) return;
    m_body->activate(true);
    const float m = std::max(mass, kMinMass);
    // Bullet wants an offset from the centre of mass, not a world point; at offset (1, 0, 0) a
    // force (0, 2, 0) adds torque (0, 0, 2).
    const btVector3 arm = toBt(point - worldCenterOfMass());
    switch (mode) {
    case ForceMode::Force: m_body->applyForce(toBt(force), arm); break;
    case ForceMode::Acceleration: m_body->applyForce(toBt(force * m), arm); break;
    case ForceMode::Impulse: m_body->applyImpulse(toBt(force), arm); break;
    case ForceMode::VelocityChange: m_body->applyImpulse(toBt(force * m), arm); break;
    }
}

void Rigidbody::addExplosionForce(float force, const glm::vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!dynamicInWorld()) return;
    const glm::vec3 target = worldCenterOfMass();
    const float distance = glm::length(target - centre);
    if (radius > 0.0f && distance > radius) return;
    // Measured from the real centre, not the lowered one: radius 10 at distance 4 leaves 0.6 of
    // the force.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    glm::vec3 direction = target - (centre - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(direction);
    // With the body on the apparent centre there is no direction to normalise, so it is pushed
    // straight up.
    direction = length > 1e-6f ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
    applyForce(direction * (force * falloff), mode);
}

// --- Moves and sleep

void Rigidbody::movePosition(const glm::vec3& position) {
    // A second call before the move is applied replaces the first.
    m_movePosition = position;
    if (m_physics) m_physics->markDirty();
}

void Rigidbody::moveRotation(const glm::quat& rotation) {
    m_moveRotation = glm::normalize(rotation);
    if (m_physics) m_physics->markDirty();
}

void Rigidbody::sleep() {
    if (!dynamicInWorld()) return;
    // Speeds are cleared so that the body does not resume its old motion when woken.
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (m_body && !m_applied.isKinematic) m_body->activate(true);
}

bool Rigidbody::isSleeping() const {
    // A body that Bullet merely wants to deactivate still counts as awake.
    return m_body && !m_applied.isKinematic && m_body->getActivationState() == ISLAND_SLEEPING;
}

} // namespace df
