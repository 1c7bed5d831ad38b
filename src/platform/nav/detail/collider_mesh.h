// Turns static colliders into world-space triangles for the navigation bake: boxes, spheres and capsules,
// each triangle wound so that its normal (Recast's (b - a) x (c - a)) points out of the shape.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace df {

class Collider;

namespace detail {

struct TriangleSoup {
    std::vector<float> vertices; // x, y, z per vertex, world metres
    std::vector<int> triangles;  // three vertex indices per triangle
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    glm::vec3 vertex(int i) const { return {vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}; }
};

// Appends the collider's shape at its object's current world pose. Controllers and unknown kinds add nothing.
void appendColliderTriangles(Collider& collider, TriangleSoup& soup);

} // namespace detail
} // namespace df
