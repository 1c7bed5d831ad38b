// Collider registration with the physics world, field edits and the world box.
#include "platform/physics/collider.h"

#include "platform/engine/game_object.h"
#include "platform/physics/detail/bullet_math.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

namespace df {

namespace {
std::uint64_t s_nextCreationIndex = 1;
} // namespace

Collider::Collider(ColliderKind kind) : m_kind(kind), m_creationIndex(s_nextCreationIndex++) {}

Collider::~Collider() {
    // Normally the physics world let go in onDisable; a collider destroyed some other way still leaves.
    if (m_physics) m_physics->removeCollider(*this);
    // Done even outside a physics world: partners hold plain pointers to this collider in their
    // ignore lists, which would dangle once it is gone.
    PhysicsWorld::forgetIgnores(*this);
}

void Collider::onEnable() { PhysicsWorld::of(world()).addCollider(*this); }

void Collider::onDisable() {
    if (m_physics) m_physics->removeCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
    isTrigger = trigger;
    // Compares with the value physics last applied, not the field's old value, so a direct write
    // to isTrigger followed by this setter is still noticed.
    if (m_physics && trigger != m_appliedTrigger) {
        m_placementDirty = true;
        m_physics->markTopologyDirty();
    }
}

void Collider::setMaterial(const PhysicsMaterial& m) {
    material = m;
    if (m_physics) m_physics->materialChanged(*this);
}

void Collider::shapeChanged() {
    if (!m_physics) return;
    m_shapeDirty = true;
    m_physics->markDirty();
}

Rigidbody* Collider::attachedRigidbody() {
    if (!m_physics) return nullptr;
    // Pending edits or reparenting can change which body this collider belongs to, so they are
    // brought up to date before m_body is read.
    m_physics->syncTransforms();
    return m_body;
}

Bounds Collider::bounds() {
    if (m_physics) m_physics->syncTransforms();
    // Tested after the sync, which may itself change the shape or placement. The fallback has min
    // equal to max, so its size is zero.
    if (!m_physics || !m_shape || m_placement == Placement::None) {
        const glm::vec3 p = transform().position();
        return {p, p};
    }
    btVector3 lo, hi;
    m_shape->getAabb(m_physics->worldTransformOf(*this), lo, hi);
    return {detail::toGlm(lo), detail::toGlm(hi)};
}

} // namespace df
