// Models: glTF 2.0 files under assets/models/ (.glb, or .gltf with its buffers and images beside it), read
// into the game's frame and kept by name. Present headless too: the node tree, skins and bounds are what
// model renderers build objects from and what tests and skinning read; only the window draws them.
//
// Files are written in glTF's own frame (metres, +Y up, the model's front along +Z, right-handed) and read
// mirrored along X into the game's left-handed frame, so a model faces +Z with its left side at -X here.
#pragma once

#include "platform/engine/load_error.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace df {

// What a model file may hold at most; a file past any of these is refused before it is drawn.
constexpr std::uintmax_t kMaxModelFileBytes = 32u << 20;
constexpr std::size_t kMaxModelPrimitiveVertices = 65536;
constexpr std::size_t kMaxSkinJoints = 128;
constexpr int kMaxModelTextureSide = 4096;

struct ModelNode {
    std::string name;
    int parent = -1; // index into ModelData::nodes; -1 at the top
    std::vector<int> children;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1; // index into ModelData::meshes
    int skin = -1; // index into ModelData::skins, with a mesh
};

// One draw of a mesh: triangles over its own vertices. Every list but positions and indices is either
// empty or as long as positions.
struct ModelPrimitive {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals; // unit length; computed from the triangles when the file has none
    std::vector<glm::vec2> uvs;     // (0, 0) at the image's top left
    std::vector<glm::vec4> colors;  // COLOR_0, alpha 1 where the file gives RGB
    std::vector<glm::u16vec4> joints; // indices into the skin's joint list
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices; // triangles, the cross product of their first two edges outwards
    int material = -1;                  // index into ModelData::materials; -1: white, opaque
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
    // Around every vertex of its primitives, in its node's frame, unskinned.
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// RGBA8, rows from the top.
struct ModelTexture {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> pixels;
};

enum class ModelAlphaMode : std::uint8_t { Opaque, Mask, Blend };

struct ModelMaterial {
    std::string name;
    glm::vec4 baseColor{1.0f};
    int baseColorTexture = -1; // index into ModelData::textures
    glm::vec3 emissive{0.0f};
    bool doubleSided = false;
    ModelAlphaMode alphaMode = ModelAlphaMode::Opaque;
    float alphaCutoff = 0.5f;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;               // node indices
    std::vector<glm::mat4> inverseBind;    // one a joint
};

struct ModelData {
    std::string name;
    std::vector<ModelNode> nodes;
    std::vector<int> roots; // the nodes at the top of the tree, in the file's order
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTexture> textures;
    std::vector<ModelSkin> skins;
    // Every vertex in the model's frame with the nodes at rest (skinned ones as their skin places them).
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// The file of a model under the asset folder: "models/<name>.glb", else "models/<name>.gltf" when only
// that exists; empty when neither does.
std::filesystem::path modelPath(const std::filesystem::path& assetDir, std::string_view name);

// Reads a .glb or .gltf file and checks it whole. `display` names the file in errors; each error's
// location says where in the file ("/meshes/0/primitives/1/indices").
Result<ModelData> loadModel(const std::filesystem::path& path, const std::string& display);

// The node's transform relative to its parent, and relative to the top of the model.
glm::mat4 nodeLocalMatrix(const ModelNode& node);
std::vector<glm::mat4> restWorldMatrices(const ModelData& model);

// The reference skinning, the same sum as the model shader's: the vertex moved by its up to four joints'
// matrices, weighted. `jointMatrices[j]` is joint j's world matrix times its inverse bind matrix, taken
// relative to the mesh node (the inverse of its world matrix first). Weights that do not add up to one are
// scaled to; a vertex with no weight is left where it is.
glm::vec3 skinPosition(std::span<const glm::mat4> jointMatrices, glm::u16vec4 joints, glm::vec4 weights,
                       glm::vec3 position);
glm::vec3 skinNormal(std::span<const glm::mat4> jointMatrices, glm::u16vec4 joints, glm::vec4 weights,
                     glm::vec3 normal);

// Added to a world (world.addSystem<ModelLibrary>(assetDir)) so that model renderers find their files.
// A model is read once on first use and kept; one that fails to load is reported once, each error on its
// own line, and reads as missing from then on.
class ModelLibrary : public WorldSystem {
public:
    explicit ModelLibrary(std::filesystem::path assetDir) : m_assetDir(std::move(assetDir)) {}

    const std::filesystem::path& assetDir() const { return m_assetDir; }

    // Null (after logging why, the first time) when missing or broken.
    std::shared_ptr<const ModelData> model(std::string_view name);

private:
    std::filesystem::path m_assetDir;
    std::map<std::string, std::shared_ptr<const ModelData>, std::less<>> m_models;
};

} // namespace df
