// Pushes the rigid body on its object with the same forces every physics step: world-space and body-relative
// force and torque, as ForceMode::Force.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

namespace df {

class Rigidbody;

class ConstantForce final : public Behaviour {
    DF_TYPE(ConstantForce)

public:
    static void describe(TypeBuilder<ConstantForce>& type);
    glm::vec3 force{0.0f};          // newtons, world axes
    glm::vec3 relativeForce{0.0f};  // newtons, the body's own axes
    glm::vec3 torque{0.0f};         // N·m, world axes
    glm::vec3 relativeTorque{0.0f}; // N·m, the body's own axes

    void fixedUpdate() override;

private:
    Handle<Rigidbody> m_body;
};

} // namespace df
