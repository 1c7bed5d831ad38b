// Particle systems: a behaviour that emits particles from a cone or a sphere and moves them in world space
// under gravity until their lifetime runs out; the renderer reads the live particles.
#pragma once

#include "platform/engine/random.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace df {

struct Particle {
    glm::vec3 position{0.0f}; // world, metres
    glm::vec3 velocity{0.0f}; // metres per second
    float size = 1.0f;        // metres across
    glm::vec4 color{1.0f};    // r, g, b, a in 0..1
    float age = 0.0f;         // seconds since it was emitted
    float lifetime = 1.0f;    // seconds it lives
};

enum class ParticleShape : std::uint8_t {
    Cone,   // from a disc of shapeRadius, within shapeAngle degrees of the object's forward
    Sphere, // from inside a ball of shapeRadius, outwards
};

// Particles move in the after-frame step by the frame's scaled time, so a paused game freezes them.
class ParticleSystem : public Behaviour {
    DF_TYPE(ParticleSystem)

public:
    static void describe(TypeBuilder<ParticleSystem>& type);

    // The most live particles and particles per second a file may ask of one system: every live particle is
    // moved and drawn each frame.
    static constexpr int kMaxParticles = 10000;
    static constexpr float kMaxEmissionRate = 10000.0f;

    float duration = 5.0f;      // seconds of emission per cycle
    bool looping = true;        // emission starts over after each duration; otherwise it stops
    bool playOnAwake = true;    // plays (afresh) whenever the system is enabled on an active object
    float emissionRate = 10.0f; // particles per second while playing
    float lifetime = 5.0f;      // seconds
    float startSpeed = 5.0f;    // metres per second
    float startSize = 1.0f;     // metres
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f; // times the 9.81 m/s^2 of gravity
    int maxParticles = 1000;      // emission beyond this many live particles is dropped
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f; // degrees, cone
    float shapeRadius = 1.0f; // metres
    int randomSeed = 0;       // 0: a seed of its own from the world's first draw for it

    // Starts emitting (from the start of a cycle when it was stopped).
    void play();
    // Stops emitting; live particles live out their lifetimes.
    void stop();
    // Removes every live particle at once.
    void clear();
    // Emits `count` particles now, playing or not, as many as there is room for below maxParticles.
    void emit(int count);
    bool isPlaying() const { return m_playing; }
    // Playing, or particles still alive.
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    std::size_t particleCount() const { return m_particles.size(); }
    std::span<const Particle> particles() const { return m_particles; }
    // Seconds into the current emission cycle.
    float time() const { return m_time; }

    // One simulation step of `deltaTime` seconds; lateUpdate calls it with the frame's scaled time.
    void simulate(float deltaTime);

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

private:
    void emitOne();

    std::vector<Particle> m_particles;
    Random m_random;
    float m_time = 0.0f;
    float m_emitDebt = 0.0f; // particles owed to the emission rate, fractional
    bool m_playing = false;
};

} // namespace df
