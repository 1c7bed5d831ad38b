// Hinges on Bullet's hinge constraint, whose axis is its frames' z axis.
#include "platform/physics/hinge_joint.h"

#include "platform/physics/detail/joint_frame.h"

#include <btBulletDynamicsCommon.h>

namespace df {

void HingeJoint::setAxis(const glm::vec3& a) {
    axis = a;
    remake();
}

void HingeJoint::setLimits(bool use, float minDegrees, float maxDegrees) {
    useLimits = use;
    minAngle = minDegrees;
    maxAngle = maxDegrees;
    remake();
}

glm::quat HingeJoint::localFrame() const { return detail::frameWithZ(axis); }

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& connected, btRigidBody& own,
                                                              const btTransform& connectedFrame,
                                                              const btTransform& ownFrame) const {
    auto hinge = std::make_unique<btHingeConstraint>(connected, own, connectedFrame, ownFrame, false);
    if (useLimits) {
        // Bullet measures the angle the other way round: a positive turn of `own` reads negative.
        hinge->setLimit(glm::radians(-maxAngle), glm::radians(-minAngle), 0.9f, 0.3f, detail::kLimitRelaxation);
    }
    return hinge;
}

float HingeJoint::angle() const {
    if (!isHolding()) return 0.0f;
    auto& hinge = const_cast<btHingeConstraint&>(*static_cast<const btHingeConstraint*>(constraint()));
    return -glm::degrees(hinge.getHingeAngle());
}

} // namespace df
