// Tests of the game's random generator: replay from a seed, range bounds, the inclusive float mapping and the
// shapes it samples.
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace df {
namespace {

TEST(RandomEngine, MatchesThePublishedPcg32Stream) {
    // The first outputs of PCG32 for state 42, stream 54, as the generator's authors list them: if these hold,
    // every machine draws the same numbers.
    detail::Pcg32 engine;
    engine.seed(42u, 54u);
    const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (std::uint32_t value : expected) EXPECT_EQ(engine.next(), value);
}

TEST(RandomSeed, SameSeedReplaysTheSameDraws) {
    auto draws = [](Random& random) {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(random.range(-100, 100)));
            out.push_back(random.range(-2.5f, 7.0f));
            out.push_back(random.value());
            const glm::vec3 p = random.insideUnitSphere();
            out.insert(out.end(), {p.x, p.y, p.z});
            const glm::quat q = random.rotationUniform();
            out.insert(out.end(), {q.w, q.x, q.y, q.z});
        }
        return out;
    };
    Random a(1234), b(1234), other(1235), zero;
    const std::vector<float> first = draws(a);
    EXPECT_EQ(first, draws(b));
    EXPECT_NE(first, draws(other));

    // seed() starts over exactly where the constructor does, whatever was drawn before.
    a.seed(1234);
    EXPECT_EQ(draws(a), first);
    Random zeroAgain(0);
    EXPECT_EQ(draws(zero), draws(zeroAgain));
}

TEST(RandomSeed, SeedingIsFixed) {
    // Seeds recorded with a run must replay it after any change to this file: these are the first draws
    // of seed 7, and changing them breaks every recorded replay.
    Random random(7);
    const std::uint32_t expected[] = {1394413120u, 1464820007u, 445871213u, 3013141985u};
    for (std::uint32_t value : expected) EXPECT_EQ(random.bits(), value);
}

TEST(RandomRange, IntegersStayInHalfOpenRange) {
    struct Case {
        int a;
        int b;
    };
    const Case cases[] = {{0, 10},
                          {-5, 5},
                          {-10, -3},
                          {0, 1},
                          {5, 5},
                          {7, 3},
                          {INT_MIN, INT_MAX},
                          {INT_MAX - 2, INT_MAX},
                          {INT_MIN, INT_MIN + 3}};
    Random random(99);
    for (const Case& c : cases) {
        for (int i = 0; i < 5000; ++i) {
            const int value = random.range(c.a, c.b);
            if (c.b <= c.a) {
                ASSERT_EQ(value, c.a) << "empty range [" << c.a << ", " << c.b << ")";
            } else {
                ASSERT_GE(value, c.a);
                ASSERT_LT(value, c.b);
            }
        }
    }
}

TEST(RandomRange, IntegersHitEveryValueEvenly) {
    Random random(5);
    int counts[7] = {};
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) ++counts[random.range(-3, 4) + 3];
    for (int count : counts) EXPECT_NEAR(count, draws / 7.0, 400.0); // about 4 standard deviations

    // Over a span of two thirds of 2^32 a plain modulo would put two draws in three into the lower half.
    const std::int64_t span = 0xAAAAAAABLL;
    const int low = INT_MIN;
    const auto high = static_cast<int>(low + span);
    int lowerHalf = 0;
    for (int i = 0; i < 20000; ++i) {
        if (static_cast<std::int64_t>(random.range(low, high)) - low < span / 2) ++lowerHalf;
    }
    EXPECT_NEAR(lowerHalf, 10000, 400);
}

TEST(RandomRange, FloatsStayInClosedRangeEitherWayRound) {
    struct Case {
        float a;
        float b;
    };
    const Case cases[] = {{0, 1},  {-5, 5},      {-10, -2},        {3, 3},
                          {5, -5}, {0.1f, 0.3f}, {1e6f, 1e6f + 1}, {-1e-30f, 1e-30f}};
    Random random(42);
    for (const Case& c : cases) {
        const float low = std::min(c.a, c.b), high = std::max(c.a, c.b);
        double sum = 0.0;
        const int draws = 20000;
        for (int i = 0; i < draws; ++i) {
            const float value = random.range(c.a, c.b);
            ASSERT_GE(value, low) << c.a << " to " << c.b;
            ASSERT_LE(value, high) << c.a << " to " << c.b;
            sum += value;
        }
        EXPECT_NEAR(sum / draws, (static_cast<double>(low) + high) / 2.0, (static_cast<double>(high) - low) * 0.01);
    }
}

TEST(RandomMapping, UnitValueReachesBothEndsExactly) {
    EXPECT_EQ(Random::unitFromBits(0u), 0.0f);
    EXPECT_EQ(Random::unitFromBits(0x000000FFu), 0.0f); // the low 8 bits do not count
    EXPECT_EQ(Random::unitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(Random::unitFromBits(0xFFFFFF00u), 1.0f);
    EXPECT_LT(Random::unitFromBits(0xFFFFFEFFu), 1.0f);
    EXPECT_GT(Random::unitFromBits(0x00000100u), 0.0f);
    // Every one of the 2^24 steps is a distinct float, in order: no two raw values collapse together.
    float previous = -1.0f;
    for (std::uint32_t step = 0; step < (1u << 24u); ++step) {
        const float value = Random::unitFromBits(step << 8u);
        ASSERT_GT(value, previous) << "step " << step;
        previous = value;
    }
}

TEST(RandomMapping, RangeEndsAreExactAndNeverPassed) {
    struct Case {
        float a;
        float b;
    };
    const float huge = std::numeric_limits<float>::max();
    const Case cases[] = {{0.1f, 0.3f}, {-1e6f, 3.7f}, {5.0f, -5.0f}, {1e-3f, 1e7f}, {-huge, huge}, {huge, -huge}};
    const float nearlyOne = Random::unitFromBits(0xFFFFFEFFu);
    const float nearlyZero = Random::unitFromBits(0x00000100u);
    for (const Case& c : cases) {
        const float low = std::min(c.a, c.b), high = std::max(c.a, c.b);
        EXPECT_EQ(Random::rangeFromUnit(c.a, c.b, 0.0f), c.a);
        EXPECT_EQ(Random::rangeFromUnit(c.a, c.b, 1.0f), c.b);
        for (float unit : {nearlyZero, 0.5f, nearlyOne}) {
            const float value = Random::rangeFromUnit(c.a, c.b, unit);
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_GE(value, low);
            EXPECT_LE(value, high);
        }
    }
}

TEST(RandomShapes, PointsFillTheBallAndTheDiscEvenly) {
    Random random(2024);
    const int draws = 40000;
    glm::dvec3 sphereSum(0.0);
    glm::dvec2 circleSum(0.0);
    int sphereInnerHalf = 0, circleInnerHalf = 0;
    for (int i = 0; i < draws; ++i) {
        const glm::vec3 p = random.insideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
        sphereSum += glm::dvec3(p);
        if (glm::length(p) < 0.5f) ++sphereInnerHalf;
        const glm::vec2 c = random.insideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        circleSum += glm::dvec2(c);
        if (glm::length(c) < 0.5f) ++circleInnerHalf;
    }
    // Means near the centre within about 5 standard errors; the inner half radius holds 1/8 of the ball's
    // volume and 1/4 of the disc's area.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sphereSum[i] / draws, 0.0, 0.011);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(circleSum[i] / draws, 0.0, 0.013);
    EXPECT_NEAR(static_cast<double>(sphereInnerHalf) / draws, 0.125, 0.01);
    EXPECT_NEAR(static_cast<double>(circleInnerHalf) / draws, 0.25, 0.01);
}

TEST(RandomShapes, DirectionsAndRotationsAreUnitAndUniform) {
    Random random(77);
    const int draws = 40000;
    glm::dvec3 directionSum(0.0), forwardSum(0.0);
    glm::dvec4 squares(0.0);
    int upperCap = 0, underQuarterTurn = 0;
    for (int i = 0; i < draws; ++i) {
        const glm::vec3 d = random.onUnitSphere();
        ASSERT_NEAR(glm::length(d), 1.0f, 1e-6f);
        directionSum += glm::dvec3(d);
        if (d.y > 0.5f) ++upperCap; // a cap of height 0.5 holds a quarter of the sphere's area

        const glm::quat q = random.rotationUniform();
        ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
        forwardSum += glm::dvec3(q * glm::vec3(0.0f, 0.0f, 1.0f));
        squares += glm::dvec4(q.w * q.w, q.x * q.x, q.y * q.y, q.z * q.z);
        if (std::abs(q.w) > std::sqrt(0.5f)) ++underQuarterTurn; // turns by less than 90 degrees
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(directionSum[i] / draws, 0.0, 0.015);
        EXPECT_NEAR(forwardSum[i] / draws, 0.0, 0.015); // a uniform rotation points forward anywhere
    }
    EXPECT_NEAR(static_cast<double>(upperCap) / draws, 0.25, 0.011);
    // On the uniform 4-sphere each component squared averages 1/4; a bias towards the identity would not.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(squares[i] / draws, 0.25, 0.007);
    // Turn angles of uniform rotations have density (1 - cos a) / pi, so (pi/2 - 1) / pi of them are under 90
    // degrees; any sampler symmetric in the four components passes the check above, not this one.
    EXPECT_NEAR(static_cast<double>(underQuarterTurn) / draws, (std::numbers::pi / 2.0 - 1.0) / std::numbers::pi,
                0.008);
}

} // namespace
} // namespace df
