// The game's seedable random generator: PCG32 seeded through splitmix64, with the ranges, points and
// rotations that gameplay draws.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace df {

namespace detail {

// PCG32 (XSH RR, 64-bit state): small, fast and defined bit for bit, so a seed replays the same on every
// machine and standard library.
struct Pcg32 {
    std::uint64_t state = 0;
    std::uint64_t increment = 1; // odd; selects one of 2^63 streams

    // The generator's own seeding: a start state and a stream number.
    void seed(std::uint64_t initialState, std::uint64_t stream);
    std::uint32_t next();
};

} // namespace detail

// Every draw uses only integer arithmetic and IEEE-exact float operations (+, -, *, /, sqrt), never the
// standard library's distributions, whose output differs between library versions.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { this->seed(seed); }

    // Restarts the sequence: after seed(s) the draws are those of Random(s).
    void seed(std::uint64_t seed);

    // 32 uniformly random bits.
    std::uint32_t bits() { return m_engine.next(); }
    // Integer in [a, b), without modulo bias; a when b <= a.
    int range(int a, int b);
    // Float in [a, b], both ends included; b < a gives the same range the other way round.
    float range(float a, float b);
    // Float in [0, 1], both ends included.
    float value() { return unitFromBits(bits()); }

    // Uniform in the unit ball (surface included).
    glm::vec3 insideUnitSphere();
    // Uniform in the unit disc (edge included).
    glm::vec2 insideUnitCircle();
    // Uniform unit-length direction.
    glm::vec3 onUnitSphere();
    // Uniform over all rotations, unit length.
    glm::quat rotationUniform();

    // How value() turns raw bits into [0, 1]: the top 24 bits over 2^24 - 1, so 0 gives exactly 0 and
    // 0xFFFFFFFF exactly 1, in 2^24 evenly spaced steps.
    static float unitFromBits(std::uint32_t raw);
    // How range(a, b) places a unit value in [a, b]: exactly a at 0, exactly b at 1, never outside.
    static float rangeFromUnit(float a, float b, float unit);

private:
    detail::Pcg32 m_engine;
};

} // namespace df
