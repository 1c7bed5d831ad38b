// The built-in meshes: every one within the unit size MeshRenderer promises, with unit normals, triangles
// facing out along them, and the closed ones without holes; and the canopy's shape: an arched wing with a
// round nose, a thin tail and creased cells.
#include "platform/render/mesh_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace df {
namespace {

struct PrimitiveCase {
    const char* name;
    PrimitiveMesh mesh;
    glm::vec3 low, high; // the unit size's box
    bool closed;
};
void PrintTo(const PrimitiveCase& c, std::ostream* out) { *out << c.name; }

class PrimitiveMeshTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Vertices at the same place (seams, creases, shared rims) stand for one point: the index of the first.
std::vector<std::size_t> weld(const MeshData& mesh) {
    std::vector<std::size_t> same(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        same[i] = i;
        for (std::size_t j = 0; j < i; ++j) {
            if (glm::length(mesh.vertices[i].position - mesh.vertices[j].position) < 1e-5f) {
                same[i] = same[j];
                break;
            }
        }
    }
    return same;
}

TEST_P(PrimitiveMeshTest, FitsItsUnitSizeAndFacesOut) {
    const PrimitiveCase& c = GetParam();
    const MeshData mesh = buildPrimitiveMesh(c.mesh);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    glm::vec3 low(1e9f), high(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << "unit normals";
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(low[axis], c.low[axis] - 1e-4f) << "axis " << axis;
        EXPECT_LE(high[axis], c.high[axis] + 1e-4f) << "axis " << axis;
    }
    int against = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const MeshVertex& a = mesh.vertices.at(mesh.indices[t]);
        const MeshVertex& b = mesh.vertices.at(mesh.indices[t + 1]);
        const MeshVertex& d = mesh.vertices.at(mesh.indices[t + 2]);
        const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++against;
    }
    EXPECT_EQ(against, 0) << "triangles wound against their normals would be culled from outside";

    if (!c.closed) return;
    // Closed and consistently wound: every edge, between welded points, is run once each way.
    const std::vector<std::size_t> same = weld(mesh);
    std::map<std::pair<std::size_t, std::size_t>, int> runs;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const std::size_t from = same[mesh.indices[t + e]], to = same[mesh.indices[t + (e + 1) % 3]];
            ++runs[{from, to}];
        }
    }
    int open = 0;
    for (const auto& [edge, count] : runs) {
        const auto back = runs.find({edge.second, edge.first});
        if (count != 1 || back == runs.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0) << "edges without exactly one partner running the other way";
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveMeshTest,
    ::testing::Values(PrimitiveCase{"Cube", PrimitiveMesh::Cube, glm::vec3(-0.5f), glm::vec3(0.5f), true},
                      PrimitiveCase{"Sphere", PrimitiveMesh::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f), true},
                      PrimitiveCase{"Capsule", PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{"Cylinder", PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{"Plane", PrimitiveMesh::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
                      PrimitiveCase{"Quad", PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
                      PrimitiveCase{"Canopy", PrimitiveMesh::Canopy, glm::vec3(-0.5f), glm::vec3(0.5f), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The top skin's vertices: the ones facing up, away from the flares and the tip ribs.
std::vector<MeshVertex> topSkin(const MeshData& mesh) {
    std::vector<MeshVertex> top;
    for (const MeshVertex& v : mesh.vertices)
        if (v.normal.y > 0.3f) top.push_back(v);
    return top;
}

TEST(CanopyMeshTest, AnArchedWingWithARoundNoseAThinTailAndCreasedCells) {
    const MeshData mesh = buildPrimitiveMesh(PrimitiveMesh::Canopy);
    glm::vec3 low(1e9f), high(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    EXPECT_NEAR(low.x, -0.5f, 1e-4f) << "a span of 1";
    EXPECT_NEAR(high.x, 0.5f, 1e-4f);
    EXPECT_NEAR(high.z, 0.5f, 1e-4f) << "a chord of 1, the leading edge at +Z";
    EXPECT_NEAR(low.z, -0.5f, 1e-4f);
    EXPECT_NEAR(low.y + high.y, 0.0f, 1e-4f) << "centred in height";
    EXPECT_GT(high.y - low.y, 0.35f) << "an arch, not a plate";

    // Height and thickness of the wing in a slice across the chord at span position x.
    const auto slice = [&](float x, float z0, float z1) {
        float top = -1.0f, bottom = 1.0f;
        for (const MeshVertex& v : mesh.vertices) {
            if (std::abs(v.position.x - x) > 0.02f || v.position.z < z0 || v.position.z > z1) continue;
            top = std::max(top, v.position.y);
            bottom = std::min(bottom, v.position.y);
        }
        return std::pair{top, top - bottom};
    };
    const auto [centreTop, centreThickness] = slice(0.0f, -0.5f, 0.5f);
    const auto [tipTop, tipThickness] = slice(0.47f, -0.5f, 0.5f);
    EXPECT_NEAR(centreTop - tipTop, 0.25f, 0.06f) << "the tips hang about 0.25 below the centre";
    EXPECT_GT(tipThickness, 0.05f);
    EXPECT_GT(slice(0.0f, 0.25f, 0.4f).second, 0.12f) << "thick behind the nose";
    EXPECT_LT(slice(0.0f, -0.5f, -0.4f).second, 0.05f) << "thin at the trailing edge";
    EXPECT_GT(centreThickness, 0.12f);

    // Along the top skin at a third of the chord, the normals jump where two cells meet at a rib.
    const std::vector<MeshVertex> top = topSkin(mesh);
    std::vector<float> creases;
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (std::abs(top[i].position.z - 0.2f) > 0.05f) continue;
        for (std::size_t j = i + 1; j < top.size(); ++j) {
            if (glm::length(top[i].position - top[j].position) > 1e-5f) continue;
            if (glm::dot(top[i].normal, top[j].normal) < std::cos(glm::radians(8.0f)))
                creases.push_back(top[i].position.x);
        }
    }
    std::sort(creases.begin(), creases.end());
    creases.erase(std::unique(creases.begin(), creases.end(), [](float a, float b) { return b - a < 0.02f; }),
                  creases.end());
    EXPECT_GE(creases.size(), 6u) << "the ribs between at least seven cells show as creases";
}

} // namespace
} // namespace df
