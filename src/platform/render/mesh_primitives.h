// The built-in meshes as vertex and index lists (positions, normals, texture coordinates), in the
// unit sizes MeshRenderer promises.
#pragma once

#include "platform/graphics/mesh_renderer.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace df {

struct MeshVertex {
    glm::vec3 position; // metres, object space
    glm::vec3 normal;   // unit length, pointing out
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles, clockwise seen from outside (the frame is left-handed)
};

MeshData buildPrimitiveMesh(PrimitiveMesh mesh);

} // namespace df
