// Particle systems: emission by rate and on demand, stopping and dying out, the emitter's shape, and
// gravity in world space.
#include "platform/fx/particle_system.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// Drives one ParticleSystem and checks counts, velocities and positions against simple sums. The
// fixture puts the system on an object ten units up, and each test sets the public fields it
// depends on before particles are made. Tests of emission over time step the world, while tests of
// shape call stop first and then emit, so that only the requested particles exist. The gravity
// check calls simulate directly.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        GameObject& o = world.createObject("Sparks");
        // Off the origin, so that a position in world space cannot be mistaken for one relative to
        // the emitter.
        o.transform().setPosition({0.0f, 10.0f, 0.0f});
        particles = &o.addComponent<ParticleSystem>();
    }

    // The fixed seed makes the random draws the same on each run.
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 5}};
    ParticleSystem* particles = nullptr;
};

TEST_F(ParticleSystemTest, LiveParticlesDieOutAfterTheirLifetimeOnceStopped) {
    particles->emissionRate = 50.0f;
    particles->lifetime = 0.5f;
    world.runSeconds(1.0, 0.02f);
    EXPECT_TRUE(particles->isPlaying()) << "plays on awake";
    const std::size_t live = particles->particleCount();
    // 50 a second living 0.5 s gives 25; the margin of 2 allows for births and deaths falling on
    // step boundaries.
    EXPECT_NEAR(static_cast<double>(live), 25.0, 2.0) << "rate times lifetime";
    particles->stop();
    EXPECT_FALSE(particles->isPlaying());
    // Stopping ends emission only; the system counts as alive until its last particle is gone.
    EXPECT_TRUE(particles->isAlive());
    // Only particles born in the last 0.2 s before the stop are still younger than 0.5 s, roughly
    // 10 of the 25. The next 0.25 s brings the time since the stop to 0.55 s, which outlasts the
    // youngest.
    world.runSeconds(0.3, 0.02f);
    EXPECT_GT(particles->particleCount(), 0u);
    EXPECT_LT(particles->particleCount(), live);
    world.runSeconds(0.25, 0.02f);
    EXPECT_EQ(particles->particleCount(), 0u);
    EXPECT_FALSE(particles->isAlive());
}

TEST_F(ParticleSystemTest, EmitWorksStoppedAndClearEmptiesAtOnce) {
    particles->stop();
    particles->emissionRate = 12.4f;
    // lround turns 12.4 into 12.
    particles->emit(static_cast<int>(std::lround(particles->emissionRate)));
    EXPECT_EQ(particles->particleCount(), 12u);
    particles->maxParticles = 15;
    // 12 + 10 would be 22, so the cap of 15 cuts the request short rather than refusing it.
    particles->emit(10);
    EXPECT_EQ(particles->particleCount(), 15u);
    particles->clear();
    EXPECT_EQ(particles->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, ASystemThatDoesNotLoopStopsEmittingAfterItsDuration) {
    particles->looping = false;
    particles->duration = 0.5f;
    particles->emissionRate = 20.0f;
    // Longer than the run, so nothing dies and the count is the total emitted: 20 a second for 0.5
    // s is 10.
    particles->lifetime = 10.0f;
    world.runSeconds(2.0, 0.02f);
    EXPECT_FALSE(particles->isPlaying());
    EXPECT_NEAR(static_cast<double>(particles->particleCount()), 10.0, 1.0);
}

TEST_F(ParticleSystemTest, ConeParticlesLeaveWithinItsAngleAndFallUnderGravity) {
    particles->stop();
    particles->clear();
    particles->transform().setRotation(fromEuler({-90.0f, 0.0f, 0.0f})); // forward points up
    particles->shapeAngle = 20.0f;
    particles->startSpeed = 4.0f;
    particles->gravityModifier = 1.0f;
    particles->lifetime = 10.0f;
    particles->emit(200);
    for (const Particle& p : particles->particles()) {
        EXPECT_LE(angleBetween(p.velocity, kUp), 20.0f + 1e-3f);
        EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
    }
    const glm::vec3 v0 = particles->particles()[0].velocity;
    // Full gravity for 0.5 s takes 4.905 off the upward speed and leaves x alone. The lifetime of
    // 10 s keeps every particle, so index 0 is still the one v0 came from.
    particles->simulate(0.5f);
    EXPECT_NEAR(particles->particles()[0].velocity.y, v0.y - 9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(particles->particles()[0].velocity.x, v0.x, 1e-6f);
}

TEST_F(ParticleSystemTest, SphereParticlesStartInsideItsRadiusMovingOutwards) {
    particles->stop();
    particles->shape = ParticleShape::Sphere;
    particles->shapeRadius = 2.0f;
    particles->emit(100);
    for (const Particle& p : particles->particles()) {
        const glm::vec3 offset = p.position - glm::vec3(0.0f, 10.0f, 0.0f);
        EXPECT_LE(glm::length(offset), 2.0f + 1e-4f);
        // A dot product that is not negative means moving away from the centre; the small
        // allowance covers rounding for particles born close to it.
        EXPECT_GT(glm::dot(offset, p.velocity), -1e-4f);
    }
}

TEST_F(ParticleSystemTest, PausedGameFreezesParticles) {
    particles->lifetime = 0.5f;
    world.runSeconds(0.2, 0.02f);
    const std::size_t live = particles->particleCount();
    // At this scale the two seconds below amount to 0.0000002 s of game time, too little to age a
    // particle noticeably.
    world.time().setTimeScale(0.0000001f);
    world.runSeconds(2.0, 0.02f);
    EXPECT_EQ(particles->particleCount(), live);
}

} // namespace
} // namespace df
