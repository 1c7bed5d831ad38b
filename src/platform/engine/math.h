// Math helpers on GLM for the game's frame: +X right, +Y up, +Z forward (left-handed), metres, Euler angles
// in degrees applied Z, then X, then Y; look rotation, smoothing, move-towards and angle arithmetic.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace df {

// Positive rotation about an axis follows the left-hand rule in this frame: yaw +90 about Y turns forward to
// right, pitch +90 about X turns forward to down, roll +90 about Z turns up to left. GLM's quaternion formulas
// give exactly that when read in these coordinates, so every helper here composes with GLM's own operators.

inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
// Absolute tolerance for values near one: unit lengths, dot products, angles in radians.
inline constexpr float kEpsilon = 1e-5f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A default-constructed glm::quat is left uninitialised; start rotations from this instead.
inline constexpr glm::quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// --- Scalars ---

float clamp01(float value);
// a + (b - a) * t with t clamped to [0, 1].
float lerp(float a, float b, float t);
float lerpUnclamped(float a, float b, float t);
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float inverseLerp(float a, float b, float value);
// Steps current towards target by at most maxDelta and never past it; a negative maxDelta moves away.
float moveTowards(float current, float target, float maxDelta);
// t wrapped into [0, length); 0 when length <= 0.
float repeat(float t, float length);
// t bounced back and forth between 0 and length.
float pingPong(float t, float length);
// True when a and b differ by no more than rounding noise: a millionth of their size, or kEpsilon near zero.
bool approximately(float a, float b);

// --- Angles in degrees ---

// Shortest signed turn from current to target, in [-180, 180].
float deltaAngle(float current, float target);
// Interpolates along the shortest turn, t clamped to [0, 1]; the result is not wrapped.
float lerpAngle(float a, float b, float t);
// moveTowards along the shortest turn; returns target itself once within maxDelta degrees.
float moveTowardsAngle(float current, float target, float maxDelta);

// --- Vectors ---

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t);
glm::vec3 lerpUnclamped(glm::vec3 a, glm::vec3 b, float t);
// Steps current straight towards target by at most maxDelta metres and never past it.
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta);
// Unsigned angle between two directions in degrees, [0, 180]; 0 when either is zero.
float angleBetween(glm::vec3 from, glm::vec3 to);
// Angle from `from` to `to` in degrees, [-180, 180], positive when it turns the way a positive rotation about
// axis does (angleBetween on the two vectors, signed by which side of the axis the turn lies).
float signedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);
// v without its component along normal (normal need not be unit length; a zero normal leaves v as it is).
glm::vec3 projectOnPlane(glm::vec3 v, glm::vec3 normal);
// v shortened to at most maxLength, direction kept.
glm::vec3 clampMagnitude(glm::vec3 v, float maxLength);

// --- Rotations ---

glm::vec3 rotate(glm::quat rotation, glm::vec3 v);
// Rotation by degrees about axis (normalised here; a zero axis gives the identity).
glm::quat angleAxis(float degrees, glm::vec3 axis);
// Euler angles in degrees (x pitch, y yaw, z roll), applied Z first, then X, then Y.
glm::quat fromEuler(glm::vec3 degrees);
// Euler angles in degrees, each in [0, 360). Looking straight up or down (pitch 90 or 270) the roll is folded
// into the yaw and reported as 0.
glm::vec3 toEuler(glm::quat rotation);
// Rotation whose forward is `forward` and whose up is as near `up` as possible. A zero forward gives the
// identity; a forward along `up` gives the shortest turn from kForward to it.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = kUp);
// Shortest rotation turning direction `from` onto direction `to`; a half turn about the axis nearest kUp when
// they are opposite; the identity when either is zero.
glm::quat fromToRotation(glm::vec3 from, glm::vec3 to);
// Angle in degrees of the turn between two rotations, [0, 180].
float angle(glm::quat a, glm::quat b);
// Turns from towards to by at most maxDegrees and never past it; a negative maxDegrees turns away.
glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
glm::quat slerp(glm::quat a, glm::quat b, float t);
// Normalised linear interpolation along the shorter arc, t used as given (clamp it for an ease).
glm::quat nlerp(glm::quat a, glm::quat b, float t);
glm::quat slerpUnclamped(glm::quat a, glm::quat b, float t);

// --- Critically damped smoothing ---
// current follows target like a critically damped spring that takes about smoothTime seconds to get there,
// never overshooting it. velocity (units per second) carries between calls and belongs to the caller; maxSpeed
// caps how fast it may move. deltaTime 0 changes nothing; smoothTime is taken as at least 0.0001 s.

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float deltaTime,
                     float maxSpeed = kInfinity);
// smoothDamp in degrees along the shortest turn; velocity in degrees per second.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = kInfinity);

} // namespace df
