// A hinge: the body turns only about one axis through the anchor, optionally between two angles.
#pragma once

#include "platform/engine/schema.h"
#include "platform/physics/joint.h"

namespace df {

class HingeJoint final : public Joint {
    DF_TYPE(HingeJoint)

public:
    static void describe(TypeBuilder<HingeJoint>& type);
    glm::vec3 axis{1.0f, 0.0f, 0.0f}; // this object's local space
    bool useLimits = false;
    // Degrees this body may turn about the axis from the rest pose, relative to the connected body; min ≤ 0 ≤ max.
    float minAngle = 0.0f;
    float maxAngle = 0.0f;

    void setAxis(const glm::vec3& a);
    void setLimits(bool use, float minDegrees, float maxDegrees);
    // Degrees turned about the axis from the rest pose, relative to the connected body; 0 while not holding.
    float angle() const;

protected:
    glm::quat localFrame() const override;
    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& connected, btRigidBody& own,
                                                      const btTransform& connectedFrame,
                                                      const btTransform& ownFrame) const override;
    bool kindFieldsChanged() const override {
        return axis != m_builtAxis || useLimits != m_builtUseLimits || minAngle != m_builtMin || maxAngle != m_builtMax;
    }
    void rememberKindFields() override {
        m_builtAxis = axis;
        m_builtUseLimits = useLimits;
        m_builtMin = minAngle;
        m_builtMax = maxAngle;
    }

private:
    glm::vec3 m_builtAxis{1.0f, 0.0f, 0.0f};
    bool m_builtUseLimits = false;
    float m_builtMin = 0.0f;
    float m_builtMax = 0.0f;
};

} // namespace df
