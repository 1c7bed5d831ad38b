// Particle emission and simulation.
#include "platform/fx/particle_system.h"

#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f}; // metres per second squared

} // namespace

void ParticleSystem::awake() {
    const std::uint64_t seed = randomSeed != 0 ? static_cast<std::uint64_t>(randomSeed) : world().random().bits();
    m_random.seed(seed);
}

void ParticleSystem::onEnable() {
    if (!playOnAwake) return;
    clear();
    m_playing = false;
    play();
}

void ParticleSystem::play() {
    if (m_playing) return;
    m_playing = true;
    m_time = 0.0f;
    m_emitDebt = 0.0f;
}

void ParticleSystem::stop() { m_playing = false; }

void ParticleSystem::clear() { m_particles.clear(); }

void ParticleSystem::emit(int count) {
    // An event may ask for any number: the particles beyond the room left would be dropped one by one.
    const long long room = static_cast<long long>(maxParticles) - static_cast<long long>(m_particles.size());
    count = static_cast<int>(std::min<long long>(count, room));
    for (int i = 0; i < count; ++i) emitOne();
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    const Transform& t = transform();
    glm::vec3 localPosition;
    glm::vec3 localDirection;
    if (shape == ParticleShape::Sphere) {
        localPosition = m_random.insideUnitSphere() * shapeRadius;
        const float length = glm::length(localPosition);
        localDirection = length > kEpsilon ? localPosition / length : m_random.onUnitSphere();
    } else {
        const glm::vec2 disc = m_random.insideUnitCircle() * shapeRadius;
        localPosition = glm::vec3(disc.x, disc.y, 0.0f);
        // Uniform over the cap of the cone: cos of the angle from forward drawn between cos(angle) and 1.
        const float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)));
        const float cosTheta = m_random.range(cosMax, 1.0f);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = m_random.range(0.0f, 2.0f * glm::pi<float>());
        localDirection = glm::vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    }
    Particle p;
    p.position = t.transformPoint(localPosition);
    p.velocity = t.transformDirection(localDirection) * startSpeed;
    p.size = startSize;
    p.color = startColor;
    p.lifetime = std::max(lifetime, 0.0f);
    m_particles.push_back(p);
}

void ParticleSystem::lateUpdate() { simulate(world().time().deltaTime()); }

void ParticleSystem::simulate(float deltaTime) {
    const float dt = std::max(deltaTime, 0.0f);
    const glm::vec3 gravity = kGravity * gravityModifier;
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    m_particles.erase(
        std::remove_if(m_particles.begin(), m_particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        m_particles.end());
    if (!m_playing) return;
    // Emission over this step, up to the end of a cycle that does not loop.
    float emitting = dt;
    m_time += dt;
    if (m_time >= duration) {
        if (looping && duration > 0.0f) {
            m_time = std::fmod(m_time, duration);
        } else {
            emitting = std::max(0.0f, dt - (m_time - duration));
            m_playing = false;
        }
    }
    // Files bound the rate, but code may set any: the debt stays a count an int holds.
    constexpr float kMostPerStep = 1e6f;
    m_emitDebt = std::min(m_emitDebt + emitting * std::max(emissionRate, 0.0f), kMostPerStep);
    const int count = static_cast<int>(m_emitDebt);
    m_emitDebt -= static_cast<float>(count);
    emit(count);
}

} // namespace df
