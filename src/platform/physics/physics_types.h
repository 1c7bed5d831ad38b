// Registration of the physics components for files: their fields and the operations level events may call.
#pragma once

namespace df {

class TypeRegistry;

// Registers the "PhysicsMaterial" record and "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider",
// "CharacterController", "ConstantForce", "HingeJoint" and "ConeTwistJoint". Calling again is harmless.
void registerPhysicsTypes(TypeRegistry& registry);

} // namespace df
