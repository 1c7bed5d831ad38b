// Collider shapes as triangles for the navigation bake.
#include "platform/nav/detail/collider_mesh.h"

#include "platform/engine/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace df::detail {
namespace {

// Rings from pole to pole and points around each ring of round shapes: fine enough for a walkable top and
// a footprint within a few centimetres of the true circle at the sizes levels use.
constexpr int kRings = 8;
constexpr int kSegments = 16;

int addVertex(TriangleSoup& soup, const glm::vec3& v) {
    soup.vertices.insert(soup.vertices.end(), {v.x, v.y, v.z});
    return static_cast<int>(soup.vertices.size() / 3) - 1;
}

// Adds a triangle facing away from `inside` (a point of the shape behind it); drops degenerate ones.
void addTriangle(TriangleSoup& soup, int a, int b, int c, const glm::vec3& inside) {
    const glm::vec3 va = soup.vertex(a), vb = soup.vertex(b), vc = soup.vertex(c);
    const glm::vec3 normal = glm::cross(vb - va, vc - va);
    if (glm::dot(normal, normal) < 1e-12f) return;
    if (glm::dot(normal, (va + vb + vc) / 3.0f - inside) < 0.0f) std::swap(b, c);
    soup.triangles.insert(soup.triangles.end(), {a, b, c});
}

void appendBox(const BoxCollider& box, const glm::mat4& toWorld, TriangleSoup& soup) {
    const int base = static_cast<int>(soup.vertices.size() / 3);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        addVertex(soup, glm::vec3(toWorld * glm::vec4(box.center + 0.5f * box.size * sign, 1.0f)));
    }
    const glm::vec3 centre = glm::vec3(toWorld * glm::vec4(box.center, 1.0f));
    // Each face as two triangles of corner indices (bit 0 = +X, bit 1 = +Y, bit 2 = +Z).
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        addTriangle(soup, base + f[0], base + f[1], base + f[2], centre);
        addTriangle(soup, base + f[0], base + f[2], base + f[3], centre);
    }
}

// A capsule of world radius `radius` whose hemisphere centres sit `half` either side of `centre` along
// `axis`; a sphere when `half` is zero.
void appendRound(const glm::vec3& centre, const glm::vec3& axis, float radius, float half, TriangleSoup& soup) {
    const glm::vec3 side = std::abs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, glm::vec3(0, 1, 0)))
                                                   : glm::normalize(glm::cross(axis, glm::vec3(1, 0, 0)));
    const glm::vec3 other = glm::cross(axis, side);
    std::vector<float> ringHeight, ringRadius, ringOffset;
    for (int k = 0; k <= kRings; ++k) {
        const float phi = glm::pi<float>() * static_cast<float>(k) / kRings;
        const float offset = k <= kRings / 2 ? half : -half;
        ringHeight.push_back(std::cos(phi) * radius + offset);
        ringRadius.push_back(std::sin(phi) * radius);
        ringOffset.push_back(offset);
        if (k == kRings / 2 && half > 0.0f) { // the equator twice: the cylinder between the two caps
            ringHeight.push_back(-half);
            ringRadius.push_back(radius);
            ringOffset.push_back(-half);
        }
    }
    const int base = static_cast<int>(soup.vertices.size() / 3);
    const int rings = static_cast<int>(ringHeight.size());
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const float theta = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            addVertex(soup, centre + axis * ringHeight[r] +
                                ringRadius[r] * (std::cos(theta) * side + std::sin(theta) * other));
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        const glm::vec3 inside = centre + axis * (0.5f * (ringOffset[r] + ringOffset[r + 1]));
        for (int s = 0; s < kSegments; ++s) {
            const int a = base + r * kSegments + s, b = base + r * kSegments + (s + 1) % kSegments;
            const int c = a + kSegments, d = b + kSegments;
            addTriangle(soup, a, b, d, inside);
            addTriangle(soup, a, d, c, inside);
        }
    }
}

float maxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

} // namespace

void appendColliderTriangles(Collider& collider, TriangleSoup& soup) {
    const Transform& t = collider.gameObject().transform();
    const glm::mat4& toWorld = t.localToWorldMatrix();
    const glm::vec3 scale = t.lossyScale();
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        appendBox(*box, toWorld, soup);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        const float radius = sphere->radius * std::max(maxAbs(scale.x, scale.y), std::abs(scale.z));
        appendRound(glm::vec3(toWorld * glm::vec4(sphere->center, 1.0f)), glm::vec3(0, 1, 0), radius, 0.0f, soup);
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider)) {
        const int axisIndex = std::clamp(capsule->direction, 0, 2);
        glm::vec3 localAxis(0.0f);
        localAxis[axisIndex] = 1.0f;
        const float along = std::abs(scale[axisIndex]);
        const float across = maxAbs(scale[(axisIndex + 1) % 3], scale[(axisIndex + 2) % 3]);
        const float radius = capsule->radius * across;
        const float half = std::max(0.0f, 0.5f * capsule->height * along - radius);
        const glm::vec3 axis = glm::normalize(t.rotation() * localAxis);
        appendRound(glm::vec3(toWorld * glm::vec4(capsule->center, 1.0f)), axis, radius, half, soup);
    }
}

} // namespace df::detail
