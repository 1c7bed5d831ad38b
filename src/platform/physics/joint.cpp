// Joint registration, setters and anchors.
#include "platform/physics/joint.h"

#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

namespace df {

// Keeps a joint registered with its physics world while enabled, and drops its built constraint
// when a setter changes a field. Enabling adds the joint; disabling or destroying it removes it if
// m_physics is set.
Joint::Joint() = default;

Joint::~Joint() {
    if (m_physics) m_physics->removeJoint(*this);
}

void Joint::onEnable() { PhysicsWorld::of(world()).addJoint(*this); }

void Joint::onDisable() {
    if (m_physics) m_physics->removeJoint(*this);
}

void Joint::remake() {
    // Without a world there is no constraint to drop, so the setters just store their values.
    if (!m_physics) return;
    m_physics->destroyConstraint(*this);
}

void Joint::setConnectedBody(Rigidbody* body) {
    connectedBody = body;
    remake();
}

void Joint::setAnchor(const glm::vec3& a) {
    anchor = a;
    remake();
}

void Joint::setConnectedAnchor(const glm::vec3& a) {
    connectedAnchor = a;
    autoConfigureConnectedAnchor = false;
    remake();
}

void Joint::setEnableCollision(bool enable) {
    enableCollision = enable;
    remake();
}

glm::vec3 Joint::worldAnchor() const {
    // Once built, the body's own pose places the anchor, not the object's transform.
    if (const Rigidbody* own = m_builtOwn) {
        return own->position() + own->rotation() * (own->transform().lossyScale() * anchor);
    }
    return transform().transformPoint(anchor);
}

glm::vec3 Joint::connectedWorldAnchor() const {
    const Rigidbody* other = m_builtOwn ? m_builtConnected : connectedBody.get();
    // With no connected body the anchor is already in world space.
    if (!other) return connectedAnchor;
    return other->position() + other->rotation() * (other->transform().lossyScale() * connectedAnchor);
}

} // namespace df
