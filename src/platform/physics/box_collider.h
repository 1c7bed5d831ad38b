// A box collider: a box of `size` around `center`, both in the object's local space and scaled with it.
#pragma once

#include "platform/engine/schema.h"
#include "platform/physics/collider.h"

namespace df {

class BoxCollider final : public Collider {
    DF_TYPE(BoxCollider)

public:
    static void describe(TypeBuilder<BoxCollider>& type);
    BoxCollider() : Collider(ColliderKind::Box) {}

    glm::vec3 center{0.0f}; // local space
    glm::vec3 size{1.0f};   // full edge lengths, local space (metres before scaling)

    void setCenter(const glm::vec3& c);
    void setSize(const glm::vec3& s);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    glm::vec3 localCenter() const override { return center; }
    float volume(const glm::vec3& scale) const override;
    bool shapeFieldsChanged() const override { return center != m_builtCenter || size != m_builtSize; }
    void rememberShapeFields() override {
        m_builtCenter = center;
        m_builtSize = size;
    }

private:
    glm::vec3 m_builtCenter{0.0f};
    glm::vec3 m_builtSize{1.0f};
};

} // namespace df
