// A ragdoll of capsules, boxes and a sphere joined by cone-twist joints and hinges, built as a bone
// hierarchy under its pelvis, for joint and determinism tests.
#pragma once

#include "physics_scene.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/hinge_joint.h"

#include <vector>

namespace df::test {

struct Ragdoll {
    GameObject* pelvis = nullptr;
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
};

// `at` is where the pelvis goes; the figure stands along +Y with its arms out along X.
inline Ragdoll buildRagdoll(World& world, const glm::vec3& at) {
    Ragdoll r;
    auto part = [&](const char* name, GameObject* parent, const glm::vec3& offset, float mass) -> GameObject& {
        GameObject& o = world.createObject(name, parent);
        o.transform().setPosition(at + offset);
        r.bodies.push_back(&o.addComponent<Rigidbody>());
        r.bodies.back()->mass = mass;
        return o;
    };
    auto capsule = [](GameObject& o, float radius, float height, int direction) {
        auto& c = o.addComponent<CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.direction = direction;
    };
    auto cone = [&](GameObject& o, GameObject& to, const glm::vec3& anchor, const glm::vec3& twist) {
        auto& j = o.addComponent<ConeTwistJoint>();
        j.connectedBody = to.getComponent<Rigidbody>();
        j.anchor = anchor;
        j.twistAxis = twist;
        j.swingAxis = twist.y != 0.0f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        j.swingLimit1 = 40.0f;
        j.swingLimit2 = 30.0f;
        j.twistLimit = 15.0f;
        r.joints.push_back(&j);
    };
    auto hinge = [&](GameObject& o, GameObject& to, const glm::vec3& anchor, const glm::vec3& axis) {
        auto& j = o.addComponent<HingeJoint>();
        j.connectedBody = to.getComponent<Rigidbody>();
        j.anchor = anchor;
        j.axis = axis;
        j.useLimits = true;
        j.minAngle = -100.0f;
        j.maxAngle = 0.0f;
        r.joints.push_back(&j);
    };

    GameObject& pelvis = part("pelvis", nullptr, {0, 0, 0}, 10.0f);
    pelvis.addComponent<BoxCollider>().size = {0.35f, 0.2f, 0.2f};
    GameObject& chest = part("chest", &pelvis, {0, 0.38f, 0}, 12.0f);
    capsule(chest, 0.15f, 0.5f, 1);
    cone(chest, pelvis, {0, -0.28f, 0}, {0, 1, 0});
    GameObject& head = part("head", &chest, {0, 0.78f, 0}, 4.0f);
    head.addComponent<SphereCollider>().radius = 0.12f;
    cone(head, chest, {0, -0.14f, 0}, {0, 1, 0});
    Collider* thighs[2] = {};
    for (float side : {-1.0f, 1.0f}) {
        GameObject& upper = part(side < 0 ? "upperArmL" : "upperArmR", &chest, {side * 0.36f, 0.55f, 0}, 2.0f);
        capsule(upper, 0.06f, 0.34f, 0);
        cone(upper, chest, {-side * 0.19f, 0, 0}, {side, 0, 0});
        GameObject& fore = part(side < 0 ? "forearmL" : "forearmR", &upper, {side * 0.72f, 0.55f, 0}, 1.5f);
        capsule(fore, 0.05f, 0.34f, 0);
        hinge(fore, upper, {-side * 0.18f, 0, 0}, {0, 1, 0});
        GameObject& thigh = part(side < 0 ? "thighL" : "thighR", &pelvis, {side * 0.1f, -0.35f, 0}, 6.0f);
        capsule(thigh, 0.08f, 0.46f, 1);
        thighs[side < 0 ? 0 : 1] = thigh.getComponent<Collider>();
        cone(thigh, pelvis, {0, 0.25f, 0}, {0, -1, 0});
        GameObject& shin = part(side < 0 ? "shinL" : "shinR", &thigh, {side * 0.1f, -0.83f, 0}, 4.0f);
        capsule(shin, 0.06f, 0.46f, 1);
        hinge(shin, thigh, {0, 0.24f, 0}, {1, 0, 0});
    }
    // The thighs hang side by side from the pelvis, 4 cm apart: left to collide, they rub and chatter as the
    // legs swing, so a ragdoll never settles. Bones further apart still collide with each other.
    PhysicsWorld::of(world).ignoreCollision(*thighs[0], *thighs[1]);
    // Cloth on the ground: with the default friction (0.6) the limbs grip the ground hard enough for their
    // joint limits to fight it, and the figure twitches instead of settling.
    PhysicsMaterial cloth;
    cloth.dynamicFriction = cloth.staticFriction = 0.2f;
    for (Rigidbody* b : r.bodies) b->gameObject().getComponent<Collider>()->material = cloth;
    r.pelvis = &pelvis;
    return r;
}

} // namespace df::test
