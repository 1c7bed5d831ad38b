// Cone-twist joints on Bullet's cone-twist constraint: twist about the frames' x axis, swing about y and z.
#include "platform/physics/cone_twist_joint.h"

#include "platform/physics/detail/joint_frame.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace df {

void ConeTwistJoint::setAxes(const glm::vec3& twist, const glm::vec3& swing) {
    twistAxis = twist;
    swingAxis = swing;
    remake();
}

void ConeTwistJoint::setLimits(float swing1Degrees, float swing2Degrees, float twistDegrees) {
    swingLimit1 = swing1Degrees;
    swingLimit2 = swing2Degrees;
    twistLimit = twistDegrees;
    remake();
}

glm::quat ConeTwistJoint::localFrame() const { return detail::frameWithX(twistAxis, swingAxis); }

std::unique_ptr<btTypedConstraint> ConeTwistJoint::makeConstraint(btRigidBody& connected, btRigidBody& own,
                                                                  const btTransform& connectedFrame,
                                                                  const btTransform& ownFrame) const {
    auto joint = std::make_unique<btConeTwistConstraint>(connected, own, connectedFrame, ownFrame);
    // Bullet's first swing span is about the frame's z axis, the second about its y axis.
    joint->setLimit(glm::radians(std::max(swingLimit2, 0.0f)), glm::radians(std::max(swingLimit1, 0.0f)),
                    glm::radians(std::max(twistLimit, 0.0f)), 1.0f, 0.3f, detail::kLimitRelaxation);
    return joint;
}

} // namespace df
