// The physics components' schemas.
#include "platform/physics/physics_types.h"

#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/physics/air_drag.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/constant_force.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace df {
namespace {

// Collider is abstract, so each kind lists the fields and operations they share itself.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& type) {
    // Hands back the builder it was given, so a collider's describe can go on chaining its own
    // fields after the shared ones.
    return type.field("isTrigger", &Collider::isTrigger)
        .field("material", &Collider::material)
        .op("setIsTrigger", &Collider::setIsTrigger);
}

void describeMaterial(TypeBuilder<PhysicsMaterial>& type) {
    using M = PhysicsMaterialCombine;
    // One table serves both enum fields, so friction and bounce modes are spelled alike in files.
    // A mode added to the enum needs its name here.
    const std::initializer_list<std::pair<std::string_view, M>> modes = {
        {"Average", M::Average}, {"Minimum", M::Minimum}, {"Multiply", M::Multiply}, {"Maximum", M::Maximum}};
    type.field("dynamicFriction", &PhysicsMaterial::dynamicFriction)
        .field("staticFriction", &PhysicsMaterial::staticFriction)
        .field("bounciness", &PhysicsMaterial::bounciness)
        .enumField("frictionCombine", &PhysicsMaterial::frictionCombine, modes)
        .enumField("bounceCombine", &PhysicsMaterial::bounceCombine, modes);
}

// Joint has pure virtual members, so the kinds of joint list the shared fields through this
// helper. The anchors take the position rule; the two flags and the body handle go in without one.
template <class T>
TypeBuilder<T>& jointFields(TypeBuilder<T>& type) {
    return type.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor, rules::position())
        .field("connectedAnchor", &Joint::connectedAnchor, rules::position())
        .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .field("enableCollision", &Joint::enableCollision);
}

// A drag area facing each axis (m²): none below 0, and small enough that ½ ρ A v² stays far from a float's
// limit at any speed a body reaches.
constexpr float kMaxDragArea = 100000.0f;

// A rule answers nullopt for a value it accepts and otherwise a text saying what was expected. The
// areas (0, 2, 100000) pass, since both ends are included; (0, -1, 2) is turned down for its y.
const FieldRule<glm::vec3>& dragArea() {
    static const FieldRule<glm::vec3> rule = [](const glm::vec3& a) -> std::optional<std::string> {
        const auto within = [](float x) { return x >= 0.0f && x <= kMaxDragArea; }; // NaN never is
        if (within(a.x) && within(a.y) && within(a.z)) return std::nullopt;
        return "an area from 0 to " + describeNumber(kMaxDragArea) + " m² on each axis";
    };
    // The rule is static: it is built on the first call and outlives it, so returning a reference
    // is sound.
    return rule;
}

} // namespace

void Rigidbody::describe(TypeBuilder<Rigidbody>& type) {
    using C = RigidbodyConstraints;
    // Mass and the two drags are given without a rule: PhysicsWorld::applyBodySettings raises a
    // mass below kMinMass to it, and a drag of zero or less becomes no damping. Values written
    // straight into these fields reach Bullet when refreshEditedFields finds that they differ from
    // the applied ones.
    type.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .enumField("constraints", &Rigidbody::constraints,
                   {{"None", C::None},
                    {"FreezePositionX", C::FreezePositionX},
                    {"FreezePositionY", C::FreezePositionY},
                    {"FreezePositionZ", C::FreezePositionZ},
                    {"FreezeRotationX", C::FreezeRotationX},
                    {"FreezeRotationY", C::FreezeRotationY},
                    {"FreezeRotationZ", C::FreezeRotationZ},
                    {"FreezePosition", C::FreezePosition},
                    {"FreezeRotation", C::FreezeRotation},
                    {"FreezeAll", C::FreezeAll}})
        .enumField("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                   {{"Discrete", CollisionDetectionMode::Discrete}, {"Continuous", CollisionDetectionMode::Continuous}})
        .op("setIsKinematic", &Rigidbody::setIsKinematic)
        .op("setUseGravity", &Rigidbody::setUseGravity)
        .op("setMass", &Rigidbody::setMass)
        .op("setDrag", &Rigidbody::setDrag)
        .op("setFreezeRotation", &Rigidbody::setFreezeRotation)
        .op("wakeUp", &Rigidbody::wakeUp)
        .op("sleep", &Rigidbody::sleep);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    // The shared collider fields come first and the box's own follow on the same builder. A
    // changed size or centre reaches Bullet through a new shape, not by altering the old one.
    colliderFields(type)
        .field("center", &BoxCollider::center, rules::position())
        .field("size", &BoxCollider::size, rules::size());
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& type) {
    colliderFields(type)
        .field("center", &SphereCollider::center, rules::position())
        .field("radius", &SphereCollider::radius, rules::length());
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& type) {
    // The direction is held to the whole numbers 0 to 2 because it picks one of three axes; radius
    // and height are both lengths in the collider's own space.
    colliderFields(type)
        .field("center", &CapsuleCollider::center, rules::position())
        .field("radius", &CapsuleCollider::radius, rules::length())
        .field("height", &CapsuleCollider::height, rules::length())
        .field("direction", &CapsuleCollider::direction, rules::whole(0, 2)); // X, Y or Z
}

void CharacterController::describe(TypeBuilder<CharacterController>& type) {
    // A controller is a collider too, yet it does not go through colliderFields: PhysicsWorld
    // treats a controller as no trigger whatever isTrigger holds, so that field would have no
    // effect there.
    type.field("center", &CharacterController::center, rules::position())
        .field("radius", &CharacterController::radius, rules::length())
        .field("height", &CharacterController::height, rules::length())
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset, rules::length())
        .field("skinWidth", &CharacterController::skinWidth, rules::length())
        .field("minMoveDistance", &CharacterController::minMoveDistance, rules::length());
}

void ConstantForce::describe(TypeBuilder<ConstantForce>& type) {
    // Four separate vectors, a force and a torque each with a relative twin, all zero or not
    // independently of each other; none carries a rule.
    type.field("force", &ConstantForce::force)
        .field("relativeForce", &ConstantForce::relativeForce)
        .field("torque", &ConstantForce::torque)
        .field("relativeTorque", &ConstantForce::relativeTorque);
}

void AirDrag::describe(TypeBuilder<AirDrag>& type) {
    // The area has a rule of its own because it is checked axis by axis, while density is a single
    // number from 0 to 2000 with its unit for the message.
    type.field("area", &AirDrag::area, dragArea())
        .field("airDensity", &AirDrag::airDensity, rules::number(0.0f, 2000.0f, "kg/m³"))
        .field("deploySeconds", &AirDrag::deploySeconds, rules::seconds());
}

void HingeJoint::describe(TypeBuilder<HingeJoint>& type) {
    // The fields of the base joint come first, then the hinge's. A direct write to a hinge field
    // is noticed through kindFieldsChanged at the next physics step, and the constraint is then
    // made again.
    jointFields(type)
        .field("axis", &HingeJoint::axis)
        .field("useLimits", &HingeJoint::useLimits)
        .field("minAngle", &HingeJoint::minAngle)
        .field("maxAngle", &HingeJoint::maxAngle);
}

void ConeTwistJoint::describe(TypeBuilder<ConeTwistJoint>& type) {
    // Same pattern as the hinge: base fields, then this kind's axes and limits. A field added here
    // also has to be covered by the joint's kindFieldsChanged and rememberKindFields, or a direct
    // write to it goes unnoticed.
    jointFields(type)
        .field("twistAxis", &ConeTwistJoint::twistAxis)
        .field("swingAxis", &ConeTwistJoint::swingAxis)
        .field("swingLimit1", &ConeTwistJoint::swingLimit1)
        .field("swingLimit2", &ConeTwistJoint::swingLimit2)
        .field("twistLimit", &ConeTwistJoint::twistLimit);
}

// The components named here have a matching describe above, while PhysicsMaterial, a plain struct
// without one, is passed a free function. A new component needs both its describe and a line here.
void registerPhysicsTypes(TypeRegistry& registry) {
    // Records before the components whose fields hold them; bodies before joints, which name them.
    registry.record<PhysicsMaterial>("PhysicsMaterial", describeMaterial);
    registry.component<Rigidbody>("Rigidbody");
    registry.component<BoxCollider>("BoxCollider");
    registry.component<SphereCollider>("SphereCollider");
    registry.component<CapsuleCollider>("CapsuleCollider");
    registry.component<CharacterController>("CharacterController");
    registry.component<ConstantForce>("ConstantForce");
    registry.component<AirDrag>("AirDrag");
    registry.component<HingeJoint>("HingeJoint");
    registry.component<ConeTwistJoint>("ConeTwistJoint");
}

} // namespace df
