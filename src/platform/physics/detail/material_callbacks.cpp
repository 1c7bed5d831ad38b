// Material combining on Bullet's contacts.
#include "platform/physics/detail/material_callbacks.h"

#include "platform/physics/collider.h"
#include "platform/physics/detail/object_tag.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace df::detail {

namespace {

int modeBits(PhysicsMaterialCombine mode) { return static_cast<int>(mode) & kCombineBits; }

// Objects nobody tagged (Bullet's default user index is -1) combine by Average.
PhysicsMaterialCombine modeOf(const btCollisionObject& object, int shift) {
    const int flags = object.getUserIndex();
    if (flags < 0) return PhysicsMaterialCombine::Average;
    return static_cast<PhysicsMaterialCombine>((flags >> shift) & kCombineBits);
}

btScalar objectFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const auto mode = combineModeOf(modeOf(*a, kFrictionCombineShift), modeOf(*b, kFrictionCombineShift));
    return std::clamp(combineMaterialValues(mode, a->getFriction(), b->getFriction()), 0.0f, kMaxCombinedFriction);
}

btScalar objectRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const auto mode = combineModeOf(modeOf(*a, kBounceCombineShift), modeOf(*b, kBounceCombineShift));
    return std::clamp(combineMaterialValues(mode, a->getRestitution(), b->getRestitution()), 0.0f, 1.0f);
}

btVector3 velocityAt(const btCollisionObject& object, const btVector3& point) {
    const btRigidBody* body = btRigidBody::upcast(&object);
    if (!body) return btVector3(0, 0, 0); // a static collider, or one moved by hand (no contact response)
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

float s_step = 0.02f; // seconds: the step being simulated

// Bullet's solver aims a contact that is still `gap` metres apart at a parting speed of restitution × approach
// − gap / step, so a bounce found early would come off short by the gap. Until the surfaces meet within the
// step the contact only closes the gap; in the step they meet, the restitution is raised by what the gap
// takes off, so that the pair parts at bounciness × approach.
float speculativeRestitution(float bounciness, float gap, float approach) {
    if (bounciness <= 0.0f || gap <= 0.0f) return bounciness;
    if (approach <= 0.0f || gap > approach * s_step) return 0.0f;
    return bounciness + gap / (approach * s_step);
}

// For a compound body Bullet hands over the part that touched: its shape names its collider.
bool pointMaterial(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                   const btCollisionObjectWrapper* w1, int, int) {
    const auto* c0 = static_cast<const Collider*>(w0->getCollisionShape()->getUserPointer());
    const auto* c1 = static_cast<const Collider*>(w1->getCollisionShape()->getUserPointer());
    if (!c0 || !c1) return false;
    const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
    btVector3 v = velocityAt(*w0->getCollisionObject(), at) - velocityAt(*w1->getCollisionObject(), at);
    const btVector3& normal = point.m_normalWorldOnB; // from body 1 towards body 0
    const float approach = -v.dot(normal);            // closing speed along the normal (m/s)
    v += normal * approach;                           // what is left slides
    const bool sliding = v.length2() > kStaticFrictionSpeed * kStaticFrictionSpeed;
    point.m_combinedFriction = combinedFriction(c0->material, c1->material, sliding);
    point.m_combinedRestitution =
        speculativeRestitution(combinedBounciness(c0->material, c1->material), point.getDistance(), approach);
    return false; // Bullet ignores the answer
}

} // namespace

float combinedFriction(const PhysicsMaterial& a, const PhysicsMaterial& b, bool sliding) {
    const auto mode = combineModeOf(a.frictionCombine, b.frictionCombine);
    const float fa = sliding ? a.dynamicFriction : a.staticFriction;
    const float fb = sliding ? b.dynamicFriction : b.staticFriction;
    return std::clamp(combineMaterialValues(mode, fa, fb), 0.0f, kMaxCombinedFriction);
}

float combinedBounciness(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    const auto mode = combineModeOf(a.bounceCombine, b.bounceCombine);
    return std::clamp(combineMaterialValues(mode, a.bounciness, b.bounciness), 0.0f, 1.0f);
}

void writeSurface(btCollisionObject& object, const PhysicsMaterial& material, bool ignores, bool perPoint) {
    object.setFriction(material.dynamicFriction);
    object.setRestitution(material.bounciness);
    ObjectTag tag = tagOf(object);
    tag.flags = (tag.flags & ~kSurfaceFlags) | (ignores ? kFlagIgnores : 0) |
                (modeBits(material.frictionCombine) << kFrictionCombineShift) |
                (modeBits(material.bounceCombine) << kBounceCombineShift);
    setTag(object, tag);
    const int callback = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    const int flags = object.getCollisionFlags();
    object.setCollisionFlags(perPoint ? flags | callback : flags & ~callback);
}

void setMaterialStep(float dt) { s_step = dt; }

void installMaterialCallbacks() {
    gCalculateCombinedFrictionCallback = objectFriction;
    gCalculateCombinedRestitutionCallback = objectRestitution;
    gContactAddedCallback = pointMaterial;
}

} // namespace df::detail
