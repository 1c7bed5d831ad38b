// What a visible object is drawn as: one of the built-in primitive meshes with a material.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

namespace df {

// Unit sizes, all centred on the object's origin: cube 1 m edge; sphere 1 m across; capsule and
// cylinder 1 m across and 2 m tall along Y; plane 1 m x 1 m in XZ facing +Y; quad 1 m x 1 m in XY
// facing -Z; canopy a ram-air parachute wing 1 m in span along X and 1 m in chord along Z, its leading
// edge at +Z, arched so that the tips hang 0.25 m below the centre (under 0.5 m tall in all), its cells
// bulging between the ribs.
enum class PrimitiveMesh : std::uint8_t { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Canopy };

struct Material {
    glm::vec4 color{1.0f};
    std::string texture;       // a procedural texture name; empty: plain colour
    float textureScale = 1.0f; // tiles per metre of the surface
    bool emissive = false;     // drawn unlit at full colour (muzzle flashes, lamps)
};

// Disabled: not drawn.
class MeshRenderer : public Behaviour {
    DF_TYPE(MeshRenderer)

public:
    static void describe(TypeBuilder<MeshRenderer>& type);

    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Material material;
    bool castShadows = true;

    // The renderer's copy of where the object is drawn: taken again whenever the transform's version
    // moves (so a moved object is drawn where it is in the same frame) or the mesh changes.
    struct DrawCache {
        const Transform* transform = nullptr; // the one it was taken from; a copy elsewhere is stale
        std::uint32_t version = 0;
        PrimitiveMesh mesh = PrimitiveMesh::Cube;
        glm::mat4 model{1.0f};    // translation, rotation and the lossy scale
        glm::vec3 scale{1.0f};    // the lossy scale
        glm::vec3 boundsMin{0.0f}; // the world box around the mesh
        glm::vec3 boundsMax{0.0f};
    };
    mutable DrawCache drawCache;
};

} // namespace df
