// The physics world of one engine world, on Bullet: gravity, the layer collision matrix, queries (rays,
// sphere casts, sphere overlaps), and the fixed step that moves rigid bodies and then delivers trigger and
// contact events. Components reach it through PhysicsWorld::of(world), which adds it on first use.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/physics/layers.h"
#include "platform/physics/raycast_hit.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btTransform;

namespace df {

class CharacterController;
class Collider;
class DebugDraw;
class GameObject;
class Joint;
class Rigidbody;

namespace detail {
class ContactTracker;
struct BulletWorld;
struct PairEvent;
} // namespace detail

// Events are worked out after each step and delivered then: exits before enters, pairs in the order their
// colliders were created. A trigger volume reports colliders that a rigid body or a character controller
// moves (two static colliders never meet); contacts are reported for solid pairs with a dynamic body in them.
// A collider leaving the physics world (disabled, its object deactivated, its body gone) ends its contacts
// and overlaps, and their exits come after the next step; one destroyed by then takes its exits with it.
//
// Events go to every component of the objects involved that is on an object active in the hierarchy, enabled
// or not: the collider's object and, for a collider moved by a rigid body on an object above, that body's
// object too. A handler may destroy or deactivate anything; what is gone by then is skipped.
class PhysicsWorld final : public WorldSystem {
public:
    static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
    // Queries cast no further than this, however far they are asked to (metres).
    static constexpr float kMaxQueryDistance = 100000.0f;
    // Surfaces nearer than this count as touching, for contacts and trigger volumes (metres).
    static constexpr float kContactOffset = 0.01f;

    explicit PhysicsWorld(World& world);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    // The world's physics, added on first use.
    static PhysicsWorld& of(World& world);
    World& world() const { return *m_world; }

    // m/s², applied to every body that uses gravity.
    const glm::vec3& gravity() const { return m_gravity; }
    void setGravity(const glm::vec3& gravity);

    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const { return m_layers.ignores(a, b); }
    const LayerCollisionMatrix& layerCollisionMatrix() const { return m_layers; }

    // Two colliders told to ignore each other neither collide nor report contacts or trigger overlaps, on
    // separate rigid bodies (ragdoll bones, a thrown grenade and its thrower) as well as static or trigger
    // colliders; a character controller moves through what it ignores. A pair already touching ends, with its
    // exits, after the next step. The setting outlasts disabling and is forgotten when either collider is
    // destroyed. Two colliders compounded onto one rigid body never collide with each other anyway: asking to
    // ignore such a pair (or a collider and itself) only warns.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool getIgnoreCollision(const Collider& a, const Collider& b) const;

    // --- Queries. They see the current transforms of every collider, moved since the last step or not.

    // The nearest collider along the ray. A ray starting inside a collider does not hit that one.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider touching the sphere, in the order the colliders were created.
    std::vector<Collider*> overlapSphere(const glm::vec3& centre, float radius, LayerMask layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    // The first collider a sphere meets when swept along the direction; colliders it starts in are missed.
    std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                         float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);

    // Brings Bullet up to date with transforms, parents and settings changed since it last looked. Queries
    // and the step call it; it costs nothing when nothing changed.
    void syncTransforms();

    // One fixed step of dt seconds, then the events it produced.
    void physicsStep(float dt) override;

    // Every collider, coloured by kind, and the contact points of the last step.
    void debugDraw(DebugDraw& draw) const;

    static constexpr glm::vec4 kStaticColour{0.6f, 0.6f, 0.6f, 1.0f};
    static constexpr glm::vec4 kDynamicColour{0.3f, 0.6f, 1.0f, 1.0f};
    static constexpr glm::vec4 kKinematicColour{1.0f, 0.6f, 0.1f, 1.0f};
    static constexpr glm::vec4 kTriggerColour{0.2f, 1.0f, 0.3f, 1.0f};
    static constexpr glm::vec4 kSleepingColour{0.35f, 0.35f, 0.55f, 1.0f};
    static constexpr glm::vec4 kControllerColour{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kContactColour{1.0f, 0.1f, 0.1f, 1.0f};

    std::size_t rigidbodyCount() const { return m_bodies.size(); }
    std::size_t colliderCount() const { return m_colliders.size(); }
    // Pairs of colliders touching after the last step.
    std::size_t touchingPairCount() const;

private:
    friend class CharacterController;
    friend class Collider;
    friend class Joint;
    friend class Rigidbody;

    // Registration, from the components' enable and disable.
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);
    void markDirty() { m_dirty = true; }
    void markTopologyDirty() {
        m_dirty = m_placeAll = true;
        ++m_topologyEpoch;
    }

    // Settings.
    void applyBodySettings(Rigidbody& body);
    // Materials and ignore flags onto the Bullet object that carries the collider(s): a standalone collider's
    // own, or a body's (its first collider's material, per-part contacts when its colliders differ).
    void applySurface(Collider& standalone);
    void applySurface(Rigidbody& body);
    void surfaceChanged(Collider& collider);
    void materialChanged(Collider& collider);
    // The Bullet object that carries the collider, while it is in Bullet's broadphase.
    btCollisionObject* carrierOf(Collider& collider) const;
    // The Bullet object carrying the collider leaves the broadphase and enters it again, so that its pairs are
    // filtered anew and contacts made under the old filter are dropped.
    void refilterPairs(Collider& collider);
    // A collider going away leaves its partners' ignore lists.
    static void forgetIgnores(Collider& collider);
    void refreshEditedFields();
    void relayer(Collider& collider);

    // Placement of colliders on bodies or on objects of their own.
    Rigidbody* bodyOn(const GameObject& object) const;
    Rigidbody* findBody(const Collider& collider) const;
    void refreshTopology();
    void detach(Collider& collider);
    void attach(Collider& collider, Rigidbody* body);
    bool buildShape(Collider& collider);
    void refreshStandaloneShape(Collider& collider);
    void relativePose(Collider& collider, const Rigidbody& body) const;
    glm::mat4 relativeMatrix(const Collider& collider, const Rigidbody& body) const;
    void rebuildBody(Rigidbody& body);
    void addToWorld(Rigidbody& body);
    void teleport(Rigidbody& body);
    void placeFollowers(Rigidbody& body);
    // Poses: a body's frame in its object's frame, the Bullet pose for an object pose, a trigger's pose.
    static btTransform frameOf(const Rigidbody& body);
    static btTransform bodyPose(const Rigidbody& body, const glm::vec3& position, const glm::quat& rotation);
    static btTransform followerPose(const Rigidbody& body, const Collider& collider);
    void placeFromTransform(Collider& collider);
    btTransform worldTransformOf(const Collider& collider) const;
    void sortBodiesByDepth();

    // Joints.
    void buildJoint(Joint& joint);
    void destroyConstraint(Joint& joint);

    // The step.
    void applyMoves();
    void writeBack();
    void deliver(const detail::PairEvent& event);
    void deliverTo(Collider& self, Collider& other, const detail::PairEvent& event, bool flipped);

    btDiscreteDynamicsWorld& dynamics() const;
    RaycastHit hitFrom(Collider& collider, const glm::vec3& point, const glm::vec3& normal, float distance) const;

    World* m_world;
    LayerCollisionMatrix m_layers; // the pair filter reads it: declared before the Bullet world
    glm::vec3 m_gravity = kDefaultGravity;
    std::unique_ptr<detail::BulletWorld> m_bullet;
    std::unique_ptr<detail::ContactTracker> m_contacts;

    std::vector<Collider*> m_colliders; // in the world, in the order they entered it
    std::vector<Rigidbody*> m_bodies;
    std::vector<Rigidbody*> m_bodiesByDepth; // parents before children, for writing poses back
    std::vector<Joint*> m_joints;
    std::unordered_map<const GameObject*, Rigidbody*> m_bodyByObject;

    std::uint64_t m_syncedChanges = ~std::uint64_t{0}; // Transform::changeCount() when last synced
    bool m_dirty = true;                               // something besides transforms needs a look at the next sync
    bool m_placeAll = false; // bodies came or went: every collider's placement is looked at again
    bool m_depthDirty = true;
    std::uint64_t m_topologyEpoch = 0; // grows whenever colliders or bodies come, go or change parents
};

} // namespace df
