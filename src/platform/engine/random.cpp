// The game's random generator: PCG32 core, splitmix64 seeding, and the mappings onto ranges and shapes.
#include "platform/engine/random.h"

#include <algorithm>
#include <cmath>

namespace df {
namespace {

// splitmix64: spreads any seed, 0 and small consecutive numbers included, over the whole state space.
std::uint64_t splitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr float kUnitSteps = 16777215.0f; // 2^24 - 1: every integer up to it is exact in a float

} // namespace

namespace detail {

void Pcg32::seed(std::uint64_t initialState, std::uint64_t stream) {
    state = 0;
    increment = (stream << 1u) | 1u;
    next();
    state += initialState;
    next();
}

std::uint32_t Pcg32::next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((0u - rotation) & 31u));
}

} // namespace detail

void Random::seed(std::uint64_t seed) {
    std::uint64_t mix = seed;
    const std::uint64_t initialState = splitMix64(mix);
    const std::uint64_t stream = splitMix64(mix);
    m_engine.seed(initialState, stream);
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Lemire's multiply-and-reject: the high half of bits * span is uniform in [0, span) once the few low
    // halves that would favour some values are thrown away.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a); // at most 2^32 - 1
    std::uint64_t product = static_cast<std::uint64_t>(bits()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(bits()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(product >> 32u));
}

float Random::range(float a, float b) { return rangeFromUnit(a, b, value()); }

float Random::unitFromBits(std::uint32_t raw) {
    // Division is correctly rounded, so the steps are monotonic and the top one is exactly 1.
    return static_cast<float>(raw >> 8u) / kUnitSteps;
}

float Random::rangeFromUnit(float a, float b, float unit) {
    if (unit >= 1.0f) return b;
    const float span = b - a;
    // At unit 1 the sum can round past b, hence the exact end above; below 1 no input has been found that
    // leaves [a, b], and the clamp keeps that a guarantee rather than an observation.
    const float placed = std::isfinite(span) ? a + span * unit : a * (1.0f - unit) + b * unit;
    return std::clamp(placed, std::min(a, b), std::max(a, b));
}

glm::vec3 Random::insideUnitSphere() {
    // Rejection from the enclosing cube: about 1.9 tries on average, and exact uniformity.
    for (;;) {
        const glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        const glm::vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    // A point of the ball pushed out to the surface; points too near the centre would lose precision.
    for (;;) {
        const glm::vec3 p = insideUnitSphere();
        const float lengthSquared = glm::dot(p, p);
        if (lengthSquared >= 1e-4f) return p / std::sqrt(lengthSquared);
    }
}

glm::quat Random::rotationUniform() {
    // Marsaglia's method: two points of the unit disc give a uniform point of the unit 4-sphere, that is a
    // uniform rotation, with no trigonometry whose last bit could differ between machines.
    glm::vec2 first;
    float firstSquared = 0.0f;
    do {
        first = glm::vec2(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        firstSquared = glm::dot(first, first);
    } while (firstSquared > 1.0f);
    glm::vec2 second;
    float secondSquared = 0.0f;
    do {
        second = glm::vec2(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        secondSquared = glm::dot(second, second);
    } while (secondSquared > 1.0f || secondSquared == 0.0f);
    const float scale = std::sqrt((1.0f - firstSquared) / secondSquared);
    const glm::quat q(first.x, first.y, second.x * scale, second.y * scale);
    const float length = std::sqrt(glm::dot(q, q));
    return q / length;
}

} // namespace df
