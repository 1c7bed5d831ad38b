// Constant forces, added before each physics step.
#include "platform/physics/constant_force.h"

#include "platform/engine/game_object.h"
#include "platform/physics/rigidbody.h"

namespace df {

void ConstantForce::fixedUpdate() {
    Rigidbody* body = m_body.get();
    if (!body) {
        // Looked up only while the handle yields nothing; with no body found the search repeats
        // next step, so one added later is picked up.
        body = gameObject().getComponent<Rigidbody>();
        m_body = body;
        if (!body) return;
    }
    // Exact comparison: only an all-zero vector skips its call, and (0, 0.001, 0) is still
    // applied.
    if (force != glm::vec3(0.0f)) body->addForce(force);
    if (relativeForce != glm::vec3(0.0f)) body->addRelativeForce(relativeForce);
    if (torque != glm::vec3(0.0f)) body->addTorque(torque);
    if (relativeTorque != glm::vec3(0.0f)) body->addRelativeTorque(relativeTorque);
}

} // namespace df
