// Debug shapes built from lines.
#include "platform/engine/debug_draw.h"

#include <algorithm>
#include <cmath>

namespace df {

void DebugDraw::box(const glm::vec3& centre, const glm::vec3& halfExtents, const glm::quat& rotation,
                    const glm::vec4& colour) {
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        corners[i] = centre + rotation * (sign * halfExtents);
    }
    // Each edge joins two corners that differ in one bit.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (!(i & bit)) line(corners[i], corners[i | bit], colour);
        }
    }
}

void DebugDraw::sphere(const glm::vec3& centre, float radius, const glm::vec4& colour) {
    constexpr int kSegments = 16;
    constexpr float kStep = 6.28318530718f / kSegments;
    for (int i = 0; i < kSegments; ++i) {
        const float a = kStep * static_cast<float>(i);
        const float b = kStep * static_cast<float>(i + 1);
        const glm::vec2 p(std::cos(a) * radius, std::sin(a) * radius);
        const glm::vec2 q(std::cos(b) * radius, std::sin(b) * radius);
        line(centre + glm::vec3(p.x, p.y, 0), centre + glm::vec3(q.x, q.y, 0), colour);
        line(centre + glm::vec3(p.x, 0, p.y), centre + glm::vec3(q.x, 0, q.y), colour);
        line(centre + glm::vec3(0, p.x, p.y), centre + glm::vec3(0, q.x, q.y), colour);
    }
}

void DebugDraw::cross(const glm::vec3& at, float size, const glm::vec4& colour) {
    const float h = size * 0.5f;
    line(at - glm::vec3(h, 0, 0), at + glm::vec3(h, 0, 0), colour);
    line(at - glm::vec3(0, h, 0), at + glm::vec3(0, h, 0), colour);
    line(at - glm::vec3(0, 0, h), at + glm::vec3(0, 0, h), colour);
}

void DebugDraw::arrow(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) {
    line(from, to, colour);
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-6f) return;
    const glm::vec3 dir = d / length;
    const glm::vec3 side = std::abs(dir.y) < 0.9f ? glm::normalize(glm::cross(dir, glm::vec3(0, 1, 0)))
                                                 : glm::vec3(1, 0, 0);
    const float head = std::min(0.25f, length * 0.3f);
    line(to, to - dir * head + side * head * 0.5f, colour);
    line(to, to - dir * head - side * head * 0.5f, colour);
}

} // namespace df
