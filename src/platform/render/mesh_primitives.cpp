// Generating the built-in meshes. Triangles are ordered so that the cross product of their first two
// edges points out of the surface; the renderer culls with that winding.
#include "platform/render/mesh_primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    std::size_t vertexCount() const { return m_mesh.vertices.size(); }
    // Moves the vertices from `first` on so that their bounds are centred on Y.
    void centreHeight(std::size_t first) {
        float low = 1e30f, high = -1e30f;
        for (std::size_t i = first; i < m_mesh.vertices.size(); ++i) {
            low = std::min(low, m_mesh.vertices[i].position.y);
            high = std::max(high, m_mesh.vertices[i].position.y);
        }
        for (std::size_t i = first; i < m_mesh.vertices.size(); ++i)
            m_mesh.vertices[i].position.y -= 0.5f * (low + high);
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

// The ram-air canopy: a wing of inflated cells side by side, arched in span so that the tips hang lower.
namespace canopy {

constexpr int kCells = 9;
constexpr int kSpanSteps = 6;       // per cell
constexpr int kChordSteps = 20;     // per skin, packed towards the rounded leading edge
constexpr float kThickness = 0.17f; // of the chord, at the thickest
constexpr float kCamber = 0.05f;    // of the chord: the mean line's height at its peak
constexpr float kCamberAt = 0.3f;   // of the chord back from the leading edge
constexpr float kTipDrop = 0.25f;   // how far the tips hang below the centre, on a half-span of 0.5
// How far each cell's skins bulge out between the ribs, as a share of the section's half thickness there.
constexpr float kTopPillow = 0.25f;
constexpr float kBottomPillow = 0.3f;
// The flares under every rib, where the lines would hold the canopy: triangles this deep below the bottom
// skin, along the middle of the chord, and this thin.
constexpr float kFlareDepth = 0.1f;
constexpr float kFlareFrom = 0.1f, kFlareTip = 0.35f, kFlareTo = 0.7f; // of the chord
constexpr float kFlareHalfWidth = 0.003f;

enum class Skin { Top, Bottom };

// The section's half thickness and mean line at `c` (0 at the leading edge, 1 at the trailing edge).
float halfThickness(float c) {
    return 5.0f * kThickness *
           (0.2969f * std::sqrt(c) - 0.1260f * c - 0.3516f * c * c + 0.2843f * c * c * c - 0.1036f * c * c * c * c);
}
float meanLine(float c) {
    const float p = kCamberAt;
    if (c < p) return kCamber / (p * p) * (2.0f * p * c - c * c);
    return kCamber / ((1.0f - p) * (1.0f - p)) * (1.0f - 2.0f * p + 2.0f * p * c - c * c);
}

// The arch: a circle through the centre and both tips, so that a half-span of 0.5 drops by kTipDrop.
const float kArchAngle = 2.0f * std::atan(2.0f * kTipDrop); // at each tip, from the top of the circle
const float kArchRadius = 0.5f / std::sin(2.0f * std::atan(2.0f * kTipDrop));

// Away from the arch's centre, at `s` from −1 (left tip) to 1.
glm::vec3 archUp(float s) {
    const float a = s * kArchAngle;
    return {std::sin(a), std::cos(a), 0.0f};
}

// A point of a skin before the canopy is fitted in the unit box. `s` runs from −1 (left tip) to 1, `u` from
// 0 (the leading edge) to 1 along the chord; `cell` is the cell the point belongs to, for the pillow.
glm::vec3 rawPoint(Skin skin, int cell, float s, float u) {
    const float c = u * u; // c ~ u² keeps the nose round: the thickness grows like √c there
    const float cellStart = -1.0f + 2.0f * static_cast<float>(cell) / kCells;
    const float across = std::clamp((s - cellStart) * kCells * 0.5f, 0.0f, 1.0f);
    const float bulge = std::sin(kPi * across) * halfThickness(c);
    const float height = skin == Skin::Top ? meanLine(c) + halfThickness(c) + kTopPillow * bulge
                                           : meanLine(c) - halfThickness(c) - kBottomPillow * bulge;
    return glm::vec3(0.0f, -kArchRadius, 0.5f - c) + archUp(s) * (kArchRadius + height);
}

// A flare under the rib at `s`: its edge along the bottom skin (from the leading edge back), then its tip.
std::vector<glm::vec3> rawFlare(float s) {
    constexpr int kEdgeSteps = 4;
    const int cell = std::min(static_cast<int>((s + 1.0f) * 0.5f * kCells), kCells - 1); // the bulge is 0 at a rib
    std::vector<glm::vec3> points;
    for (int i = 0; i <= kEdgeSteps; ++i) {
        const float c = kFlareFrom + (kFlareTo - kFlareFrom) * static_cast<float>(i) / kEdgeSteps;
        points.push_back(rawPoint(Skin::Bottom, cell, s, std::sqrt(c)));
    }
    points.push_back(rawPoint(Skin::Bottom, cell, s, std::sqrt(kFlareTip)) - archUp(s) * kFlareDepth);
    return points;
}

void build(Builder& b) {
    const auto spanAt = [](int cell, int step) {
        return -1.0f + 2.0f * (static_cast<float>(cell) + static_cast<float>(step) / kSpanSteps) / kCells;
    };
    const auto chordAt = [](int step) { return static_cast<float>(step) / kChordSteps; };
    const auto ribAt = [](int rib) { return -1.0f + 2.0f * static_cast<float>(rib) / kCells; };
    // Fit: the span exactly 1 along X (the skins reach past the arch's tips); centred on Y once built.
    float reach = 0.0f;
    for (const Skin skin : {Skin::Top, Skin::Bottom}) {
        for (int cell = 0; cell < kCells; ++cell) {
            for (int i = 0; i <= kSpanSteps; ++i) {
                for (int j = 0; j <= kChordSteps; ++j) {
                    const glm::vec3 p = rawPoint(skin, cell, spanAt(cell, i), chordAt(j));
                    reach = std::max(reach, std::abs(p.x));
                }
            }
        }
    }
    for (int rib = 0; rib <= kCells; ++rib) {
        for (const glm::vec3& p : rawFlare(ribAt(rib))) reach = std::max(reach, std::abs(p.x));
    }
    const float widen = 0.5f / reach;
    const auto fitted = [&](glm::vec3 p) { return glm::vec3(p.x * widen, p.y, p.z); };
    const std::size_t start = b.vertexCount();
    const auto point = [&](Skin skin, int cell, float s, float u) { return fitted(rawPoint(skin, cell, s, u)); };

    // Each cell's skin is a patch of its own, so that the ribs between cells stay creases in the shading.
    // Normals come from the surface itself, with differences kept inside the cell.
    constexpr float kProbe = 1e-3f;
    for (const Skin skin : {Skin::Top, Skin::Bottom}) {
        for (int cell = 0; cell < kCells; ++cell) {
            const float s0 = spanAt(cell, 0), s1 = spanAt(cell, kSpanSteps);
            const std::uint32_t first = static_cast<std::uint32_t>(b.vertexCount());
            for (int i = 0; i <= kSpanSteps; ++i) {
                const float s = spanAt(cell, i);
                for (int j = 0; j <= kChordSteps; ++j) {
                    const float u = chordAt(j);
                    const float sa = std::max(s - kProbe, s0), sb = std::min(s + kProbe, s1);
                    const float ua = std::max(u - kProbe, 0.0f), ub = std::min(u + kProbe, 1.0f);
                    const glm::vec3 alongSpan = point(skin, cell, sb, u) - point(skin, cell, sa, u);
                    const glm::vec3 alongChord = point(skin, cell, s, ub) - point(skin, cell, s, ua);
                    const glm::vec3 n =
                        skin == Skin::Top ? glm::cross(alongSpan, alongChord) : glm::cross(alongChord, alongSpan);
                    b.vertex(point(skin, cell, s, u), n, {(s + 1.0f) * 0.5f, u * u});
                }
            }
            const auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(i * (kChordSteps + 1) + j); };
            for (int i = 0; i < kSpanSteps; ++i)
                for (int j = 0; j < kChordSteps; ++j) b.quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    // The flares: thin closed wedges whose two faces look along the span.
    for (int rib = 0; rib <= kCells; ++rib) {
        const float s = ribAt(rib);
        std::vector<glm::vec3> outline; // the edge along the skin, then the tip
        for (const glm::vec3& p : rawFlare(s)) outline.push_back(fitted(p));
        const glm::vec3 along =
            glm::normalize(glm::vec3(widen * std::cos(s * kArchAngle), -std::sin(s * kArchAngle), 0.0f));
        const glm::vec3 offset = along * kFlareHalfWidth;
        for (const float side : {-1.0f, 1.0f}) {
            const std::uint32_t tip = b.vertex(outline.back() + offset * side, along * side, {0.5f, kFlareTip});
            std::uint32_t previous = 0;
            for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
                const std::uint32_t e = b.vertex(outline[i] + offset * side, along * side, {0.0f, 0.0f});
                if (i > 0) b.triangle(tip, previous, e);
                previous = e;
            }
        }
        glm::vec3 middle(0.0f);
        for (const glm::vec3& p : outline) middle += p / static_cast<float>(outline.size());
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const glm::vec3 p = outline[i], q = outline[(i + 1) % outline.size()];
            glm::vec3 n = glm::cross(q - p, along);
            if (glm::dot(n, p - middle) < 0.0f) n = -n;
            b.quad(b.vertex(p - offset, n, {0.0f, 0.0f}), b.vertex(q - offset, n, {0.0f, 0.0f}),
                   b.vertex(q + offset, n, {0.0f, 0.0f}), b.vertex(p + offset, n, {0.0f, 0.0f}));
        }
    }
    // The tip ribs close the ends: flat, facing out along the arch.
    for (const int side : {-1, 1}) {
        const int cell = side < 0 ? 0 : kCells - 1;
        const float s = static_cast<float>(side);
        const glm::vec3 chord = point(Skin::Top, cell, s, 1.0f) - point(Skin::Top, cell, s, 0.0f);
        const glm::vec3 height = point(Skin::Top, cell, s, 0.5f) - point(Skin::Bottom, cell, s, 0.5f);
        glm::vec3 n = glm::cross(chord, height);
        if (n.x * s < 0.0f) n = -n;
        std::uint32_t top = 0, bottom = 0;
        for (int j = 0; j <= kChordSteps; ++j) {
            const float u = chordAt(j);
            const std::uint32_t t = b.vertex(point(Skin::Top, cell, s, u), n, {0.5f, u * u});
            const std::uint32_t d = b.vertex(point(Skin::Bottom, cell, s, u), n, {0.0f, u * u});
            if (j > 0) b.quad(top, t, d, bottom);
            top = t;
            bottom = d;
        }
    }
    b.centreHeight(start);
}

} // namespace canopy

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
    case PrimitiveMesh::Canopy:
        canopy::build(b);
        break;
    }
    return b.take();
}

} // namespace df
