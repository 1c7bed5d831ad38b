// A ball joint for ragdoll limbs: the body's twist axis may swing inside an elliptical cone around its rest
// direction and twist about itself up to a limit.
#pragma once

#include "platform/engine/schema.h"
#include "platform/physics/joint.h"

namespace df {

class ConeTwistJoint final : public Joint {
    DF_TYPE(ConeTwistJoint)

public:
    static void describe(TypeBuilder<ConeTwistJoint>& type);
    glm::vec3 twistAxis{1.0f, 0.0f, 0.0f}; // this object's local space: along the limb
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f}; // this object's local space, across the limb
    float swingLimit1 = 45.0f;             // degrees of swing about swingAxis, either way
    float swingLimit2 = 45.0f;             // degrees of swing about the third axis (twistAxis × swingAxis), either way
    float twistLimit = 20.0f;              // degrees of twist about twistAxis, either way

    void setAxes(const glm::vec3& twist, const glm::vec3& swing);
    void setLimits(float swing1Degrees, float swing2Degrees, float twistDegrees);

protected:
    glm::quat localFrame() const override;
    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& connected, btRigidBody& own,
                                                      const btTransform& connectedFrame,
                                                      const btTransform& ownFrame) const override;
    bool kindFieldsChanged() const override {
        return twistAxis != m_builtTwist || swingAxis != m_builtSwing || swingLimit1 != m_builtSwing1 ||
               swingLimit2 != m_builtSwing2 || twistLimit != m_builtTwistLimit;
    }
    void rememberKindFields() override {
        m_builtTwist = twistAxis;
        m_builtSwing = swingAxis;
        m_builtSwing1 = swingLimit1;
        m_builtSwing2 = swingLimit2;
        m_builtTwistLimit = twistLimit;
    }

private:
    glm::vec3 m_builtTwist{1.0f, 0.0f, 0.0f};
    glm::vec3 m_builtSwing{0.0f, 1.0f, 0.0f};
    float m_builtSwing1 = 45.0f;
    float m_builtSwing2 = 45.0f;
    float m_builtTwistLimit = 20.0f;
};

} // namespace df
