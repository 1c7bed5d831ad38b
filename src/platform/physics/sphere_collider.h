// A sphere collider around `center` (local space). Its radius grows with the largest axis of the object's
// scale, so it stays a sphere under uneven scaling.
#pragma once

#include "platform/engine/schema.h"
#include "platform/physics/collider.h"

namespace df {

class SphereCollider final : public Collider {
    DF_TYPE(SphereCollider)

public:
    static void describe(TypeBuilder<SphereCollider>& type);
    SphereCollider() : Collider(ColliderKind::Sphere) {}

    glm::vec3 center{0.0f}; // local space
    float radius = 0.5f;    // metres before scaling

    void setCenter(const glm::vec3& c);
    void setRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    glm::vec3 localCenter() const override { return center; }
    float volume(const glm::vec3& scale) const override;
    bool shapeFieldsChanged() const override { return center != m_builtCenter || radius != m_builtRadius; }
    void rememberShapeFields() override {
        m_builtCenter = center;
        m_builtRadius = radius;
    }

private:
    glm::vec3 m_builtCenter{0.0f};
    float m_builtRadius = 0.5f;
};

} // namespace df
