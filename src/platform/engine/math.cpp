// Math helpers on GLM: angle arithmetic, Euler conversion, look rotation and critically damped smoothing.
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace df {
namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876798154814105;
// Below this cosine of the pitch (about 0.0006 degrees from straight up or down) yaw and roll can no longer be
// told apart from a float quaternion, so toEuler folds the roll into the yaw.
constexpr double kPoleCosine = 1e-5;
// Above this |dot| two rotations are so close that normalised linear interpolation is exact to float
// precision, and the sine weights of slerp would divide by almost zero.
constexpr float kSlerpLinearDot = 0.9995f;

float wrapDegrees(float degrees) {
    const float wrapped = repeat(degrees, 360.0f);
    return wrapped == 0.0f ? 0.0f : wrapped; // no -0 in reported angles
}

} // namespace

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float inverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return clamp01((value - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    if (delta == 0.0f || std::abs(delta) <= maxDelta) return target;
    return current + (delta > 0.0f ? maxDelta : -maxDelta);
}

float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float wrapped = std::fmod(t, length); // exact, unlike t - floor(t / length) * length
    if (wrapped < 0.0f) wrapped += length;
    // A tiny negative t plus length rounds to length itself, which is the same place as 0.
    return wrapped >= length ? 0.0f : wrapped;
}

float pingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float wrapped = repeat(t, length * 2.0f);
    return length - std::abs(wrapped - length);
}

bool approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::abs(a), std::abs(b)), kEpsilon);
    return std::abs(a - b) <= tolerance;
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = deltaAngle(current, target);
    if (std::abs(delta) <= maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * clamp01(t); }

glm::vec3 lerpUnclamped(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta) {
    const glm::vec3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance == 0.0f) return target;
    const float fraction = maxDelta / distance;
    if (fraction >= 1.0f) return target;
    return current + delta * fraction;
}

float angleBetween(glm::vec3 from, glm::vec3 to) {
    // atan2 of sine and cosine stays accurate near 0 and 180 degrees, where acos of the dot product does not.
    const float sine = glm::length(glm::cross(from, to));
    const float cosine = glm::dot(from, to);
    return static_cast<float>(std::atan2(sine, cosine) * kDegreesPerRadian);
}

float signedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
    const float unsignedAngle = angleBetween(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

glm::vec3 projectOnPlane(glm::vec3 v, glm::vec3 normal) {
    const float lengthSquared = glm::dot(normal, normal);
    if (lengthSquared == 0.0f) return v;
    return v - normal * (glm::dot(v, normal) / lengthSquared);
}

glm::vec3 clampMagnitude(glm::vec3 v, float maxLength) {
    maxLength = std::max(maxLength, 0.0f);
    const float lengthSquared = glm::dot(v, v);
    if (lengthSquared <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(lengthSquared));
}

glm::vec3 rotate(glm::quat rotation, glm::vec3 v) { return rotation * v; }

glm::quat angleAxis(float degrees, glm::vec3 axis) {
    const float length = glm::length(axis);
    if (length == 0.0f) return kIdentityRotation;
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

glm::quat fromEuler(glm::vec3 degrees) {
    return angleAxis(degrees.y, kUp) * angleAxis(degrees.x, kRight) * angleAxis(degrees.z, kForward);
}

glm::vec3 toEuler(glm::quat rotation) {
    // Worked in double from the rotation matrix R = Ry * Rx * Rz (column vectors), whose entries are
    //   R[0][2] = sin y cos x,  R[2][2] = cos y cos x,  R[1][2] = -sin x,
    //   R[1][0] = cos x sin z,  R[1][1] = cos x cos z,  R[0][0] and R[2][0] carry y -/+ z at the poles.
    // Indices here are [row][column].
    double w = rotation.w, x = rotation.x, y = rotation.y, z = rotation.z;
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm == 0.0) return glm::vec3(0.0f);
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;

    const double r00 = 1.0 - 2.0 * (y * y + z * z);
    const double r02 = 2.0 * (x * z + w * y);
    const double r10 = 2.0 * (x * y + w * z);
    const double r11 = 1.0 - 2.0 * (x * x + z * z);
    const double r12 = 2.0 * (y * z - w * x);
    const double r20 = 2.0 * (x * z - w * y);
    const double r22 = 1.0 - 2.0 * (x * x + y * y);

    const double pitchCosine = std::hypot(r10, r11);
    const double pitch = std::atan2(-r12, pitchCosine);
    double yaw = 0.0;
    double roll = 0.0;
    if (pitchCosine > kPoleCosine) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // With roll 0, R[0][0] = cos y and R[2][0] = -sin y whichever pole it is.
        yaw = std::atan2(-r20, r00);
    }
    return glm::vec3(wrapDegrees(static_cast<float>(pitch * kDegreesPerRadian)),
                     wrapDegrees(static_cast<float>(yaw * kDegreesPerRadian)),
                     wrapDegrees(static_cast<float>(roll * kDegreesPerRadian)));
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
    const float forwardLength = glm::length(forward);
    if (forwardLength == 0.0f) return kIdentityRotation;
    const glm::vec3 f = forward / forwardLength;
    // In this frame right = up x forward: kUp x kForward = kRight.
    const glm::vec3 side = glm::cross(up, f);
    const float sideLength = glm::length(side);
    if (sideLength <= kEpsilon * glm::length(up)) return fromToRotation(kForward, f);
    const glm::vec3 right = side / sideLength;
    const glm::vec3 trueUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

glm::quat fromToRotation(glm::vec3 from, glm::vec3 to) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (fromLength == 0.0f || toLength == 0.0f) return kIdentityRotation;
    const glm::vec3 a = from / fromLength;
    const glm::vec3 b = to / toLength;
    const float cosine = glm::dot(a, b);
    if (cosine < -1.0f + kEpsilon) {
        // Opposite: every axis across `a` works; turning about the one nearest kUp keeps the world upright.
        glm::vec3 axis = projectOnPlane(kUp, a);
        if (glm::dot(axis, axis) < kEpsilon) axis = projectOnPlane(kRight, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    // Half-way quaternion: (1 + cos, a x b) normalised is the rotation by the angle between them.
    const glm::vec3 axis = glm::cross(a, b);
    return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

float angle(glm::quat a, glm::quat b) {
    const glm::quat difference = glm::conjugate(a) * b;
    const float sine = glm::length(glm::vec3(difference.x, difference.y, difference.z));
    const float cosine = std::abs(difference.w); // q and -q are the same rotation
    return static_cast<float>(2.0 * std::atan2(sine, cosine) * kDegreesPerRadian);
}

glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f) return to;
    const float fraction = maxDegrees / total;
    if (fraction >= 1.0f) return to;
    return slerpUnclamped(from, to, fraction);
}

glm::quat slerp(glm::quat a, glm::quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

glm::quat nlerp(glm::quat a, glm::quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b; // the same rotation, reached the short way round
    const glm::quat mixed = a * (1.0f - t) + b * t;
    const float length = glm::length(mixed);
    return length > 0.0f ? mixed / length : b;
}

glm::quat slerpUnclamped(glm::quat a, glm::quat b, float t) {
    float cosine = glm::dot(a, b);
    if (cosine < 0.0f) {
        b = -b; // the same rotation, reached the short way round
        cosine = -cosine;
    }
    if (cosine > kSlerpLinearDot) return glm::normalize(a * (1.0f - t) + b * t);
    const float theta = std::acos(cosine);
    const float sine = std::sin(theta);
    const float weightA = std::sin((1.0f - t) * theta) / sine;
    const float weightB = std::sin(t * theta) / sine;
    return glm::normalize(a * weightA + b * weightB);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(smoothTime, 0.0001f);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // exp(-x) to within 0.2% while deltaTime is at most half of smoothTime, and in (0, 1] for any step.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float goal = target;
    const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Passed the goal this step: stop on it rather than swing back.
    if ((goal - current) * (output - goal) > 0.0f) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float deltaTime,
                     float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(smoothTime, 0.0001f);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const glm::vec3 goal = target;
    const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    const glm::vec3 change = clampMagnitude(current - target, maxChange);
    target = current - change;

    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;

    if (glm::dot(goal - current, output - goal) > 0.0f) {
        output = goal;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, deltaTime, maxSpeed);
}

} // namespace df
