// Tests of the math helpers: the frame's rotation directions, Euler conversion, look rotation, smoothing,
// move-towards and angle arithmetic.
#include "platform/engine/math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace df {
namespace {

// The frame has x to the right, y up and z forward, and these are the three opposite directions.
constexpr glm::vec3 kLeft{-1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};
constexpr glm::vec3 kBack{0.0f, 0.0f, -1.0f};

::testing::AssertionResult near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    // One distance is measured instead of three separate axes. A result holding NaN fails, because
    // every comparison with NaN is false.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not within " << tolerance << " of (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

// Same rotation, q and -q alike, to within tolerance degrees.
::testing::AssertionResult sameRotation(glm::quat actual, glm::quat expected, float toleranceDegrees = 1e-3f) {
    // The comparison goes through angle() and not through the components, which differ in sign
    // between q and -q. This makes the tests that use it depend on angle() itself, which has a
    // test of its own below.
    const float degrees = angle(actual, expected);
    if (degrees <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << degrees << " degrees";
}

TEST(MathFrame, PositiveRotationsFollowTheLeftHandRule) {
    struct Case {
        const char* name;
        glm::vec3 euler;
        glm::vec3 axis;
        glm::vec3 input;
        glm::vec3 expected;
    };
    // Each case describes a single turn three ways: as Euler angles, as an angle about an axis,
    // and as the signed angle measured from input to expected. All three must agree on which
    // direction is positive.
    const Case cases[] = {
        {"yaw turns forward to right", {0, 90, 0}, kUp, kForward, kRight},
        {"pitch turns forward to down", {90, 0, 0}, kRight, kForward, kDown},
        {"roll turns up to left", {0, 0, 90}, kForward, kUp, kLeft},
        {"yaw turns right to back", {0, 90, 0}, kUp, kRight, kBack},
        {"negative pitch turns forward to up", {-90, 0, 0}, kRight, kForward, kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one of the three angles is not zero in each case, so their sum is that angle with
        // its sign: (-90, 0, 0) gives -90.
        const float degrees = c.euler.x + c.euler.y + c.euler.z;
        EXPECT_TRUE(near(rotate(fromEuler(c.euler), c.input), c.expected));
        EXPECT_TRUE(near(rotate(angleAxis(degrees, c.axis), c.input), c.expected));
        EXPECT_NEAR(signedAngle(c.input, c.expected, c.axis), degrees, 1e-3f);
    }
}

TEST(MathFrame, EulerAppliesRollThenPitchThenYaw) {
    // Each case would come out differently in any other order.
    EXPECT_TRUE(near(rotate(fromEuler({0, 90, 90}), kUp), kForward));   // roll: up to left; yaw: left to forward
    EXPECT_TRUE(near(rotate(fromEuler({90, 90, 0}), kForward), kDown)); // pitch: forward to down; yaw keeps it
    EXPECT_TRUE(near(rotate(fromEuler({90, 0, 90}), kUp), kLeft));      // roll: up to left; pitch keeps it

    // Three different angles with mixed signs, so that a swapped axis, order or sign shows up.
    const glm::vec3 euler(20.0f, -35.0f, 50.0f);
    // In a quaternion product the factor on the right acts first, so this reads backwards as roll,
    // then pitch, then yaw.
    const glm::quat composed = angleAxis(euler.y, kUp) * angleAxis(euler.x, kRight) * angleAxis(euler.z, kForward);
    EXPECT_TRUE(sameRotation(fromEuler(euler), composed));
}

bool inDegreeRange(glm::vec3 euler) {
    for (int i = 0; i < 3; ++i) {
        // Zero is allowed and 360 is not. The test is written as the negation of being in range so
        // that NaN is rejected too.
        if (!(euler[i] >= 0.0f && euler[i] < 360.0f)) return false;
    }
    return true;
}

TEST(MathEuler, RoundTripsReportAnglesInZeroTo360) {
    struct Case {
        glm::vec3 input;
        glm::vec3 expected;
    };
    // At a pitch of 90 the difference of yaw and roll survives, so yaw 30 with roll 20 comes back
    // as yaw 10 and roll 0; at -90 the sum does, giving 50. A pitch of 120 comes back as 180 - 120
    // = 60, with yaw and roll each turned by 180.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -10}, {330, 315, 350}},
        {{10, 350, 359.5f}, {10, 350, 359.5f}},
        {{0, 720, -720}, {0, 0, 0}},
        {{89.5f, 20, 30}, {89.5f, 20, 30}},
        {{-89.5f, 200, 100}, {270.5f, 200, 100}},
        {{-1e-4f, 0, 0}, {359.9999f, 0, 0}},
        // At the poles the roll folds into the yaw: looking straight up or down, only their sum or
        // difference shows.
        {{90, 30, 0}, {90, 30, 0}},
        {{-90, 200, 0}, {270, 200, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        // Beyond the poles the same rotation is reported with the pitch brought back into range.
        {{120, 0, 0}, {60, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "euler (" << c.input.x << ", " << c.input.y << ", " << c.input.z << ")");
        const glm::vec3 euler = toEuler(fromEuler(c.input));
        EXPECT_TRUE(inDegreeRange(euler));
        // Compared as angles, so a result just below 360 matches an expected 0. The range itself
        // has already been checked above, since this comparison cannot see a result that is off by
        // a whole turn.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(deltaAngle(euler[i], c.expected[i]), 0.0f, 2e-3f) << "axis " << i;
        EXPECT_TRUE(sameRotation(fromEuler(euler), fromEuler(c.input)));
    }
}

TEST(MathEuler, EveryRotationOfAGridRoundTrips) {
    // Pitch values include the poles and near them, where yaw and roll are hardest to separate.
    const float pitches[] = {-180, -135, -90.0f, -89.999f, -89.9f, -60, -1, 0, 1, 45, 89.9f, 89.999f, 90, 91, 270};
    // This makes 15 pitches, 25 yaws and 19 rolls, 7,125 rotations in all, and so the checks
    // inside are assertions that end the test at the first failure. The angles themselves are not
    // compared, because several sets of angles describe the same rotation; only the range and the
    // rotation are.
    for (float pitch : pitches) {
        for (float yaw = -180.0f; yaw <= 360.0f; yaw += 22.5f) {
            for (float roll = -180.0f; roll <= 360.0f; roll += 30.0f) {
                const glm::quat q = fromEuler({pitch, yaw, roll});
                const glm::vec3 euler = toEuler(q);
                ASSERT_TRUE(inDegreeRange(euler)) << pitch << " " << yaw << " " << roll;
                // Five times the usual tolerance, as the grid includes pitches a thousandth of a
                // degree from the poles.
                ASSERT_TRUE(sameRotation(fromEuler(euler), q, 5e-3f)) << pitch << " " << yaw << " " << roll;
            }
        }
    }
}

TEST(MathLookRotation, FacesForwardWithUpAsNearAsPossible) {
    struct Case {
        glm::vec3 forward;
        glm::vec3 up;
    };
    // Neither vector has to be of unit length or at right angles to the other: (3, 0, 4) has
    // length 5 and is paired with an up of length 5, and (1, 1, 1) leans into its up. One forward
    // points almost straight down, close to the case where up gives no guidance.
    const Case cases[] = {
        {kForward, kUp},       {kRight, kUp},           {kBack, kUp},
        {{1, 1, 1}, kUp},      {{0, -1, 0.01f}, kUp},   {{3, 0, 4}, {0, 5, 0}},
        {kForward, {1, 1, 0}}, {{-2, 0.5f, 1}, kRight}, {{0.2f, 0.9f, -0.3f}, {0.1f, 0.2f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "forward (" << c.forward.x << ", " << c.forward.y << ", " << c.forward.z << ")");
        const glm::quat q = lookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(near(rotate(q, kForward), glm::normalize(c.forward)));
        // The up nearest the wanted one is the wanted up with its forward part taken away.
        EXPECT_TRUE(near(rotate(q, kUp), glm::normalize(projectOnPlane(c.up, c.forward)), 1e-4f));
    }
    // Without a second argument an up direction is supplied, and the results match plain Euler
    // turns: right is a yaw of 90, down a pitch of 90.
    EXPECT_TRUE(sameRotation(lookRotation(kForward), kIdentityRotation));
    EXPECT_TRUE(sameRotation(lookRotation(kRight), fromEuler({0, 90, 0})));
    EXPECT_TRUE(sameRotation(lookRotation(kDown), fromEuler({90, 0, 0})));
}

TEST(MathLookRotation, DegenerateInputsStillGiveARotation) {
    // Without a forward there is nothing to face, so the result is no rotation at all, whatever up
    // is given.
    EXPECT_TRUE(sameRotation(lookRotation(glm::vec3(0.0f)), kIdentityRotation));
    EXPECT_TRUE(sameRotation(lookRotation(glm::vec3(0.0f), kRight), kIdentityRotation));

    struct Case {
        glm::vec3 forward;
        glm::vec3 up;
    };
    // In each of these up says nothing about the roll: it lies along forward, points exactly
    // against it, or is zero. The result must still face forward, and the roll is left open in the
    // loop.
    const Case parallel[] = {
        {kUp, kUp},
        {kDown, kUp},
        {{0, 7, 0}, kUp},
        {kForward, kForward},
        {kBack, kForward},
        {kRight, {-3, 0, 0}},
        {kForward, glm::vec3(0.0f)},
    };
    for (const Case& c : parallel) {
        const glm::quat q = lookRotation(c.forward, c.up);
        // NaN is ruled out first, so that a division by a zero length is reported as such and not
        // as a wrong direction.
        ASSERT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(near(rotate(q, kForward), glm::normalize(c.forward)));
    }
    // Looking straight up is a pitch of -90: the shortest turn from forward.
    EXPECT_TRUE(sameRotation(lookRotation(kUp, kUp), fromEuler({-90, 0, 0})));
}

TEST(MathRotation, FromToRotationTurnsOneDirectionOntoAnother) {
    struct Case {
        glm::vec3 from;
        glm::vec3 to;
    };
    // Opposite directions are the hard cases: their cross product is zero and gives no axis, so
    // one has to be chosen. The last pair is a direction turned onto itself, which must give no
    // turn. Lengths differ on purpose, since only directions count.
    const Case cases[] = {
        {kForward, kRight}, {kForward, {1, 2, 3}}, {{2, 0, 0}, {0, 0, 5}},   {kUp, kDown},
        {kForward, kBack},  {kRight, kLeft},       {{1, 1, 0}, {-1, -1, 0}}, {{0.3f, -0.2f, 0.9f}, {0.3f, -0.2f, 0.9f}},
    };
    for (const Case& c : cases) {
        const glm::quat q = fromToRotation(c.from, c.to);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(near(rotate(q, glm::normalize(c.from)), glm::normalize(c.to)));
        // Many rotations carry one direction onto the other. Requiring the rotation's own angle to
        // equal the angle between the two leaves out those that add a twist.
        EXPECT_NEAR(angle(kIdentityRotation, q), angleBetween(c.from, c.to), 1e-3f); // the shortest turn
    }
    // A half turn from forward to back is a yaw, leaving up where it was.
    EXPECT_TRUE(near(rotate(fromToRotation(kForward, kBack), kUp), kUp));
    // A zero vector has no direction, so the result is the identity.
    EXPECT_TRUE(sameRotation(fromToRotation(glm::vec3(0.0f), kUp), kIdentityRotation));
}

TEST(MathRotation, AngleBetweenRotationsIsPreciseAndSignBlind) {
    const glm::quat yaw90 = fromEuler({0, 90, 0});
    EXPECT_NEAR(angle(kIdentityRotation, yaw90), 90.0f, 1e-4f);
    // A quaternion and its negation describe one rotation, so the angle between them is 0. For the
    // same reason a yaw of 270 below measures as 90, the shorter way round.
    EXPECT_NEAR(angle(yaw90, -yaw90), 0.0f, 1e-4f);
    EXPECT_NEAR(angle(kIdentityRotation, fromEuler({0, 270, 0})), 90.0f, 1e-4f);
    EXPECT_NEAR(angle(kIdentityRotation, fromEuler({0, 180, 0})), 180.0f, 1e-3f);
    // Small turns stay exact to a thousandth of their size, which acos of a dot product cannot do.
    EXPECT_NEAR(angle(yaw90, yaw90 * angleAxis(0.01f, {1, 2, 3})), 0.01f, 1e-5f);
}

TEST(MathRotation, RotateTowardsStepsWithoutPassingTheTarget) {
    const glm::quat from = fromEuler({10, 20, 0});
    const glm::quat to = fromEuler({-40, 120, 30});
    const float total = angle(from, to);
    glm::quat current = from;
    int steps = 0;
    // The loop ends on exact equality, which needs the final step to return the target itself and
    // not something close to it. The limit of 100 stops a version that never gets there.
    while (current != to && steps < 100) {
        const float before = angle(current, to);
        current = rotateTowards(current, to, 7.0f);
        // Each step takes 7 degrees off what is left, or all of it when less than 7 remains.
        EXPECT_NEAR(angle(current, to), std::max(before - 7.0f, 0.0f), 1e-2f);
        ++steps;
    }
    // Six full steps and a part of one would make seven: the count is the total divided by 7,
    // rounded up.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 7.0f)));
    EXPECT_EQ(rotateTowards(from, to, 1000.0f), to);
    EXPECT_TRUE(sameRotation(rotateTowards(from, to, 0.0f), from));
    // A negative step turns away from the target, so the angle left grows by 5.
    EXPECT_NEAR(angle(rotateTowards(from, to, -5.0f), to), total + 5.0f, 1e-2f);
}

TEST(MathRotation, SlerpClampsAndTakesTheShortArc) {
    // The two are 90 degrees apart, which gives the numbers below: half way is 10 + 45 = 55, and
    // without clamping a factor of 2 reaches 10 + 180 = 190 and a factor of -1 reaches 10 - 90 =
    // -80.
    const glm::quat a = fromEuler({0, 10, 0});
    const glm::quat b = fromEuler({0, 100, 0});
    EXPECT_TRUE(sameRotation(slerp(a, b, -1.0f), a));
    EXPECT_TRUE(sameRotation(slerp(a, b, 2.0f), b));
    EXPECT_TRUE(sameRotation(slerp(a, b, 0.5f), fromEuler({0, 55, 0})));
    EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, 2.0f), fromEuler({0, 190, 0})));
    EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, -1.0f), fromEuler({0, -80, 0})));
    // Yaw 270 is a quarter turn the other way: half way to it is -45, not 135; -b is the same rotation.
    EXPECT_TRUE(sameRotation(slerp(kIdentityRotation, fromEuler({0, 270, 0}), 0.5f), fromEuler({0, -45, 0})));
    // Negating b changes its components but not its rotation, so the path taken must be the same.
    EXPECT_TRUE(sameRotation(slerp(a, -b, 0.25f), slerp(a, b, 0.25f)));
    // Rotations closer than the linear threshold still interpolate in proportion.
    const glm::quat c = fromEuler({0, 11, 0});
    // One degree apart, so three tenths of the way is a yaw of 10.3.
    EXPECT_TRUE(sameRotation(slerp(a, c, 0.3f), fromEuler({0, 10.3f, 0}), 1e-3f));
}

TEST(MathScalar, InterpolationClampsWhereItShould) {
    EXPECT_EQ(lerp(2.0f, 10.0f, -1.0f), 2.0f);
    // Exact comparison works because these values have exact binary forms: 2 + 8 * 0.25 = 4.
    EXPECT_EQ(lerp(2.0f, 10.0f, 0.25f), 4.0f);
    EXPECT_EQ(lerp(2.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(lerpUnclamped(2.0f, 10.0f, 1.5f), 14.0f);
    EXPECT_EQ(lerpUnclamped(2.0f, 10.0f, -0.5f), -2.0f);
    EXPECT_TRUE(near(lerp(glm::vec3(0.0f), {2, 4, -8}, 5.0f), {2, 4, -8}));
    EXPECT_TRUE(near(lerp(glm::vec3(0.0f), {2, 4, -8}, -5.0f), glm::vec3(0.0f)));
    EXPECT_TRUE(near(lerpUnclamped(glm::vec3(0.0f), {2, 4, -8}, 2.0f), {4, 8, -16}));
    EXPECT_EQ(clamp01(-0.5f), 0.0f);
    EXPECT_EQ(clamp01(0.5f), 0.5f);
    EXPECT_EQ(clamp01(7.0f), 1.0f);
    EXPECT_EQ(inverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    // The range may run downwards: (15 - 20) / (10 - 20) is 0.5 as well.
    EXPECT_EQ(inverseLerp(20.0f, 10.0f, 15.0f), 0.5f);
    EXPECT_EQ(inverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_EQ(inverseLerp(10.0f, 20.0f, 0.0f), 0.0f);
    // With both ends equal the formula would be 0 / 0; the answer is defined as 0.
    EXPECT_EQ(inverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(MathScalar, RepeatAndPingPongWrap) {
    struct Case {
        float t;
        float length;
        float repeated;
        float bounced;
    };
    // `repeat` starts again at each multiple of the length, while `pingPong` goes up and back over
    // twice the length. With a length of 2, t = 3 repeats to 1 and bounces to 4 - 3 = 1; t = 2
    // repeats to 0 but bounces to 2. Negative times continue the same pattern: -0.5 gives 1.5 and
    // 0.5. A zero or negative length gives 0 from both.
    const Case cases[] = {
        {0.0f, 2.0f, 0.0f, 0.0f},        {1.5f, 2.0f, 1.5f, 1.5f},     {2.0f, 2.0f, 0.0f, 2.0f},
        {3.0f, 2.0f, 1.0f, 1.0f},        {5.0f, 2.0f, 1.0f, 1.0f},     {-0.5f, 2.0f, 1.5f, 0.5f},
        {-4.0f, 2.0f, 0.0f, 0.0f},       {7.0f, 0.0f, 0.0f, 0.0f},     {7.0f, -3.0f, 0.0f, 0.0f},
        {370.0f, 360.0f, 10.0f, 350.0f}, {-1e-8f, 360.0f, 0.0f, 0.0f}, // would round to 360 itself
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(repeat(c.t, c.length), c.repeated) << c.t << " over " << c.length;
        EXPECT_FLOAT_EQ(pingPong(c.t, c.length), c.bounced) << c.t << " over " << c.length;
    }
}

TEST(MathScalar, ApproximatelyAllowsRoundingButNotRealDifferences) {
    // No single fixed tolerance passes all of these: a difference of 0.5 is accepted at a million
    // while 0.001 is refused at 1. The allowance grows with the values, but it must not shrink to
    // nothing around zero, where 1e-6 still counts as equal.
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(approximately(0.0f, 1e-6f));
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    EXPECT_FALSE(approximately(0.0f, 1e-3f));
    EXPECT_FALSE(approximately(1e6f, 1e6f + 10.0f));
}

TEST(MathAngle, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float current;
        float target;
        float expected;
    };
    // A half turn can be made either way, and both 0 to 180 and 0 to -180 are reported as +180.
    // Crossing the seam stays short, so 179 to -179 is 2, and whole turns on either side drop out.
    const Case cases[] = {
        {0, 90, 90},     {0, 270, -90}, {350, 10, 20},          {10, 350, -20},   {0, 180, 180},
        {0, -180, 180},  {720, 0, 0},   {-720.5f, 0, 0.5f},     {1080, -45, -45}, {179, -179, 2},
        {-179, 179, -2}, {45, 45, 0},   {0, 359.999f, -0.001f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(deltaAngle(c.current, c.target), c.expected, 1e-3f) << c.current << " to " << c.target;
    }
    // The uneven steps give many unrelated pairs, several turns away from zero in both directions.
    for (float current = -1000.0f; current <= 1000.0f; current += 37.3f) {
        for (float target = -1000.0f; target <= 1000.0f; target += 41.7f) {
            const float delta = deltaAngle(current, target);
            ASSERT_GE(delta, -180.0f);
            ASSERT_LE(delta, 180.0f);
            // std::remainder takes off the nearest multiple of 360, so a sum just short of a full
            // turn comes out near 0 and not near 360.
            ASSERT_NEAR(std::remainder(current + delta - target, 360.0f), 0.0f, 1e-2f); // lands on target
        }
    }
}

TEST(MathAngle, AngleStepsFollowTheShortestTurn) {
    // The result is not wrapped: from 350 the turn to 10 goes on upwards, and half way is 360, not
    // 0.
    EXPECT_NEAR(lerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(lerpAngle(10.0f, 350.0f, 0.25f), 5.0f, 1e-4f);
    // The factor is clamped to 1, which gives the full turn of -20 from 10. The answer is -10, the
    // same heading as 350.
    EXPECT_NEAR(lerpAngle(10.0f, 350.0f, 4.0f), -10.0f, 1e-4f);
    EXPECT_NEAR(moveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    EXPECT_NEAR(moveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f, 1e-4f);
    // Only 20 degrees are left and the step allows 30, so the target is returned as it was given:
    // 10, not 370.
    EXPECT_EQ(moveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_EQ(moveTowardsAngle(0.0f, 720.0f, 1.0f), 720.0f); // already there, modulo whole turns
}

TEST(MathMoveTowards, StepsNeverPassTheTarget) {
    struct Case {
        float current;
        float target;
        float maxDelta;
    };
    // At a million neighbouring floats are 0.0625 apart, so a step of 0.3 gets rounded there, and
    // 0.1 and 0.3 have no exact binary form. These cases test that rounding neither stalls the
    // approach nor carries it past the target.
    const Case cases[] = {{0, 10, 3}, {10, 0, 3}, {-5, 5, 0.7f}, {1e6f, 1e6f + 1.0f, 0.3f}, {0.1f, 0.3f, 0.1f}};
    for (const Case& c : cases) {
        float value = c.current;
        // Reaching the target exactly ends the loop. If that never happens, the limit does, and
        // the check after the loop fails.
        for (int step = 0; step < 1000 && value != c.target; ++step) {
            const float next = moveTowards(value, c.target, c.maxDelta);
            ASSERT_LE(std::abs(c.target - next), std::abs(c.target - value));
            // What is left and the whole way must have the same sign; a negative product means the
            // value came out on the far side.
            ASSERT_GE((c.target - next) * (c.target - c.current), 0.0f) << "passed the target";
            value = next;
        }
        EXPECT_EQ(value, c.target);
    }
    EXPECT_EQ(moveTowards(0.0f, 10.0f, -2.0f), -2.0f); // a negative step backs away
    // At the target there is no direction to back away in, so even a negative step stays put.
    EXPECT_EQ(moveTowards(4.0f, 4.0f, -2.0f), 4.0f);

    const glm::vec3 target(3.0f, -4.0f, 12.0f);
    glm::vec3 point(0.0f);
    int steps = 0;
    for (; point != target && steps < 100; ++steps) {
        const glm::vec3 next = moveTowards(point, target, 2.0f);
        ASSERT_LE(glm::length(next - point), 2.0f + 1e-5f);
        // The walk starts at the origin, so `target` is also the direction of travel, and a
        // negative product means the point lies beyond the goal.
        ASSERT_GE(glm::dot(target - next, target), 0.0f) << "passed the target";
        point = next;
    }
    EXPECT_EQ(point, target);
    EXPECT_EQ(steps, 7); // 13 metres in steps of 2
}

TEST(MathSmoothDamp, ConvergesWithoutOvershoot) {
    struct Case {
        float current;
        float target;
        float velocity; // metres per second at the start
        float smoothTime;
        float deltaTime;
    };
    // Besides plain approaches up and down, these include a frame longer than the smoothing time,
    // starts that race towards the target at 50 and 80 metres per second, and one that begins by
    // moving away from it.
    const Case cases[] = {
        {0, 10, 0, 0.3f, 1.0f / 60},   {10, 0, 0, 0.3f, 1.0f / 60},  {0, 10, 0, 0.3f, 1.0f / 3},
        {0, 10, 0, 0.05f, 1.0f / 30},  {0, 1, 50, 0.5f, 1.0f / 60},  {5, -5, -80, 1.0f, 0.02f},
        {0, 10, -20, 0.3f, 1.0f / 60}, {-3, 7, 0, 2.0f, 1.0f / 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << " to " << c.target << " at " << c.velocity << " m/s");
        // Multiplying by this sign lets one check serve both directions: a positive result is past
        // the target whether it lies above or below.
        const float direction = c.target > c.current ? 1.0f : -1.0f;
        float value = c.current;
        float velocity = c.velocity;
        // Ten smoothing times and a second more leave enough time to settle, whatever the frame
        // length.
        for (float t = 0.0f; t < 10.0f * c.smoothTime + 1.0f; t += c.deltaTime) {
            // The velocity is passed by reference and carries the motion from one call to the
            // next, so a caller has to keep one variable per smoothed value.
            value = smoothDamp(value, c.target, velocity, c.smoothTime, c.deltaTime);
            ASSERT_LE((value - c.target) * direction, 0.0f) << "overshot at " << t << " s";
        }
        EXPECT_NEAR(value, c.target, 1e-2f);
        EXPECT_NEAR(velocity, 0.0f, 1e-1f);
    }
}

TEST(MathSmoothDamp, IsNearlyIndependentOfTheFrameRate) {
    // One step of dt against two of dt / 2, repeated; and a whole second at 30 and at 240 frames per second.
    float coarse = 0.0f, coarseVelocity = 0.0f;
    float fine = 0.0f, fineVelocity = 0.0f;
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 30; ++frame) {
        coarse = smoothDamp(coarse, 10.0f, coarseVelocity, 0.4f, dt);
        fine = smoothDamp(fine, 10.0f, fineVelocity, 0.4f, dt / 2);
        fine = smoothDamp(fine, 10.0f, fineVelocity, 0.4f, dt / 2);
        ASSERT_NEAR(coarse, fine, 0.02f) << "frame " << frame; // 0.2% of the distance
        ASSERT_NEAR(coarseVelocity, fineVelocity, 0.1f) << "frame " << frame;
    }
    // The same second of motion cut into 240 frames, so its end can be set against both the 30
    // frame run and the exact curve.
    float fast = 0.0f, fastVelocity = 0.0f;
    for (int frame = 0; frame < 240; ++frame) fast = smoothDamp(fast, 10.0f, fastVelocity, 0.4f, 1.0f / 240.0f);
    EXPECT_NEAR(coarse, fast, 0.03f);
    // The critically damped spring itself: x(t) = 10 - 10 (1 + wt) e^(-wt) with w = 2 / smoothTime.
    const float w = 2.0f / 0.4f;
    // After one second w is 5, so the curve stands at 10 - 60 * e^-5, about 9.596.
    EXPECT_NEAR(fast, 10.0f - 10.0f * (1.0f + w) * std::exp(-w), 0.03f);
}

TEST(MathSmoothDamp, ZeroStepAndZeroSmoothTimeStayFinite) {
    float velocity = 3.0f;
    // A step of no time must change neither value nor velocity, both at the target and away from
    // it. A velocity worked out as distance over time would divide by zero here.
    EXPECT_EQ(smoothDamp(2.0f, 2.0f, velocity, 0.3f, 0.0f), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
    EXPECT_EQ(smoothDamp(1.0f, 5.0f, velocity, 0.3f, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);

    // A negative or vanishing smoothing time is treated like none: one step lands on the target,
    // with a finite velocity and without passing it.
    for (float smoothTime : {0.0f, 1e-9f, -1.0f}) {
        velocity = 0.0f;
        const float value = smoothDamp(0.0f, 4.0f, velocity, smoothTime, 0.02f);
        EXPECT_TRUE(std::isfinite(value) && std::isfinite(velocity));
        EXPECT_NEAR(value, 4.0f, 1e-3f); // no smoothing time: there at once
        EXPECT_LE(value, 4.0f);
    }
    glm::vec3 vectorVelocity(1.0f);
    // The vector form is held to the same rule, and its velocity must come through unchanged in
    // each axis.
    EXPECT_EQ(smoothDamp(glm::vec3(1.0f), glm::vec3(1.0f), vectorVelocity, 0.3f, 0.0f), glm::vec3(1.0f));
    EXPECT_EQ(vectorVelocity, glm::vec3(1.0f));
}

TEST(MathSmoothDamp, MaxSpeedCapsTheApproach) {
    float value = 0.0f, velocity = 0.0f;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 120; ++frame) {
        const float next = smoothDamp(value, 100.0f, velocity, 0.5f, dt, 2.0f);
        // The speed is taken from the distance really covered in the frame, not from the stored
        // velocity. The extra thousandth leaves room for rounding.
        ASSERT_LE((next - value) / dt, 2.0f * 1.001f) << "frame " << frame;
        value = next;
    }
    EXPECT_NEAR(value, 4.0f, 0.5f); // close to 2 m/s for two seconds, after a short spin-up
}

TEST(MathSmoothDamp, VectorFormMatchesTheScalarOnALineAndNeverOvershoots) {
    glm::vec3 point(0.0f), velocity(0.0f);
    float x = 0.0f, xVelocity = 0.0f;
    // Its length is exactly 3 before normalizing, and every axis takes part. A speed limit applied
    // axis by axis, and not to the whole vector, would part from the scalar run here.
    const glm::vec3 direction = glm::normalize(glm::vec3(1, -2, 2));
    for (int frame = 0; frame < 90; ++frame) {
        point = smoothDamp(point, direction * 6.0f, velocity, 0.3f, 1.0f / 60.0f, 8.0f);
        x = smoothDamp(x, 6.0f, xVelocity, 0.3f, 1.0f / 60.0f, 8.0f);
        ASSERT_TRUE(near(point, direction * x, 1e-4f)) << "frame " << frame;
    }

    // Flung sideways, and flung at the goal fast enough to fly past it.
    const glm::vec3 goal(0.0f, 0.0f, 5.0f);
    // The sideways throw has no speed along the line to the goal, while the other covers the 5
    // metres in a twentieth of a second if nothing slows it.
    for (glm::vec3 fling : {glm::vec3(40, 0, 0), glm::vec3(0, 0, 100)}) {
        point = glm::vec3(0.0f);
        velocity = fling;
        for (int frame = 0; frame < 300; ++frame) {
            const glm::vec3 before = point;
            point = smoothDamp(point, goal, velocity, 0.25f, 1.0f / 60.0f);
            // The product is positive once the point lies beyond the goal, seen from where it was
            // a frame earlier. Moving off to the side is allowed.
            ASSERT_LE(glm::dot(goal - before, point - goal), 0.0f) << "passed the goal at frame " << frame;
        }
        EXPECT_TRUE(near(point, goal, 1e-3f));
    }
}

TEST(MathSmoothDamp, AngleFormTurnsTheShortWay) {
    float heading = 350.0f, velocity = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        const float before = heading;
        heading = smoothDampAngle(heading, 10.0f, velocity, 0.2f, 1.0f / 60.0f);
        // The heading has to climb from 350 through 360 to 370, which is the target of 10 one turn
        // further on. It is not wrapped on the way, so a plain comparison shows the direction of
        // the turn.
        ASSERT_GE(heading, before) << "turned the long way";
        ASSERT_LE(heading, 370.0f) << "overshot";
    }
    EXPECT_NEAR(deltaAngle(heading, 10.0f), 0.0f, 1e-2f);
}

TEST(MathVector, AnglesProjectionAndMagnitude) {
    EXPECT_NEAR(angleBetween(kForward, kRight), 90.0f, 1e-5f);
    EXPECT_NEAR(angleBetween(kForward, kBack), 180.0f, 1e-5f);
    EXPECT_NEAR(angleBetween({3, 0, 0}, {1, 1, 0}), 45.0f, 1e-4f);
    // For so small an offset the angle in radians is about 1e-4, and 57.29578 turns it into
    // degrees. The tolerance is tight enough to expose the precision that acos loses near 1.
    EXPECT_NEAR(angleBetween(kForward, glm::normalize(glm::vec3(1e-4f, 0, 1))), 1e-4f * 57.29578f, 1e-6f);
    EXPECT_EQ(angleBetween(glm::vec3(0.0f), kUp), 0.0f);
    EXPECT_NEAR(signedAngle(kForward, kLeft, kUp), -90.0f, 1e-5f);
    // Looking along the opposite axis reverses the sign, though the turn itself is the same.
    EXPECT_NEAR(signedAngle(kForward, kRight, kDown), -90.0f, 1e-5f);
    // Neither vector is at right angles to the axis here. The size is still the full angle between
    // the two, and the axis only decides the sign.
    EXPECT_NEAR(signedAngle({1, 0.5f, 1}, {-1, 0.2f, 1}, kUp), -angleBetween({1, 0.5f, 1}, {-1, 0.2f, 1}), 1e-4f);
    // A turn by angleAxis measures back as the same signed angle about that axis.
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1.0f, -0.2f));
    // Taken at right angles to the axis, since only such a vector swings through the whole angle
    // of the turn; a leaning one would measure less.
    const glm::vec3 across = glm::normalize(projectOnPlane({1, 0, 0}, axis));
    for (float degrees : {-170.0f, -45.0f, 10.0f, 135.0f}) {
        EXPECT_NEAR(signedAngle(across, rotate(angleAxis(degrees, axis), across), axis), degrees, 1e-3f);
    }

    EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, kUp), {1, 0, 3}));
    // The normal's length does not matter, and a zero normal, as in the next line, takes nothing
    // away.
    EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, {0, 4, 0}), {1, 0, 3}));
    EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, glm::vec3(0.0f)), {1, 2, 3}));
    // The vector has length 5, so a limit of 2.5 halves it, while a limit of 6 leaves it alone. A
    // negative limit acts as zero.
    EXPECT_TRUE(near(clampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(near(clampMagnitude({3, 4, 0}, 6.0f), {3, 4, 0}));
    EXPECT_TRUE(near(clampMagnitude({3, 4, 0}, -1.0f), glm::vec3(0.0f)));
    // An axis without direction gives exactly the identity, not merely something close to it.
    EXPECT_EQ(angleAxis(30.0f, glm::vec3(0.0f)), kIdentityRotation);
}

} // namespace
} // namespace df
