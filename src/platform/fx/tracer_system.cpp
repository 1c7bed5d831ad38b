// Tracer flight and expiry.
#include "platform/fx/tracer_system.h"

#include <algorithm>

namespace df {

namespace {

// Computes a streak's ends from its age instead of storing a moving position, so advance only adds
// time and drops expired tracers. The distance flown stops at maxDistance when that is above 0.
float travelled(const Tracer& t) {
    const float d = t.speed * t.age;
    return t.maxDistance > 0.0f ? std::min(d, t.maxDistance) : d;
}

} // namespace

glm::vec3 Tracer::head() const { return start + direction * travelled(*this); }

// At speed 300 and age 0.005 the head is 1.5 m out, so a 3 m streak still has its tail at the
// start.
glm::vec3 Tracer::tail() const { return start + direction * std::max(0.0f, travelled(*this) - length); }

void TracerSystem::spawn(const glm::vec3& start, const glm::vec3& direction, float speed, float length, float lifetime,
                         float maxDistance) {
    const float l = glm::length(direction);
    // Written as a negated test so that a NaN length is rejected too.
    if (!(l > 0.0f)) return;
    Tracer t;
    t.start = start;
    t.direction = direction / l;
    t.speed = std::max(speed, 0.0f);
    t.length = std::max(length, 0.0f);
    t.lifetime = std::max(lifetime, 0.0f);
    t.maxDistance = std::max(maxDistance, 0.0f);
    m_tracers.push_back(t);
}

void TracerSystem::advance(float deltaTime) {
    const float dt = std::max(deltaTime, 0.0f);
    for (Tracer& t : m_tracers) t.age += dt;
    m_tracers.erase(
        std::remove_if(m_tracers.begin(), m_tracers.end(), [](const Tracer& t) { return t.age >= t.lifetime; }),
        m_tracers.end());
}

void TracerSystem::inputStep() { advance(m_world->time().deltaTime()); }

} // namespace df
