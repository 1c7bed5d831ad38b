// Air drag, added before each physics step. Every drag on a body is worked out together, by the first of
// them to run, in the order they stand under the body, each on the velocity the ones before it leave, and
// each clamped so that along its own axes it at most stops the body in the step: a large area at high
// speed, or a canopy beside the body's own drag, slows the body hard but never throws it backwards, at any
// fixed step.
#include "platform/physics/air_drag.h"

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace df {
namespace {

// The share of a step by which the sum of steps may fall short of deploySeconds and still count as reaching it.
constexpr float kDeploySlack = 0.01f;

// Appends the running drags on `object` and below, depth first, that push `body`.
void collectDrags(const GameObject& object, const Rigidbody* body, std::vector<AirDrag*>& out) {
    if (!object.activeInHierarchy()) return;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* drag = dynamic_cast<AirDrag*>(&object.component(i));
        if (drag && drag->isActiveAndEnabled() && drag->started() && drag->body() == body) out.push_back(drag);
    }
    for (const Transform* child : object.transform().children()) collectDrags(child->gameObject(), body, out);
}

} // namespace

glm::vec3 AirDrag::currentArea() const {
    if (deploySeconds <= 0.0f || m_deployedSeconds >= deploySeconds) return area;
    return area * (m_deployedSeconds / deploySeconds);
}

Rigidbody* AirDrag::body() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* b = t->gameObject().getComponent<Rigidbody>();
        if (b && b->inPhysicsWorld()) return b;
    }
    return nullptr;
}

void AirDrag::onEnable() {
    m_deployedSeconds = 0.0f;
    m_advancedStep = kNoStep;
}

void AirDrag::advance() {
    const Time& time = world().time();
    if (m_advancedStep == time.fixedStepCount()) return;
    m_advancedStep = time.fixedStepCount();
    const float dt = time.fixedDeltaTime();
    // While it grows, the area of the step is its mean over the step: the one at the step's middle. Steps
    // that add up to deploySeconds but for rounding open it fully.
    const float before = m_deployedSeconds;
    m_deployedSeconds = before + dt >= deploySeconds - kDeploySlack * dt ? std::max(deploySeconds, 0.0f) : before + dt;
    m_stepShare = deploySeconds > 0.0f ? std::min((before + 0.5f * dt) / deploySeconds, 1.0f) : 1.0f;
}

glm::vec3 AirDrag::slowed(const glm::vec3& velocity, float mass, float dt) const {
    if (airDensity <= 0.0f) return velocity;
    const glm::vec3 a = area * m_stepShare;
    const glm::quat axes = transform().rotation();
    glm::vec3 v = glm::inverse(axes) * velocity; // along this object's own axes
    for (int i = 0; i < 3; ++i) {
        const float change = 0.5f * airDensity * a[i] * v[i] * v[i] * dt / mass;
        v[i] -= std::copysign(std::min(change, std::abs(v[i])), v[i]);
    }
    return axes * v;
}

void AirDrag::fixedUpdate() {
    // The first drag of a body to run in a step pushes for all of them and moves them on: the others have
    // nothing left to do.
    if (m_advancedStep == world().time().fixedStepCount()) return;
    advance();
    Rigidbody* rb = body();
    if (!rb || rb->isKinematic) return;
    // Kept from step to step: a physics step allocates nothing once the body's drags have been counted.
    std::vector<AirDrag*>& drags = m_drags;
    drags.clear();
    collectDrags(rb->gameObject(), rb, drags);

    const float dt = world().time().fixedDeltaTime();
    const float mass = std::max(rb->mass, Rigidbody::kMinMass);
    const glm::vec3 before = rb->velocity();
    glm::vec3 after = before;
    for (AirDrag* d : drags) {
        d->advance();
        after = d->slowed(after, mass, dt);
    }
    const glm::vec3 force = (after - before) * (mass / dt);
    if (force == glm::vec3(0.0f) || !std::isfinite(force.x + force.y + force.z)) return;
    rb->addForce(force);
}

} // namespace df
