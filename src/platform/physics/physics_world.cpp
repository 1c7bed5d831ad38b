// The physics world: registration of bodies, colliders and joints, keeping Bullet in step with transforms,
// the fixed step with its pose write-back and event delivery, queries and debug drawing.
#include "platform/physics/physics_world.h"

#include "platform/engine/debug_draw.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/detail/bullet_math.h"
#include "platform/physics/detail/bullet_world.h"
#include "platform/physics/detail/contact_tracker.h"
#include "platform/physics/detail/material_callbacks.h"
#include "platform/physics/detail/object_tag.h"
#include "platform/physics/detail/pair_ignores.h"
#include "platform/physics/detail/query_callbacks.h"
#include "platform/physics/detail/shapes.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace df {

using detail::toBt;
using detail::toGlm;

namespace {

// Bullet's damping d scales the velocity by (1 − d)^dt each step; this d makes that 1 / (1 + drag × dt).
float bulletDamping(float drag, float dt) {
    // Without drag, or without a step to spread it over, there is no damping. Returning early also
    // keeps a zero dt out of the division below.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // With drag 1 and dt 0.02 this is 1 - 1.02^-50, about 0.628. Bullet then scales the velocity
    // by 0.372^0.02, about 0.980, which is 1 / 1.02 as wanted.
    return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

// Read from right to left: a point is scaled, then turned, then moved. relativeMatrix multiplies
// these up the hierarchy, so the order has to match that of Transform.
glm::mat4 localMatrix(const Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.0f), t.localScale());
}

// The nearest parent comes first and the transform itself is left out. ancestorsChanged walks in
// the same order, so the two must stay alike.
std::vector<const Transform*> ancestorsOf(const Transform& t) {
    std::vector<const Transform*> chain;
    for (const Transform* p = t.parent(); p; p = p->parent()) chain.push_back(p);
    return chain;
}

// Compares the present parents with a remembered chain by address alone and allocates nothing, as
// syncTransforms calls it for each body or collider whose transform version moved.
bool ancestorsChanged(const Transform& t, const std::vector<const Transform*>& chain) {
    std::size_t i = 0;
    for (const Transform* p = t.parent(); p; p = p->parent(), ++i) {
        if (i >= chain.size() || chain[i] != p) return true;
    }
    // Catches a chain that got shorter: with {A, B} remembered and only A left, the loop finds no
    // difference but stops at 1, not 2.
    return i != chain.size();
}

// Keeps the list in creation order however the colliders were attached. applySurface takes the
// front collider's material for the whole body, so the order must not depend on when things were
// placed.
void insertByCreation(std::vector<Collider*>& list, Collider& c) {
    auto at = std::lower_bound(list.begin(), list.end(), &c, [](const Collider* x, const Collider* y) {
        return x->creationIndex() < y->creationIndex();
    });
    list.insert(at, &c);
}

void eraseOne(std::vector<Collider*>& list, const Collider& c) {
    auto it = std::find(list.begin(), list.end(), &c);
    if (it != list.end()) list.erase(it);
}

btVector3 freeAxes(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    // Bullet multiplies motion by these factors: 1 leaves an axis free and 0 locks it.
    // FreezePositionY alone gives (1, 0, 1).
    return btVector3(any(c & x) ? 0.0f : 1.0f, any(c & y) ? 0.0f : 1.0f, any(c & z) ? 0.0f : 1.0f);
}

// Dividing by a length near zero would give infinities or NaN, so such a vector comes back as
// zero.
glm::vec3 unitOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-12f ? v / length : glm::vec3(0.0f);
}

// The continuous sweep's sphere against the body's thinnest collider: a little smaller, so that it does not
// catch on surfaces the body rests on.
constexpr float kSweptSphereShare = 0.8f;

// Ignore lists are ordered by address, and std::less gives a total order even for unrelated
// pointers. Duplicates are not checked for: ignoreCollision asks collisionIgnored first.
void insertSorted(std::vector<Collider*>& list, Collider* c) {
    auto at = std::lower_bound(list.begin(), list.end(), c, std::less<Collider*>());
    list.insert(at, c);
}

// The search relies on the order insertSorted keeps. A collider that is not in the list leaves it
// unchanged.
void eraseSorted(std::vector<Collider*>& list, const Collider* c) {
    auto at = std::lower_bound(list.begin(), list.end(), c, std::less<const Collider*>());
    if (at != list.end() && *at == c) list.erase(at);
}

constexpr int kAnyGroup = btBroadphaseProxy::AllFilter; // the pair filter decides; Bullet's groups are unused

// The segment a ray query tests: from the origin along the unit direction, as far as it may reach.
// Empty for a zero direction or a distance that is not positive.
struct RaySegment {
    btVector3 from, to;
    // The reach after capping. Bullet reports hits as a fraction of the segment, so the hit
    // distance is that fraction times this value.
    float distance;
};

std::optional<RaySegment> raySegment(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
    const float length = glm::length(direction);
    // The comparisons are negated so that NaN is turned away as well: NaN > x is false, and its
    // negation returns here.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return std::nullopt;
    const float distance = std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
    // The direction need not be of unit length: (0, 0, 2) with a reach of 10 ends 10 along z from
    // the origin, not 20.
    return RaySegment{toBt(origin), toBt(origin + direction / length * distance), distance};
}

} // namespace

// --- Lifetime

PhysicsWorld::PhysicsWorld(World& world)
    : m_world(&world), m_bullet(std::make_unique<detail::BulletWorld>(m_layers)),
      m_contacts(std::make_unique<detail::ContactTracker>()) {
    m_bullet->dynamics->setGravity(toBt(m_gravity));
}

PhysicsWorld::~PhysicsWorld() {
    // The engine world destroys its objects before its systems, so everything has normally left already;
    // whatever is left lets go of Bullet here, joints first, so that nothing points into a freed body.
    for (Joint* j : m_joints) {
        // destroyConstraint leaves m_joints as it is, so this loop can run over the list itself.
        // Clearing m_physics then turns a later removeJoint into a no-op instead of a call into a
        // dead world.
        destroyConstraint(*j);
        j->m_physics = nullptr;
    }
    // removeCollider and removeBody erase from the member lists, so both loops run over copies.
    // Colliders go first, while the bodies and compounds that carry them still exist.
    for (Collider* c : std::vector<Collider*>(m_colliders)) removeCollider(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(m_bodies)) removeBody(*b);
}

// The world is made on first request and found again afterwards, so one engine world has one
// physics world as long as callers come through here.
PhysicsWorld& PhysicsWorld::of(World& world) {
    if (PhysicsWorld* existing = world.system<PhysicsWorld>()) return *existing;
    return world.addSystem<PhysicsWorld>(world);
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamics() const { return *m_bullet->dynamics; }

std::size_t PhysicsWorld::touchingPairCount() const { return m_contacts->touchingCount(); }

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    m_gravity = gravity;
    dynamics().setGravity(toBt(gravity));
    // Bullet passes a new gravity only to bodies awake at the time: every body gets it here, and wakes.
    for (Rigidbody* b : m_bodies) {
        // Goes by what was last applied, not by the fields: an edit of useGravity or isKinematic
        // still waiting is handled by applyBodySettings, which sets gravity itself.
        if (!b->m_body || !b->m_applied.useGravity || b->m_applied.isKinematic) continue;
        b->m_body->setGravity(toBt(gravity));
        if (b->m_inWorld) b->m_body->activate(true);
    }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    // A request that changes nothing stops here, as going on would make every body in the world be
    // built again.
    if (m_layers.ignores(a, b) == ignore) return;
    m_layers.setIgnore(a, b, ignore);
    // Pairs already formed were filtered under the old matrix: every object enters the broadphase again.
    for (Rigidbody* body : m_bodies) {
        if (body->m_inWorld) body->m_rebuild = true;
    }
    for (Collider* c : m_colliders) {
        // With the flag set, refreshTopology detaches and attaches the collider even if its place
        // is the same. That takes its object out of the broadphase and puts it back under the new
        // matrix.
        if (c->m_placement == Collider::Placement::Standalone) c->m_placementDirty = true;
    }
    // No transform has changed, so without this syncTransforms would return early and the flags
    // set above would wait.
    m_dirty = true;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    const std::string pair = "\"" + a.gameObject().name() + "\" and \"" + b.gameObject().name() + "\"";
    if (&a == &b) {
        log::warning("collider on \"" + a.gameObject().name() + "\" asked to ignore itself: nothing to do");
        return;
    }
    if (&a.world() != m_world || &b.world() != m_world) {
        log::warning("colliders on " + pair + " are not both in this physics world: their pair is left as it is");
        return;
    }
    syncTransforms(); // placements up to date, so that a shared body shows
    // After the sync a shared m_body covers triggers as well as solid colliders, since both
    // remember the body they move with.
    if (a.m_body && a.m_body == b.m_body) {
        log::warning("colliders on " + pair +
                     " move with the same rigid body, which never collides with itself: nothing to ignore");
        return;
    }
    // Stopping when the state is already as asked also keeps duplicates out of the lists, which
    // insertSorted does not look for.
    if (detail::collisionIgnored(a, b) == ignore) return;
    if (ignore) {
        // Each collider lists the other. The symmetry lets forgetIgnores reach all partners of a
        // collider from its own list.
        insertSorted(a.m_ignored, &b);
        insertSorted(b.m_ignored, &a);
    } else {
        eraseSorted(a.m_ignored, &b);
        eraseSorted(b.m_ignored, &a);
    }
    for (Collider* c : {&a, &b}) {
        if (!c->m_physics) continue; // placed with its flags when it comes back
        // First the flag saying that this object has ignored pairs is written, then its pairs are
        // formed again, so that the filtering sees the new state.
        surfaceChanged(*c);
        refilterPairs(*c);
    }
}

bool PhysicsWorld::getIgnoreCollision(const Collider& a, const Collider& b) const {
    return detail::collisionIgnored(a, b);
}

void PhysicsWorld::forgetIgnores(Collider& c) {
    // Takes c out of its partners' lists before its own list is cleared; afterwards none of those
    // partners points to it.
    for (Collider* other : c.m_ignored) {
        eraseSorted(other->m_ignored, &c);
        // A partner's surface flag only says whether it ignores anything at all, so it needs
        // rewriting only when its last entry has gone.
        if (other->m_ignored.empty() && other->m_physics) other->m_physics->surfaceChanged(*other);
    }
    c.m_ignored.clear();
}

btCollisionObject* PhysicsWorld::carrierOf(Collider& c) const {
    btCollisionObject* object = nullptr;
    // A standalone collider has a Bullet object of its own, while one in a compound is carried by
    // its body's object, which counts only while that body is in the world.
    if (c.m_placement == Collider::Placement::Standalone) {
        object = c.m_object.get();
    } else if (c.m_placement == Collider::Placement::Compound && c.m_body && c.m_body->m_inWorld) {
        object = c.m_body->m_body.get();
    }
    // The callers pass the broadphase handle on to Bullet, and an object outside the world has
    // none, so such an object is reported as null.
    return object && object->getBroadphaseHandle() ? object : nullptr;
}

void PhysicsWorld::materialChanged(Collider& c) {
    surfaceChanged(c);
    // Contact points are kept from step to step with the friction and bounce they were made with: they go,
    // and the next step makes them again with the new surface.
    if (btCollisionObject* object = carrierOf(c)) {
        // This drops the cached contact data of the object's pairs but leaves the pairs
        // themselves, so the broadphase need not find them again.
        m_bullet->broadphase->getOverlappingPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(),
                                                                             m_bullet->dispatcher.get());
    }
}

void PhysicsWorld::refilterPairs(Collider& c) {
    btCollisionObject* object = carrierOf(c);
    if (!object) return;
    // The proxy is destroyed and created afresh: its old pairs vanish, and overlapping ones are
    // offered to the pair filter again.
    dynamics().refreshBroadphaseProxy(object);
    // Brings the new proxy's bounds up to date, so that the pairs around the object's present
    // place are found.
    dynamics().updateSingleAabb(object);
    // What rested against something it now ignores, or now meets again, has to move to find out.
    if (c.m_body && !c.m_body->m_applied.isKinematic) c.m_body->m_body->activate(true);
}

// --- Registration

void PhysicsWorld::addCollider(Collider& c) {
    if (c.m_physics == this) return;
    c.m_physics = this;
    // Nothing is handed to Bullet yet. With no placement and both dirty flags set, the next
    // syncTransforms looks for the body above the collider, builds the shape and attaches it.
    c.m_placement = Collider::Placement::None;
    c.m_placementDirty = true;
    c.m_shapeDirty = true;
    m_colliders.push_back(&c);
    m_dirty = true;
    ++m_topologyEpoch;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.m_physics != this) return;
    // The order matters: the contact tracker lets go of the collider first, then detach takes it
    // out of Bullet using its shape and body, and only then may the shape be freed.
    m_contacts->forget(c);
    detach(c);
    c.m_shape.reset();
    c.m_ancestors.clear();
    auto it = std::find(m_colliders.begin(), m_colliders.end(), &c);
    if (it != m_colliders.end()) m_colliders.erase(it);
    c.m_physics = nullptr;
    ++m_topologyEpoch;
}

void PhysicsWorld::addBody(Rigidbody& b) {
    if (b.m_physics == this) return;
    // The second body keeps a null m_physics, so a later removeBody for it returns at once and
    // does not disturb the one registered for the object.
    if (bodyOn(b.gameObject())) {
        log::warning("object \"" + b.gameObject().name() + "\" has two rigid bodies: the second one does nothing");
        return;
    }
    b.m_physics = this;
    b.m_compound = std::make_unique<btCompoundShape>();
    const float mass = std::max(b.mass, Rigidbody::kMinMass);
    // No motion state is given: poses go to Bullet by explicit calls and come back in writeBack.
    // The inertia of 1 is a placeholder until rebuildBody works out the real one.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.m_compound.get(), btVector3(1, 1, 1));
    b.m_body = std::make_unique<btRigidBody>(info);
    b.m_body->setUserPointer(&b);
    b.m_body->setWorldTransform(toBt(b.transform().position(), b.transform().rotation()));
    b.m_framePosition = glm::vec3(0.0f);
    b.m_frameRotation = kIdentityRotation;
    b.m_soleShape = false;
    b.m_applied = {};
    b.m_applied.isKinematic = !b.isKinematic; // so that the first settings pass sets the kind up in full
    b.m_rebuild = true;
    b.m_inWorld = false;
    // The remembered chain lets syncTransforms notice when the body is moved to another parent,
    // which changes its depth and may change which colliders belong to it.
    b.m_ancestors = ancestorsOf(b.transform());
    // m_inWorld is false at this point, so the change of kind does not try to take the body out of
    // Bullet and add it again. That first happens in rebuildBody.
    applyBodySettings(b);
    m_bodies.push_back(&b);
    m_bodyByObject[&b.gameObject()] = &b;
    m_depthDirty = true;
    // Colliders on this object or below it may now belong to this body and not to one higher up,
    // so their placement has to be worked out again.
    markTopologyDirty();
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    if (b.m_physics != this) return;
    // Constraints refer to the btRigidBody that is freed below, so they go first. Their joints
    // become pending again and are made anew if the bodies allow it.
    for (Joint* j : m_joints) {
        if (j->m_builtOwn == &b || j->m_builtConnected == &b) destroyConstraint(*j);
    }
    if (b.m_inWorld) dynamics().removeRigidBody(b.m_body.get());
    b.m_inWorld = false;
    for (Collider* c : b.m_colliders) {
        // The shape is owned by its collider and survives the compound. The collider goes back to
        // having no placement, and the next sync puts it under another body or on its own.
        b.m_compound->removeChildShape(c->m_shape.get());
        c->m_body = nullptr;
        c->m_placement = Collider::Placement::None;
        c->m_placementDirty = true;
    }
    for (Collider* c : b.m_triggers) {
        // A trigger's object was flagged and tagged to follow this body, so it is dropped whole
        // and attach makes a new one.
        dynamics().removeCollisionObject(c->m_object.get());
        c->m_object.reset();
        c->m_body = nullptr;
        c->m_placement = Collider::Placement::None;
        c->m_placementDirty = true;
    }
    b.m_colliders.clear();
    b.m_triggers.clear();
    // The Bullet body points to the compound or to a collider's shape, so the body is freed before
    // the compound.
    b.m_body.reset();
    b.m_compound.reset();
    b.m_movePosition.reset();
    b.m_moveRotation.reset();
    std::erase(m_bodies, &b);
    std::erase(m_bodiesByDepth, &b);
    auto found = m_bodyByObject.find(&b.gameObject());
    // The entry is erased only if it is this body's own, so another body registered for the object
    // would keep its place.
    if (found != m_bodyByObject.end() && found->second == &b) m_bodyByObject.erase(found);
    b.m_physics = nullptr;
    markTopologyDirty();
}

void PhysicsWorld::addJoint(Joint& j) {
    if (j.m_physics == this) return;
    j.m_physics = this;
    // The constraint is made in syncTransforms once the bodies involved are in the Bullet world.
    // Until then the joint stays pending.
    j.m_pending = true;
    m_joints.push_back(&j);
    m_dirty = true;
}

void PhysicsWorld::removeJoint(Joint& j) {
    if (j.m_physics != this) return;
    destroyConstraint(j);
    std::erase(m_joints, &j);
    j.m_physics = nullptr;
}

// --- Settings

void PhysicsWorld::applyBodySettings(Rigidbody& b) {
    if (!b.m_body) return;
    btRigidBody& body = *b.m_body;
    const bool kinematic = b.isKinematic;
    const bool kindChanged = kinematic != b.m_applied.isKinematic;
    // Adding a body to Bullet sorts it by kind, so one that changes kind while in the world is
    // taken out first and added again at the end, after its flags and mass are set.
    const bool readd = kindChanged && b.m_inWorld;
    if (readd) dynamics().removeRigidBody(&body);

    const float mass = std::max(b.mass, Rigidbody::kMinMass);
    if (kinematic) {
        // Bullet reads a mass of zero as immovable: forces and contacts do not push the body,
        // while it can still push others.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        // m_unitInertia is for one kilogram, so it scales with mass: a metre cube has 1/6 on each
        // axis, and at 12 kg that gives 2 kg m².
        body.setMassProps(mass, toBt(b.m_unitInertia * mass));
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    body.updateInertiaTensor();
    if (kindChanged) {
        // Either way round the body starts from rest: a released kinematic body falls from where it was.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
    }

    const float dt = m_world->time().fixedDeltaTime();
    body.setDamping(bulletDamping(b.drag, dt), bulletDamping(b.angularDrag, dt));
    // The damping value depends on the step length, so the step is remembered; refreshEditedFields
    // applies the settings again when the fixed step changes.
    b.m_dampingStep = dt;

    if (b.useGravity && !kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(toBt(m_gravity));
    } else {
        // Without the flag Bullet would give the body the world's gravity whenever it is added to
        // the world, undoing the zero set on the next line.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }

    const RigidbodyConstraints c = b.constraints;
    body.setLinearFactor(freeAxes(c, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                                  RigidbodyConstraints::FreezePositionZ));
    body.setAngularFactor(freeAxes(c, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                                   RigidbodyConstraints::FreezeRotationZ));
    // Turning counts by how fast it moves the body's surface: thin limbs jittering about their length barely
    // move at all, so they may sleep at a higher turning rate than a crate.
    const float gyration = std::sqrt(std::max({b.m_unitInertia.x, b.m_unitInertia.y, b.m_unitInertia.z}));
    // For a metre cube the radius of gyration is the root of 1/6, about 0.41 m, so the turning
    // limit starts near 2.4 times the linear speed before it is clamped. The floor of 1e-3 keeps
    // the division finite.
    const float turning = std::clamp(Rigidbody::kSleepLinearSpeed / std::max(gyration, 1e-3f),
                                     Rigidbody::kSleepAngularSpeed, Rigidbody::kSleepAngularSpeedLimit);
    body.setSleepingThresholds(Rigidbody::kSleepLinearSpeed, turning);

    // Bullet sweeps a body only when it moves further in a step than the motion threshold (metres); zero
    // turns the sweep off.
    float thinnest = 0.0f;
    // Zero stands for "none seen yet", so radii of 0.5 and 0.2 end at 0.2. A body without
    // colliders stays at zero and so has no sweep. Compare rebuildBody, which calls this after the
    // shapes are made.
    for (const Collider* collider : b.m_colliders) {
        if (!collider->m_shape) continue;
        const float r = detail::innerRadius(*collider->m_shape);
        thinnest = thinnest > 0.0f ? std::min(thinnest, r) : r;
    }
    const bool continuous = b.collisionDetectionMode == CollisionDetectionMode::Continuous && !kinematic;
    body.setCcdMotionThreshold(continuous ? thinnest : 0.0f);
    body.setCcdSweptSphereRadius(continuous ? thinnest * kSweptSphereShare : 0.0f);

    // The fields are recorded as written, not as clamped. Storing the raised mass would make
    // refreshEditedFields see a difference at each step for a body below kMinMass.
    b.m_applied = {b.mass, b.drag, b.angularDrag, b.useGravity, kinematic, c, b.collisionDetectionMode};

    // The tag is read back first so that its layers and group survive; only the flags are
    // replaced.
    detail::ObjectTag tag = detail::tagOf(body);
    tag.flags = detail::kFlagBody | (kinematic ? detail::kFlagKinematic : detail::kFlagDynamic);
    detail::setTag(body, tag);
    applySurface(b);
    // Triggers that move with the body have objects of their own, so a change of the body's kind
    // has to be copied to each of their tags.
    for (Collider* t : b.m_triggers) {
        detail::ObjectTag follower = detail::tagOf(*t->m_object);
        follower.flags = detail::kFlagTrigger | (kinematic ? detail::kFlagKinematic : detail::kFlagDynamic);
        detail::setTag(*t->m_object, follower);
        applySurface(*t);
    }
    // Comes after all the settings, so that the body enters the world with its final kind. The
    // wake-up below then makes a dynamic body respond to the new values.
    if (readd) addToWorld(b);
    if (!kinematic && b.m_inWorld) body.activate(true);
}

void PhysicsWorld::refreshEditedFields() {
    for (Collider* c : m_colliders) {
        // A collider without a placement needs no comparison: attach and buildShape read its
        // fields as they are when it is placed.
        if (c->m_placement == Collider::Placement::None) continue;
        // Changing between trigger and solid moves a collider between its own object and a body's
        // compound, so it goes through placement again. Controllers are left out, since they are
        // placed as solid whatever the flag says.
        if (c->m_kind != ColliderKind::Controller && c->isTrigger != c->m_appliedTrigger) {
            c->m_placementDirty = true;
            m_dirty = true;
        }
        // Only marks the shape. syncTransforms then rebuilds the whole body for a compound
        // collider, or swaps the shape of a standalone one.
        if (c->shapeFieldsChanged()) {
            c->m_shapeDirty = true;
            m_dirty = true;
        }
        if (c->gameObject().layer() != c->m_appliedLayer) relayer(*c);
        if (c->material != c->m_appliedMaterial) materialChanged(*c);
    }
    const float dt = m_world->time().fixedDeltaTime();
    for (Rigidbody* b : m_bodies) {
        const Rigidbody::Applied& a = b->m_applied;
        // A direct write to a field shows up as a difference from what was last applied. One
        // difference has all the settings applied again, which also brings m_applied up to date.
        if (a.mass != b->mass || a.drag != b->drag || a.angularDrag != b->angularDrag ||
            a.useGravity != b->useGravity || a.isKinematic != b->isKinematic || a.constraints != b->constraints ||
            a.collisionDetectionMode != b->collisionDetectionMode || b->m_dampingStep != dt) {
            applyBodySettings(*b);
        }
    }
    for (Joint* j : m_joints) {
        if (!j->m_constraint) {
            // A connected body set directly on a joint that holds nothing: made with it at the next sync.
            if (!j->m_pending && j->connectedBody.get()) {
                j->m_pending = true;
                m_dirty = true;
            }
            continue;
        }
        // Dropping the constraint leaves the joint pending, and the syncTransforms that follows in
        // the step makes it anew. buildJoint decides whether the old rest pose can be kept.
        if (j->m_builtConnected != j->connectedBody.get() || j->m_builtAnchor != j->anchor ||
            j->m_builtConnectedAnchor != j->connectedAnchor || j->m_builtCollision != j->enableCollision ||
            j->m_builtAuto != j->autoConfigureConnectedAnchor || j->kindFieldsChanged()) {
            destroyConstraint(*j);
        }
    }
}

void PhysicsWorld::relayer(Collider& c) {
    // Recorded at once, so the same change is not found again at the next step.
    c.m_appliedLayer = c.gameObject().layer();
    // A new layer may pair with different objects: the object enters the broadphase again.
    if (c.m_placement == Collider::Placement::Standalone) {
        c.m_placementDirty = true;
    } else if (c.m_body) {
        // The body's tag holds the layers of all its colliders together, so the body is rebuilt
        // and addToWorld collects them afresh.
        c.m_body->m_rebuild = true;
    }
    m_dirty = true;
}

void PhysicsWorld::applySurface(Collider& c) {
    // A collider in a compound has no object of its own; its surface is written through the
    // Rigidbody overload.
    if (!c.m_object) return;
    c.m_appliedMaterial = c.material;
    const PhysicsMaterial& m = c.material;
    // The last argument asks for per-contact handling. One stored friction value cannot serve both
    // sliding and resting contacts when the two coefficients differ, and bounce asks for it as
    // well.
    detail::writeSurface(*c.m_object, m, !c.m_ignored.empty(),
                         m.staticFriction != m.dynamicFriction || m.bounciness > 0.0f);
}

void PhysicsWorld::applySurface(Rigidbody& b) {
    if (!b.m_body) return;
    // Bullet keeps one surface for the whole body, so the first collider's stands for it. A body
    // without colliders gets the default material.
    const PhysicsMaterial first = b.m_colliders.empty() ? PhysicsMaterial{} : b.m_colliders.front()->material;
    bool ignores = false;
    bool perPoint = first.staticFriction != first.dynamicFriction || first.bounciness > 0.0f;
    for (Collider* c : b.m_colliders) {
        c->m_appliedMaterial = c->material;
        ignores = ignores || !c->m_ignored.empty();
        // If another collider has a different material, the single surface on the body is not
        // right at each contact, so per-point handling is turned on.
        perPoint = perPoint || c->material != first;
    }
    detail::writeSurface(*b.m_body, first, ignores, perPoint);
}

void PhysicsWorld::surfaceChanged(Collider& c) {
    if (c.m_placement == Collider::Placement::Standalone) {
        applySurface(c);
    } else if (c.m_placement == Collider::Placement::Compound && c.m_body) {
        applySurface(*c.m_body);
        // A body resting on a surface that has just turned slippery or bouncy should find out.
        if (c.m_body->m_inWorld && !c.m_body->m_applied.isKinematic) c.m_body->m_body->activate(true);
    }
}

// --- Placement

Rigidbody* PhysicsWorld::bodyOn(const GameObject& object) const {
    auto it = m_bodyByObject.find(&object);
    return it == m_bodyByObject.end() ? nullptr : it->second;
}

Rigidbody* PhysicsWorld::findBody(const Collider& c) const {
    if (c.m_kind == ColliderKind::Controller) return nullptr;
    // The search starts at the collider's own object and climbs, so the nearest body wins. With
    // bodies on both a car and its door, a collider under the door belongs to the door.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (Rigidbody* b = bodyOn(t->gameObject())) return b;
    }
    return nullptr;
}

void PhysicsWorld::refreshTopology() {
    for (Collider* c : m_colliders) {
        // Without m_placeAll only colliders marked dirty are looked at. After a body came, went or
        // changed parents, each collider may have a new owner, so all are checked.
        if (!m_placeAll && !c->m_placementDirty) continue;
        Rigidbody* body = findBody(*c);
        const bool trigger = c->m_kind != ColliderKind::Controller && c->isTrigger;
        // Only solid colliders join a body's compound. A trigger under a body keeps its own object
        // and follows the body, so it can overlap things without adding shape or mass.
        const auto want = body && !trigger ? Collider::Placement::Compound : Collider::Placement::Standalone;
        // The dirty flag counts as a difference in itself, so a marked collider is attached again
        // even in the same place. It therefore has to be read here before the next line clears it.
        const bool same = c->m_placement == want && c->m_body == body && c->m_appliedTrigger == trigger &&
                          c->m_appliedLayer == c->gameObject().layer() && !c->m_placementDirty;
        c->m_placementDirty = false;
        if (same) continue;
        detach(*c);
        attach(*c, body);
    }
    m_placeAll = false;
}

void PhysicsWorld::detach(Collider& c) {
    if (c.m_placement == Collider::Placement::Compound && c.m_body) {
        Rigidbody& b = *c.m_body;
        if (b.m_soleShape) {
            // The shape goes with the collider: the body leaves Bullet until it is built again.
            if (b.m_inWorld) dynamics().removeRigidBody(b.m_body.get());
            b.m_inWorld = false;
            // The body must not go on pointing at a shape that its collider may free, so it falls
            // back to its own compound, which is empty in the sole-shape case.
            b.m_body->setCollisionShape(b.m_compound.get());
            b.m_soleShape = false;
        } else if (b.m_compound && c.m_shape) {
            b.m_compound->removeChildShape(c.m_shape.get());
        }
        eraseOne(b.m_colliders, c);
        // Losing a collider shifts the centre of mass and the inertia, so the body has to be
        // rebuilt and not just shortened by one shape.
        b.m_rebuild = true;
        m_dirty = true;
    } else if (c.m_placement == Collider::Placement::Standalone && c.m_object) {
        // The object leaves the Bullet world before it is freed, as the world keeps a plain
        // pointer to it.
        dynamics().removeCollisionObject(c.m_object.get());
        c.m_object.reset();
        if (c.m_body) eraseOne(c.m_body->m_triggers, c);
    }
    c.m_body = nullptr;
    c.m_placement = Collider::Placement::None;
}

bool PhysicsWorld::buildShape(Collider& c) {
    const glm::vec3 scale = c.transform().lossyScale();
    // World scale is baked into the shape, so a new scale needs a new shape just as an edited
    // field does. The result tells whether one was built.
    if (c.m_shape && !c.m_shapeDirty && scale == c.m_shapeScale) return false;
    c.m_shape = c.makeShape(scale);
    // overlapSphere gets from a shape back to its collider through this pointer.
    c.m_shape->setUserPointer(&c);
    c.m_shapeScale = scale;
    c.rememberShapeFields();
    c.m_shapeDirty = false;
    return true;
}

void PhysicsWorld::attach(Collider& c, Rigidbody* body) {
    const bool controller = c.m_kind == ColliderKind::Controller;
    c.m_appliedTrigger = !controller && c.isTrigger;
    c.m_appliedLayer = c.gameObject().layer();
    c.m_ancestors = ancestorsOf(c.transform());
    c.m_body = body;
    // A solid collider under a body is only listed here. rebuildBody makes its shape and sets its
    // pose, since adding one collider moves the centre of mass that the others are placed against.
    if (body && !c.m_appliedTrigger) {
        insertByCreation(body->m_colliders, c);
        c.m_placement = Collider::Placement::Compound;
        body->m_rebuild = true; // builds the shape and places it in the compound
        m_dirty = true;
        return;
    }

    buildShape(c);
    c.m_object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *c.m_object;
    object.setCollisionShape(c.m_shape.get());
    object.setUserPointer(&c);
    // Objects that may move, because they follow a body or are controllers, are kinematic to
    // Bullet; the rest are static.
    int flags = body || controller ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds the contacts of such an object but does not push anything apart, which
    // leaves a trigger able to report overlaps.
    if (c.m_appliedTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    // Static colliders rest, so that pairs of them with resting bodies cost nothing; the rest move.
    object.forceActivationState(body || controller ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);

    detail::ObjectTag tag;
    if (controller) {
        tag.flags = detail::kFlagController;
    } else if (body) {
        tag.flags = body->m_applied.isKinematic ? detail::kFlagKinematic : detail::kFlagDynamic;
        // Carries the same group as the body's own tag, so objects that move with one body can be
        // recognised as belonging together.
        tag.group = body->m_group;
    } else {
        tag.flags = detail::kFlagStatic;
    }
    if (c.m_appliedTrigger) tag.flags |= detail::kFlagTrigger;
    tag.layers = layerBit(c.m_appliedLayer);
    detail::setTag(object, tag);
    applySurface(c);

    if (body) {
        // followerPose below reads the relative pose, so that is worked out first.
        relativePose(c, *body);
        c.m_seenVersion = c.transform().version(); // buildShape read its scale, which refreshed it
        body->m_triggers.push_back(&c);
        object.setWorldTransform(followerPose(*body, c));
    } else {
        placeFromTransform(c);
    }
    c.m_placement = Collider::Placement::Standalone;
    // Comes last: Bullet takes the bounds from the shape and pose, and the pair filter reads the
    // tag, so all of them must be set before the object enters the world.
    dynamics().addCollisionObject(&object, kAnyGroup, kAnyGroup);
}

void PhysicsWorld::refreshStandaloneShape(Collider& c) {
    if (!c.m_object) return;
    // buildShape may free the shape the object still points to, so the object stays out of the
    // world until it has the new one. The caller sets the pose again afterwards.
    dynamics().removeCollisionObject(c.m_object.get());
    buildShape(c);
    c.m_object->setCollisionShape(c.m_shape.get());
    dynamics().addCollisionObject(c.m_object.get(), kAnyGroup, kAnyGroup);
}

glm::mat4 PhysicsWorld::relativeMatrix(const Collider& c, const Rigidbody& b) const {
    // From local values only: the result stays bit for bit the same while the body moves.
    glm::mat4 m(1.0f);
    // Each parent is multiplied in from the left, stopping below the body's own transform, whose
    // position and rotation are therefore not part of the result.
    for (const Transform* t = &c.transform(); t && t != &b.transform(); t = t->parent()) m = localMatrix(*t) * m;
    // The body's world scale is put on the outside because Bullet's transforms carry none: a child
    // 1 along x under a body of scale 2 ends up at 2.
    return glm::scale(glm::mat4(1.0f), b.transform().lossyScale()) * m;
}

void PhysicsWorld::relativePose(Collider& c, const Rigidbody& b) const {
    c.m_relativeMatrix = relativeMatrix(c, b);
    // The collider's centre is part of the pose, so shapes can be built around their own origin
    // and placed here.
    c.m_relativePosition = glm::vec3(c.m_relativeMatrix * glm::vec4(c.localCenter(), 1.0f));
    glm::quat q = kIdentityRotation;
    // Rotations are multiplied separately and not taken out of the matrix, where uneven scale
    // could have skewed the axes.
    for (const Transform* t = &c.transform(); t && t != &b.transform(); t = t->parent()) q = t->localRotation() * q;
    c.m_relativeRotation = glm::normalize(q);
}

void PhysicsWorld::rebuildBody(Rigidbody& b) {
    btRigidBody& body = *b.m_body;
    btCompoundShape& compound = *b.m_compound;
    // The body is out of the Bullet world while its shape, mass and frame change, and addToWorld
    // puts it back with fresh pairs and a fresh tag.
    if (b.m_inWorld) dynamics().removeRigidBody(&body);
    b.m_inWorld = false;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);

    for (Collider* c : b.m_colliders) {
        // Shapes come before poses and volumes: buildShape settles the world scale that the volume
        // is computed with further down.
        buildShape(*c);
        relativePose(*c, b);
        c->m_seenVersion = c->transform().version(); // buildShape read its scale, which refreshed it
    }
    // A body with a single collider skips the compound. Otherwise, with none or several, the
    // compound is the body's shape.
    b.m_soleShape = b.m_colliders.size() == 1;
    if (b.m_soleShape) {
        // One collider: the body frame is the collider's, and its shape is the body's shape as it is.
        Collider& c = *b.m_colliders.front();
        b.m_framePosition = c.m_relativePosition;
        b.m_frameRotation = c.m_relativeRotation;
        btVector3 own;
        // Asking for the inertia of 1 kg gives the per-kilogram value that applyBodySettings
        // multiplies by the mass; the floor below keeps its inverse finite.
        c.m_shape->calculateLocalInertia(1.0f, own);
        b.m_unitInertia = glm::max(toGlm(own), glm::vec3(1e-7f));
        body.setCollisionShape(c.m_shape.get());
    } else {
        // Mass goes to the colliders by volume; the centre of mass is their volume-weighted centre.
        std::vector<float> volumes;
        float total = 0.0f;
        glm::vec3 weighted(0.0f);
        for (Collider* c : b.m_colliders) {
            // The floor keeps the total above zero whenever there is a collider, so the shares
            // below never divide by zero.
            const float v = std::max(c->volume(c->m_shapeScale), 1e-9f);
            volumes.push_back(v);
            total += v;
            weighted += c->m_relativePosition * v;
        }
        // Volumes of 1 at x = 0 and 3 at x = 4 put the centre at x = 3. Without colliders it stays
        // at the object's origin.
        const glm::vec3 com = total > 0.0f ? weighted / total : glm::vec3(0.0f);
        // Inertia per kilogram about the centre of mass, in the object's axes: each collider's own, turned
        // into those axes, plus its offset (parallel axes). Products of inertia are dropped: Bullet's bodies
        // take a diagonal tensor.
        glm::mat3 inertia(0.0f);
        for (std::size_t i = 0; i < b.m_colliders.size(); ++i) {
            Collider& c = *b.m_colliders[i];
            const float share = volumes[i] / total;
            btVector3 own;
            c.m_shape->calculateLocalInertia(share, own);
            const glm::mat3 r = glm::mat3_cast(c.m_relativeRotation);
            // R × I × Rᵀ turns the collider's diagonal inertia from its own axes into the
            // object's.
            inertia += r * glm::mat3(glm::vec3(own.x(), 0, 0), glm::vec3(0, own.y(), 0), glm::vec3(0, 0, own.z())) *
                       glm::transpose(r);
            const glm::vec3 d = c.m_relativePosition - com;
            // The parallel axis term: half the mass at d = (2, 0, 0) adds nothing about x and 0.5
            // × 4 = 2 about both y and z.
            inertia += share * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
            // Children are placed from the centre of mass, as Bullet takes a body's origin to be
            // just that. m_framePosition holds the same offset for the way back to the object's
            // pose.
            compound.addChildShape(toBt(c.m_relativePosition - com, c.m_relativeRotation), c.m_shape.get());
        }
        b.m_framePosition = com;
        b.m_frameRotation = kIdentityRotation;
        b.m_unitInertia = b.m_colliders.empty()
                              ? glm::vec3(1.0f / 6.0f) // a metre cube's
                              : glm::max(glm::vec3(inertia[0][0], inertia[1][1], inertia[2][2]), glm::vec3(1e-7f));
        body.setCollisionShape(&compound);
    }
    b.m_applied.mass = -1.0f; // mass props again with the new inertia
    applyBodySettings(b);

    const Transform& t = b.transform();
    // Needs the frame set above. For an object at (0, 1, 0) with its centre of mass 0.5 higher,
    // Bullet's body goes to (0, 1.5, 0).
    body.setCenterOfMassTransform(bodyPose(b, t.position(), t.rotation()));
    // Recording the matrix and version here keeps the next sync from taking this placement for a
    // move and teleporting the body.
    b.m_syncedMatrix = t.localToWorldMatrix();
    b.m_seenVersion = t.version();
    addToWorld(b);
    b.m_rebuild = false;
    placeFollowers(b);
    // Joint frames are stored relative to the body frame, which may just have moved. The
    // constraints are dropped here and made again at the end of syncTransforms, with the rest pose
    // kept.
    for (Joint* j : m_joints) {
        if (j->m_builtOwn == &b || j->m_builtConnected == &b) destroyConstraint(*j);
    }
}

void PhysicsWorld::addToWorld(Rigidbody& b) {
    btRigidBody& body = *b.m_body;
    detail::ObjectTag tag;
    tag.flags = detail::kFlagBody | (b.m_applied.isKinematic ? detail::kFlagKinematic : detail::kFlagDynamic);
    tag.group = b.m_group;
    // The tag covers the layers of all the body's colliders, and the matrix is then asked about
    // the whole set.
    for (const Collider* c : b.m_colliders) tag.layers |= layerBit(c->m_appliedLayer);
    // A body without colliders falls back to its object's layer, so that its mask is not empty.
    if (tag.layers == 0) tag.layers = layerBit(b.gameObject().layer());
    detail::setTag(body, tag);
    applySurface(b);
    dynamics().addRigidBody(&body, kAnyGroup, kAnyGroup);
    if (b.m_applied.isKinematic) {
        // Kinematic bodies are kept from sleeping, because they move by being placed and not by
        // forces that would wake them.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        // The sleep timer starts over, so a body that was resting before a rebuild gets time to
        // settle again.
        body.setDeactivationTime(0.0f);
    }
    b.m_inWorld = true;
}

void PhysicsWorld::teleport(Rigidbody& b) {
    const Transform& t = b.transform();
    b.m_body->setCenterOfMassTransform(bodyPose(b, t.position(), t.rotation()));
    // The ground may be gone at the new place, and a sleeping body would hang there until
    // something touched it.
    if (!b.m_applied.isKinematic) b.m_body->activate(true);
    // Refreshing the bounds at once lets a query made before the next step find the body where it
    // now is.
    dynamics().updateSingleAabb(b.m_body.get());
    b.m_syncedMatrix = t.localToWorldMatrix();
    b.m_seenVersion = t.version();
    placeFollowers(b);
}

// The pose of Bullet's body frame within the object: at the centre of mass, or at the collider
// itself when there is only one. The conversions between object and Bullet poses rest on it.
btTransform PhysicsWorld::frameOf(const Rigidbody& b) { return toBt(b.m_framePosition, b.m_frameRotation); }

btTransform PhysicsWorld::bodyPose(const Rigidbody& b, const glm::vec3& position, const glm::quat& rotation) {
    return toBt(position, rotation) * frameOf(b);
}

btTransform PhysicsWorld::followerPose(const Rigidbody& b, const Collider& c) {
    // Undoes the body frame to get back to the object's pose, then steps out to the trigger.
    // Starting from Bullet's pose lets triggers follow during a step without waiting for
    // transforms.
    return b.m_body->getWorldTransform() * frameOf(b).inverse() * toBt(c.m_relativePosition, c.m_relativeRotation);
}

void PhysicsWorld::placeFollowers(Rigidbody& b) {
    for (Collider* c : b.m_triggers) {
        c->m_object->setWorldTransform(followerPose(b, *c));
        dynamics().updateSingleAabb(c->m_object.get());
    }
}

void PhysicsWorld::placeFromTransform(Collider& c) {
    const Transform& t = c.transform();
    // A character's capsule stays upright whatever its object's rotation.
    const glm::quat rotation = c.m_kind == ColliderKind::Controller ? kIdentityRotation : t.rotation();
    c.m_object->setWorldTransform(toBt(t.transformPoint(c.localCenter()), rotation));
    // While attach is running the object is not yet in the broadphase, which works out its bounds
    // when it is added; only later moves need this refresh.
    if (c.m_object->getBroadphaseHandle()) dynamics().updateSingleAabb(c.m_object.get());
    c.m_syncedMatrix = t.localToWorldMatrix();
    c.m_seenVersion = t.version();
}

btTransform PhysicsWorld::worldTransformOf(const Collider& c) const {
    if (c.m_placement == Collider::Placement::Standalone) return c.m_object->getWorldTransform();
    // With a sole shape the body frame is the collider's frame, so no child transform has to be
    // applied.
    if (c.m_placement == Collider::Placement::Compound && c.m_body && c.m_body->m_soleShape) {
        return c.m_body->m_body->getWorldTransform();
    }
    if (c.m_placement == Collider::Placement::Compound && c.m_body) {
        const btCompoundShape& compound = *c.m_body->m_compound;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            // Matched by shape, since the compound keeps no link to the collider's place in the
            // body's list.
            if (compound.getChildShape(i) == c.m_shape.get()) {
                return c.m_body->m_body->getWorldTransform() * compound.getChildTransform(i);
            }
        }
    }
    return toBt(c.transform().position(), c.transform().rotation());
}

void PhysicsWorld::sortBodiesByDepth() {
    for (Rigidbody* b : m_bodies) {
        b->m_depth = 0;
        for (const Transform* p = b->transform().parent(); p; p = p->parent()) ++b->m_depth;
    }
    m_bodiesByDepth = m_bodies;
    // Parents end up ahead of their children, which writeBack depends on. The stable sort keeps
    // bodies of equal depth in the order they were registered.
    std::stable_sort(m_bodiesByDepth.begin(), m_bodiesByDepth.end(),
                     [](const Rigidbody* x, const Rigidbody* y) { return x->m_depth < y->m_depth; });
    m_depthDirty = false;
}

void PhysicsWorld::syncTransforms() {
    // Queries call this too, so the common case of nothing changed has to be cheap: one flag and
    // one counter shared by all transforms.
    if (!m_dirty && Transform::changeCount() == m_syncedChanges) return;
    // Cleared before the work and not after, because detach and destroyConstraint may raise it
    // again for something the next sync must look at.
    m_dirty = false;

    // Only transforms whose version moved since physics last read them are looked at.
    for (Rigidbody* b : m_bodies) {
        // A version also moves when the object merely moves. Only a changed chain of parents means
        // new depths and perhaps new owners for the colliders.
        if (b->transform().version() == b->m_seenVersion || !ancestorsChanged(b->transform(), b->m_ancestors)) continue;
        b->m_ancestors = ancestorsOf(b->transform());
        m_depthDirty = true;
        m_placeAll = true;
        ++m_topologyEpoch;
    }
    for (Collider* c : m_colliders) {
        if (c->m_placement == Collider::Placement::None || c->transform().version() == c->m_seenVersion) continue;
        if (ancestorsChanged(c->transform(), c->m_ancestors)) {
            c->m_placementDirty = true;
            ++m_topologyEpoch;
        }
    }
    // Ownership is settled first, as it fills the bodies' lists and marks the bodies that the loop
    // below rebuilds.
    refreshTopology();
    if (m_depthDirty) sortBodiesByDepth();

    for (Rigidbody* b : m_bodies) {
        for (Collider* c : b->m_colliders) {
            // One reason is enough for a rebuild, and rebuildBody goes through all the colliders
            // itself.
            if (b->m_rebuild) break;
            if (c->m_shapeDirty) {
                b->m_rebuild = true;
            } else if (c->transform().version() != c->m_seenVersion) {
                // A collider's version moves whenever its body moves, so the version alone proves
                // nothing. Only a new scale or a new place within the body calls for a rebuild.
                b->m_rebuild =
                    c->transform().lossyScale() != c->m_shapeScale || relativeMatrix(*c, *b) != c->m_relativeMatrix;
                c->m_seenVersion = c->transform().version(); // read (and so refreshed) just above
            }
        }
        if (b->m_rebuild) {
            rebuildBody(*b);
        } else if (b->transform().version() != b->m_seenVersion) {
            // writeBack stores the matrix it wrote, so the body's own motion compares equal here
            // and only a move from outside teleports it.
            if (b->transform().localToWorldMatrix() != b->m_syncedMatrix) teleport(*b);
            b->m_seenVersion = b->transform().version();
        }
    }
    for (Collider* c : m_colliders) {
        if (c->m_placement != Collider::Placement::Standalone) continue;
        if (!c->m_shapeDirty && c->transform().version() == c->m_seenVersion) continue;
        // A new shape may come with a new centre: the pose is set again with it.
        const bool reshaped = c->m_shapeDirty || c->transform().lossyScale() != c->m_shapeScale;
        if (reshaped) refreshStandaloneShape(*c);
        if (Rigidbody* b = c->m_body) {
            // A trigger that simply moved along with its body needs nothing, as teleport and
            // placeFollowers take care of that. Only a change of place relative to the body is
            // handled.
            if (reshaped || relativeMatrix(*c, *b) != c->m_relativeMatrix) {
                relativePose(*c, *b);
                c->m_object->setWorldTransform(followerPose(*b, *c));
                dynamics().updateSingleAabb(c->m_object.get());
            }
        } else if (reshaped || c->transform().localToWorldMatrix() != c->m_syncedMatrix) {
            placeFromTransform(*c);
        }
        c->m_seenVersion = c->transform().version();
    }
    for (Joint* j : m_joints) {
        // Joints come after the bodies, because their frames use the body frames and poses settled
        // above.
        if (j->m_pending) buildJoint(*j);
    }
    // Taken at the end, so the transform changes dealt with here do not trigger another pass.
    m_syncedChanges = Transform::changeCount();
}

// --- Joints

void PhysicsWorld::buildJoint(Joint& j) {
    Rigidbody* own = bodyOn(j.gameObject());
    if (!own) {
        if (!j.m_warned)
            log::warning("joint on \"" + j.gameObject().name() + "\" holds nothing: its object has no rigid body");
        // The joint stays pending, so a body added later is picked up, and this flag keeps the
        // warning from repeating at each sync meanwhile.
        j.m_warned = true;
        return;
    }
    Rigidbody* other = j.connectedBody.get();
    if (!own->m_inWorld || (other && (other->m_physics != this || !other->m_inWorld))) return; // waits for both
    if (other == own) {
        if (!j.m_warned) log::warning("joint on \"" + j.gameObject().name() + "\" is connected to its own body");
        j.m_warned = true;
        j.m_pending = false;
        return;
    }
    // An empty handle means either "held to the world" or "the body was destroyed".
    // m_framesWithBody tells them apart, so a joint that lost its body is not pinned to the world.
    if (j.m_framesSet && j.m_framesWithBody && !other) {
        j.m_pending = false; // its connected body is gone
        return;
    }

    const Transform& ownT = own->transform();
    const glm::quat ownFrame = j.localFrame();
    // A constraint remade for other reasons, such as new limits or a rebuilt body, keeps its rest
    // pose. A door standing open at 30 degrees still counts as open at 30 degrees and not as
    // closed.
    const bool restPoseHolds = j.m_framesSet && j.m_framesConnected.get() == other && j.m_framesAnchor == j.anchor &&
                               j.m_framesLocal == ownFrame;
    if (!restPoseHolds) {
        const glm::vec3 worldAnchor = ownT.transformPoint(j.anchor);
        const glm::quat worldFrame = ownT.rotation() * ownFrame;
        if (j.autoConfigureConnectedAnchor) {
            // Both anchors start at the same world point, expressed on the connected side: in the
            // body's local space, or in world space without one.
            j.connectedAnchor = other ? other->transform().inverseTransformPoint(worldAnchor) : worldAnchor;
        }
        // The joint's axes as seen from the connected object. Kept fixed from here on, they are
        // the reference against which turning is measured.
        j.m_connectedRotation = other ? glm::inverse(other->transform().rotation()) * worldFrame : worldFrame;
        j.m_framesSet = true;
        j.m_framesWithBody = other != nullptr;
        j.m_framesConnected = other;
        j.m_framesAnchor = j.anchor;
        j.m_framesLocal = ownFrame;
    }
    // Frames in each body's own frame: Bullet's bodies sit at their centre of mass.
    const btTransform ownLocal = frameOf(*own).inverse() * toBt(ownT.lossyScale() * j.anchor, ownFrame);
    const btTransform otherLocal =
        other ? frameOf(*other).inverse() *
                    toBt(other->transform().lossyScale() * j.connectedAnchor, j.m_connectedRotation)
              : toBt(j.connectedAnchor, j.m_connectedRotation);
    // Bullet's shared fixed body stands in for the world, so both cases go through the same
    // makeConstraint call.
    btRigidBody& otherBody = other ? *other->m_body : btTypedConstraint::getFixedBody();
    j.m_constraint = j.makeConstraint(otherBody, *own->m_body, otherLocal, ownLocal);
    // The flag turns off collision between the two linked bodies. It is left false for a joint to
    // the world, where there is no second body to exclude.
    dynamics().addConstraint(j.m_constraint.get(), other && !j.enableCollision);
    j.m_builtOwn = own;
    j.m_builtConnected = other;
    j.m_builtAnchor = j.anchor;
    // Recorded after the automatic anchor was written into the field, so refreshEditedFields does
    // not take that for an edit.
    j.m_builtConnectedAnchor = j.connectedAnchor;
    j.m_builtCollision = j.enableCollision;
    j.m_builtAuto = j.autoConfigureConnectedAnchor;
    j.rememberKindFields();
    j.m_pending = false;
    // A sleeping body would not feel the new constraint, so both ends are woken.
    own->m_body->activate(true);
    if (other) other->m_body->activate(true);
}

void PhysicsWorld::destroyConstraint(Joint& j) {
    if (j.m_constraint) {
        // The Bullet world holds a plain pointer to the constraint, so it is taken out before it
        // is freed.
        dynamics().removeConstraint(j.m_constraint.get());
        j.m_constraint.reset();
    }
    j.m_builtOwn = nullptr;
    j.m_builtConnected = nullptr;
    // The joint is left ready to be made again and its rest pose is kept. Where it is to end for
    // good, removeJoint takes it off the list as well.
    j.m_pending = true;
    m_dirty = true;
}

// --- The step

void PhysicsWorld::applyMoves() {
    for (Rigidbody* b : m_bodies) {
        if (!b->m_inWorld || (!b->m_movePosition && !b->m_moveRotation)) continue;
        // Position and rotation may be asked for separately; the missing one is filled in from the
        // body's present pose.
        const glm::quat rotation = b->m_moveRotation.value_or(b->physicsRotation());
        const glm::vec3 position = b->m_movePosition.value_or(b->physicsPosition());
        const btTransform target = bodyPose(*b, position, rotation);
        if (b->m_applied.isKinematic) {
            // Only the pose: Bullet works the body's velocity out from the last pose, and pushes with it.
            b->m_body->setWorldTransform(target);
            // Kinematic bodies are skipped by writeBack unless this is set, as nothing but such a
            // request moves them during a step.
            b->m_moved = true;
        } else {
            // A dynamic body is set down at the target with its velocity untouched, and woken in
            // case it was resting.
            b->m_body->setCenterOfMassTransform(target);
            b->m_body->activate(true);
        }
        // A request holds for one step; left in place it would pin the body there.
        b->m_movePosition.reset();
        b->m_moveRotation.reset();
    }
}

void PhysicsWorld::physicsStep(float dt) {
    // Edited fields come first, as they mark work for the sync; the sync then settles the bodies;
    // and requested moves go last, so that a teleport does not overwrite them.
    refreshEditedFields();
    syncTransforms();
    applyMoves();
    for (Rigidbody* b : m_bodies) {
        if (!b->m_inWorld) continue;
        // The solver changes velocities when bodies meet, so the approach speed that collision
        // events report is saved beforehand.
        b->m_preStepVelocity = toGlm(b->m_body->getLinearVelocity());
        b->m_wasAwake = b->m_body->isActive();
    }

    detail::setMaterialStep(dt);
    dynamics().stepSimulation(dt, 0); // exactly one step of dt, no substeps
    dynamics().updateAabbs();         // so that queries before the next step see where bodies went

    writeBack();
    m_contacts->update(*m_bullet->dispatcher, m_layers, kContactOffset, [](const Collider& c) {
        if (c.m_body) return c.m_body->m_preStepVelocity;
        if (c.m_kind == ColliderKind::Controller) return static_cast<const CharacterController&>(c).velocity();
        return glm::vec3(0.0f);
    });

    // Events go out after poses are written back, so handlers see the world as it is after the
    // step. They were taken out of the tracker first, since a handler may remove colliders.
    for (const auto& e : m_contacts->takeEvents()) deliver(e);
}

void PhysicsWorld::writeBack() {
    if (m_depthDirty) sortBodiesByDepth();
    std::vector<Rigidbody*> written;
    // Going from parents to children matters: writing a parent carries its children along, and
    // each child with a body of its own is then set to its own world pose.
    for (Rigidbody* b : m_bodiesByDepth) {
        if (!b->m_inWorld) continue;
        if (b->m_applied.isKinematic) {
            if (!b->m_moved) continue;
            b->m_moved = false;
        } else if (!b->m_wasAwake && !b->m_body->isActive()) {
            continue;
        }
        const glm::quat rotation = b->physicsRotation();
        // Bullet's origin is the centre of mass, so its offset is turned and taken off: a body at
        // y = 1.5 with an offset of 0.5 and no rotation puts the object at y = 1.
        const glm::vec3 position = toGlm(b->m_body->getWorldTransform().getOrigin()) - rotation * b->m_framePosition;
        b->transform().setPositionAndRotation(position, rotation);
        written.push_back(b);
    }
    // Children's matrices settle only once their parents are written, so they are read afterwards. What
    // moved with a body was in step with it before the step, so it counts as seen at its new place.
    for (Rigidbody* b : written) {
        b->m_syncedMatrix = b->transform().localToWorldMatrix();
        b->m_seenVersion = b->transform().version();
        for (Collider* c : b->m_colliders) {
            // Called for its effect: reading the matrix refreshes it, so the version stored next
            // is the settled one and the collider is not looked at again in the next sync.
            c->transform().localToWorldMatrix();
            c->m_seenVersion = c->transform().version();
        }
        for (Collider* c : b->m_triggers) {
            c->transform().localToWorldMatrix();
            c->m_seenVersion = c->transform().version();
        }
        placeFollowers(*b);
    }
}

void PhysicsWorld::deliver(const detail::PairEvent& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // A handler run for an earlier event may have destroyed either collider, in which case the
    // event is dropped.
    if (!a || !b) return;
    deliverTo(*a, *b, e, false);
    // The handles are resolved again because the first side's handlers may have destroyed either
    // collider.
    a = e.a.get();
    b = e.b.get();
    if (!a || !b) return;
    deliverTo(*b, *a, e, true);
}

void PhysicsWorld::deliverTo(Collider& self, Collider& other, const detail::PairEvent& e, bool flipped) {
    using Kind = detail::PairEvent::Kind;
    Handle<Collider> otherHandle(other);
    Handle<GameObject> targets[2] = {Handle<GameObject>(self.gameObject()), {}};
    // Both the collider's own object and the object holding its body are told. When they are the
    // same object it is listed once, so its components get a single call.
    if (self.m_body && &self.m_body->gameObject() != &self.gameObject()) targets[1] = self.m_body->gameObject();

    Collision collision;
    if (e.kind == Kind::CollisionEnter || e.kind == Kind::CollisionExit) {
        collision.collider = &other;
        collision.rigidbody = other.m_body;
        // Velocity and normals are given from the receiver's point of view, so for the second
        // collider they are turned round and the two colliders of each contact trade places.
        collision.relativeVelocity = flipped ? -e.relativeVelocity : e.relativeVelocity;
        collision.contacts = e.contacts;
        if (flipped) {
            for (ContactPoint& p : collision.contacts) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
            }
        }
    }

    for (const Handle<GameObject>& target : targets) {
        GameObject* object = target.get();
        if (!object || !object->activeInHierarchy()) continue;
        // Handlers may add or destroy components, so the loop runs over a copied list of handles
        // and not over the object's own.
        std::vector<Handle<Component>> components;
        components.reserve(object->componentCount());
        for (std::size_t i = 0; i < object->componentCount(); ++i) components.emplace_back(object->component(i));
        for (const Handle<Component>& h : components) {
            Component* component = h.get();
            Collider* o = otherHandle.get();
            // With the other collider gone there is nothing left to report, so the second target
            // is not told either.
            if (!o) return;
            // Checked before each call, since the previous handler may have destroyed this
            // component or its object, or switched the object off.
            if (!component || !target || !object->activeInHierarchy()) continue;
            switch (e.kind) {
            case Kind::TriggerEnter: component->onTriggerEnter(*o); break;
            case Kind::TriggerExit: component->onTriggerExit(*o); break;
            case Kind::CollisionEnter: component->onCollisionEnter(collision); break;
            case Kind::CollisionExit: component->onCollisionExit(collision); break;
            }
        }
    }
}

// --- Queries

RaycastHit PhysicsWorld::hitFrom(Collider& c, const glm::vec3& point, const glm::vec3& normal, float distance) const {
    RaycastHit hit;
    hit.point = point;
    hit.normal = unitOrZero(normal);
    hit.distance = distance;
    hit.collider = &c;
    hit.rigidbody = c.m_body;
    // A collider that belongs to a body reports the body's transform, so hitting a child shape
    // leads to the object that moves.
    hit.transform = c.m_body ? &c.m_body->transform() : &c.transform();
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                LayerMask layerMask, QueryTriggers triggers) {
    const auto ray = raySegment(origin, direction, maxDistance);
    if (!ray) return std::nullopt;
    // Objects moved since the last step are brought up to date first, so the ray meets them where
    // they are now.
    syncTransforms();
    detail::ClosestRay callback({layerMask, triggers == QueryTriggers::Collide}, ray->from, ray->to);
    // The callback does its own filtering by layer and trigger and keeps the nearest hit.
    dynamics().rayTest(ray->from, ray->to, callback);
    if (!callback.hit.collider) return std::nullopt;
    return hitFrom(*callback.hit.collider, toGlm(callback.hit.point), toGlm(callback.hit.normal),
                   callback.hit.fraction * ray->distance);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 LayerMask layerMask, QueryTriggers triggers) {
    const auto ray = raySegment(origin, direction, maxDistance);
    if (!ray) return {};
    syncTransforms();
    detail::AllRays callback({layerMask, triggers == QueryTriggers::Collide}, ray->from, ray->to);
    dynamics().rayTest(ray->from, ray->to, callback);
    std::sort(callback.hits.begin(), callback.hits.end(), [](const detail::QueryHit& x, const detail::QueryHit& y) {
        // Hits at equal distance fall back to creation order, so the result does not depend on the
        // order in which Bullet visits objects.
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.collider->creationIndex() < y.collider->creationIndex();
    });
    std::vector<RaycastHit> hits;
    hits.reserve(callback.hits.size());
    for (const auto& h : callback.hits) {
        hits.push_back(hitFrom(*h.collider, toGlm(h.point), toGlm(h.normal), h.fraction * ray->distance));
    }
    return hits;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const glm::vec3& centre, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) {
    // Turns away NaN along with negative values. A radius of zero is allowed and asks about a
    // single point.
    if (!(radius >= 0.0f)) return {};
    syncTransforms();
    const detail::QueryFilter filter{layerMask, triggers == QueryTriggers::Collide};
    const btVector3 c = toBt(centre);
    const btVector3 reach(radius, radius, radius);
    detail::BoxCollector box;
    // The broadphase only gathers candidates whose bounds touch the sphere's box. A corner of that
    // box reaches about 1.73 radii out, so each shape is tested exactly below.
    m_bullet->broadphase->aabbTest(c - reach, c + reach, box);
    std::vector<Collider*> found;
    for (const btCollisionObject* object : box.objects) {
        if (!filter.acceptsObject(*object)) continue;
        const btCollisionShape& shape = *object->getCollisionShape();
        if (shape.isCompound()) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                const btCollisionShape& child = *compound.getChildShape(i);
                auto* collider = static_cast<Collider*>(child.getUserPointer());
                // The object's tag holds the layers of all its colliders, so each child is
                // filtered by itself: a body on two layers may have only one collider that the
                // mask names.
                if (!collider || !filter.accepts(*collider)) continue;
                const btTransform pose = object->getWorldTransform() * compound.getChildTransform(i);
                if (detail::sphereOverlaps(child, pose, c, radius)) found.push_back(collider);
            }
        } else if (auto* collider = static_cast<Collider*>(shape.getUserPointer())) {
            if (detail::sphereOverlaps(shape, object->getWorldTransform(), c, radius)) found.push_back(collider);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Collider* x, const Collider* y) { return x->creationIndex() < y->creationIndex(); });
    // Sorting has put repeats of a collider side by side, which is what unique needs to remove
    // them.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                   float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    // Unlike overlapSphere this also refuses a radius of zero. The negated comparisons turn away
    // NaN in any of the three.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
    syncTransforms();
    const float distance = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    const btTransform from = toBt(origin, kIdentityRotation);
    const btTransform to = toBt(origin + direction / length * distance, kIdentityRotation);
    detail::ClosestSweep callback({layerMask, triggers == QueryTriggers::Collide});
    // Shapes the sphere already overlaps at the origin are left out, so a cast can start from a
    // place that touches something.
    callback.skipStartingOverlaps();
    dynamics().convexSweepTest(&sphere, from, to, callback);
    if (!callback.hit.collider) return std::nullopt;
    return hitFrom(*callback.hit.collider, toGlm(callback.hit.point), toGlm(callback.hit.normal),
                   callback.hit.fraction * distance);
}

// --- Debug drawing

void PhysicsWorld::debugDraw(DebugDraw& draw) const {
    for (const Collider* c : m_colliders) {
        // A collider that was added but not yet synced has no placement or shape and is skipped
        // until it has both.
        if (c->m_placement == Collider::Placement::None || !c->m_shape) continue;
        glm::vec4 colour = kStaticColour;
        if (c->m_kind == ColliderKind::Controller) {
            colour = kControllerColour;
        } else if (c->m_appliedTrigger) {
            colour = kTriggerColour;
        } else if (const Rigidbody* b = c->m_body) {
            // A kinematic body has its own colour before sleep is considered; only dynamic ones
            // are told apart as sleeping or awake.
            colour = b->m_applied.isKinematic ? kKinematicColour : b->isSleeping() ? kSleepingColour : kDynamicColour;
        }
        detail::drawShape(draw, *c->m_shape, worldTransformOf(*c), colour);
    }
    for (const detail::DrawnContact& contact : m_contacts->lastContacts()) {
        draw.cross(contact.point, 0.1f, kContactColour);
        draw.arrow(contact.point, contact.point + contact.normal * 0.25f, kContactColour);
    }
}

} // namespace df
