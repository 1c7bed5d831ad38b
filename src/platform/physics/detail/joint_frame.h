// Joint frames from axes: Bullet's joints read their axes off the columns of a frame's rotation.
#pragma once

#include "platform/physics/detail/bullet_math.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace df::detail {

// How much of a limit's bounce is kept: below 1 a limb resting against its limit settles instead of rattling.
inline constexpr float kLimitRelaxation = 0.5f;

// The unit direction nearest `hint` that is square to unit `axis`.
inline glm::vec3 perpendicular(const glm::vec3& axis, const glm::vec3& hint) {
    glm::vec3 p = hint - axis * glm::dot(axis, hint);
    if (glm::length(p) < 1e-4f) {
        const glm::vec3 other = std::abs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        p = other - axis * glm::dot(axis, other);
    }
    return glm::normalize(p);
}

// Frame whose x column is `x` and whose y column is as near `yHint` as possible.
inline glm::quat frameWithX(const glm::vec3& x, const glm::vec3& yHint) {
    const glm::vec3 a = unitOr(x, glm::vec3(1, 0, 0));
    const glm::vec3 s = perpendicular(a, yHint);
    return glm::normalize(glm::quat_cast(glm::mat3(a, s, glm::cross(a, s))));
}

// Frame whose z column is `z`; the other two columns are any square pair.
inline glm::quat frameWithZ(const glm::vec3& z) {
    const glm::vec3 a = unitOr(z, glm::vec3(0, 0, 1));
    const glm::vec3 s = perpendicular(a, glm::vec3(1, 0, 0));
    return glm::normalize(glm::quat_cast(glm::mat3(s, glm::cross(a, s), a)));
}

} // namespace df::detail
