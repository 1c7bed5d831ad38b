// Generating the built-in meshes. Triangles are ordered so that the cross product of their first two
// edges points out of the surface; the renderer culls with that winding.
#include "platform/render/mesh_primitives.h"

#include <cmath>

namespace df {
namespace {

constexpr float kPi = 3.14159265358979f;

class Builder {
public:
    std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
        m_mesh.vertices.push_back({position, glm::normalize(normal), uv});
        return static_cast<std::uint32_t>(m_mesh.vertices.size() - 1);
    }
    // Orders the triangle to face along its vertices' normals; degenerate ones (sphere poles) are dropped.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const MeshVertex& va = m_mesh.vertices[a];
        const MeshVertex& vb = m_mesh.vertices[b];
        const MeshVertex& vc = m_mesh.vertices[c];
        const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        if (glm::dot(face, face) < 1e-14f) return;
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    MeshData take() { return std::move(m_mesh); }

private:
    MeshData m_mesh;
};

void box(Builder& b) {
    // Each face: its normal and two axes along it.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        const glm::vec3 centre = n * 0.5f;
        const std::uint32_t i0 = b.vertex(centre - u * 0.5f - v * 0.5f, n, {0, 0});
        const std::uint32_t i1 = b.vertex(centre + u * 0.5f - v * 0.5f, n, {1, 0});
        const std::uint32_t i2 = b.vertex(centre + u * 0.5f + v * 0.5f, n, {1, 1});
        const std::uint32_t i3 = b.vertex(centre - u * 0.5f + v * 0.5f, n, {0, 1});
        b.quad(i0, i1, i2, i3);
    }
}

// A ring band of a surface of revolution about Y: `profile(t)` gives (radius, y, normal radial part,
// normal y part) for t in 0..1 from bottom to top.
template <class Profile>
void revolve(Builder& b, int segments, int rings, float v0, float v1, Profile profile) {
    const std::uint32_t first = static_cast<std::uint32_t>(-1);
    std::uint32_t start = first;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec4 p = profile(t);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 radial(std::cos(a), 0.0f, std::sin(a));
            const std::uint32_t i = b.vertex(radial * p.x + glm::vec3(0, p.y, 0), radial * p.z + glm::vec3(0, p.w, 0),
                                             {static_cast<float>(s) / static_cast<float>(segments), v0 + (v1 - v0) * t});
            if (start == first) start = i;
        }
    }
    const auto at = [&](int r, int s) { return start + static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) b.quad(at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
}

void disc(Builder& b, int segments, float y, float normalY) {
    const std::uint32_t centre = b.vertex({0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f});
    std::uint32_t previous = 0;
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 p(std::cos(a) * 0.5f, y, std::sin(a) * 0.5f);
        const std::uint32_t i = b.vertex(p, {0, normalY, 0}, {p.x + 0.5f, p.z + 0.5f});
        if (s > 0) b.triangle(centre, previous, i);
        previous = i;
    }
}

constexpr int kSegments = 24;

} // namespace

MeshData buildPrimitiveMesh(PrimitiveMesh mesh) {
    Builder b;
    switch (mesh) {
    case PrimitiveMesh::Cube:
        box(b);
        break;
    case PrimitiveMesh::Sphere:
        revolve(b, kSegments, 16, 0.0f, 1.0f, [](float t) {
            const float phi = kPi * (t - 0.5f);
            return glm::vec4(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
        });
        break;
    case PrimitiveMesh::Cylinder:
        revolve(b, kSegments, 1, 0.0f, 1.0f, [](float t) { return glm::vec4(0.5f, -1.0f + 2.0f * t, 1.0f, 0.0f); });
        disc(b, kSegments, 1.0f, 1.0f);
        disc(b, kSegments, -1.0f, -1.0f);
        break;
    case PrimitiveMesh::Capsule:
        // Hemispheres of 0.5 m on a 1 m side: 2 m tall in all.
        revolve(b, kSegments, 8, 0.0f, 0.25f, [](float t) {
            const float phi = kPi * 0.5f * (t - 1.0f);
            return glm::vec4(0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
        });
        revolve(b, kSegments, 1, 0.25f, 0.75f, [](float t) { return glm::vec4(0.5f, -0.5f + t, 1.0f, 0.0f); });
        revolve(b, kSegments, 8, 0.75f, 1.0f, [](float t) {
            const float phi = kPi * 0.5f * t;
            return glm::vec4(0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
        });
        break;
    case PrimitiveMesh::Plane: {
        const std::uint32_t i0 = b.vertex({-0.5f, 0, -0.5f}, {0, 1, 0}, {0, 0});
        const std::uint32_t i1 = b.vertex({0.5f, 0, -0.5f}, {0, 1, 0}, {1, 0});
        const std::uint32_t i2 = b.vertex({0.5f, 0, 0.5f}, {0, 1, 0}, {1, 1});
        const std::uint32_t i3 = b.vertex({-0.5f, 0, 0.5f}, {0, 1, 0}, {0, 1});
        b.quad(i0, i1, i2, i3);
        break;
    }
    case PrimitiveMesh::Quad: {
        const std::uint32_t i0 = b.vertex({-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0});
        const std::uint32_t i1 = b.vertex({0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0});
        const std::uint32_t i2 = b.vertex({0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1});
        const std::uint32_t i3 = b.vertex({-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1});
        b.quad(i0, i1, i2, i3);
        break;
    }
    }
    return b.take();
}

} // namespace df
