// A capsule collider: a cylinder with half-sphere ends around `center`, lying along one local axis.
#pragma once

#include "platform/engine/schema.h"
#include "platform/physics/collider.h"

namespace df {

class CapsuleCollider final : public Collider {
    DF_TYPE(CapsuleCollider)

public:
    static void describe(TypeBuilder<CapsuleCollider>& type);
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}

    glm::vec3 center{0.0f}; // local space
    float radius = 0.5f;    // metres before scaling; scaled by the larger of the two cross axes
    float height = 2.0f;    // full length end to end, ends included; never less than 2 × radius
    int direction = 1;      // the axis it lies along: 0 = X, 1 = Y, 2 = Z

    void setCenter(const glm::vec3& c);
    void setRadius(float r);
    void setHeight(float h);
    void setDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    glm::vec3 localCenter() const override { return center; }
    float volume(const glm::vec3& scale) const override;
    bool shapeFieldsChanged() const override {
        return center != m_builtCenter || radius != m_builtRadius || height != m_builtHeight ||
               direction != m_builtDirection;
    }
    void rememberShapeFields() override {
        m_builtCenter = center;
        m_builtRadius = radius;
        m_builtHeight = height;
        m_builtDirection = direction;
    }

private:
    glm::vec3 m_builtCenter{0.0f};
    float m_builtRadius = 0.5f;
    float m_builtHeight = 2.0f;
    int m_builtDirection = 1;
};

} // namespace df
