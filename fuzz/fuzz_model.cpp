// seeds: assets/models/*.glb
// The bytes as a binary model file (models/*.glb), read through the world's model library as a model
// renderer reads its file. A model that loads keeps what the library promises (every list of a primitive as
// long as its positions, indices inside them, joints inside their skin, materials and textures that exist,
// a node tree without loops), is built as objects under a model renderer and a clone of it, has every
// skinned vertex skinned at rest and with its bones turned, and is played a few frames.
#include "fuzz_support.h"

#include "app/type_registration.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/graphics/model_library.h"
#include "platform/graphics/model_renderer.h"

#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace df;

// The largest shipped model is about 300 KB.
constexpr std::size_t kMaxInput = 1024 * 1024;
constexpr const char* kName = "FuzzModel";
constexpr int kFrames = 4;
constexpr float kFrameTime = 1.0f / 30.0f;

const fs::path& assetDir() {
    static const fs::path dir = [] {
        const fs::path made = fuzz::scratchDir() / "assets";
        fs::create_directories(made / "models");
        return made;
    }();
    return dir;
}

// The input under the folder for as long as the guard lives.
struct InputFile {
    fs::path path;
    InputFile(const std::uint8_t* data, std::size_t size) : path(assetDir() / "models" / (std::string(kName) + ".glb")) {
        fuzz::writeFile(path, data, size);
    }
    ~InputFile() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
};

template <class List>
bool fits(const List& list, std::size_t count) {
    return list.empty() || list.size() == count;
}

void checkPromises(const ModelData& model) {
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const ModelNode& node = model.nodes[n];
        DF_FUZZ_CHECK(node.parent < static_cast<int>(model.nodes.size()), "a parent is a node");
        DF_FUZZ_CHECK(node.mesh < static_cast<int>(model.meshes.size()), "a node's mesh exists");
        DF_FUZZ_CHECK(node.skin < static_cast<int>(model.skins.size()), "a node's skin exists");
        for (const int child : node.children) {
            DF_FUZZ_CHECK(child >= 0 && child < static_cast<int>(model.nodes.size()), "a child is a node");
            DF_FUZZ_CHECK(model.nodes[static_cast<std::size_t>(child)].parent == static_cast<int>(n),
                          "a child names its parent");
        }
        // Walking up from any node reaches the top within as many steps as there are nodes.
        int at = static_cast<int>(n);
        for (std::size_t steps = 0; at >= 0; ++steps) {
            DF_FUZZ_CHECK(steps <= model.nodes.size(), "the node tree has no loop");
            at = model.nodes[static_cast<std::size_t>(at)].parent;
        }
    }
    for (const int root : model.roots)
        DF_FUZZ_CHECK(root >= 0 && root < static_cast<int>(model.nodes.size()), "a root is a node");
    for (const ModelSkin& skin : model.skins) {
        DF_FUZZ_CHECK(skin.joints.size() <= kMaxSkinJoints, "a skin within the joint limit");
        DF_FUZZ_CHECK(skin.inverseBind.size() == skin.joints.size(), "one inverse bind matrix a joint");
        for (const int joint : skin.joints)
            DF_FUZZ_CHECK(joint >= 0 && joint < static_cast<int>(model.nodes.size()), "a joint is a node");
    }
    for (const ModelMaterial& material : model.materials)
        DF_FUZZ_CHECK(material.baseColorTexture < static_cast<int>(model.textures.size()), "a texture exists");
    for (const ModelTexture& texture : model.textures)
        DF_FUZZ_CHECK(texture.pixels.size() == static_cast<std::size_t>(texture.size.x) * texture.size.y * 4,
                      "a texture holds its pixels");
    for (const ModelMesh& mesh : model.meshes) {
        for (const ModelPrimitive& p : mesh.primitives) {
            const std::size_t count = p.positions.size();
            DF_FUZZ_CHECK(count <= kMaxModelPrimitiveVertices, "a primitive within the vertex limit");
            DF_FUZZ_CHECK(fits(p.normals, count) && fits(p.uvs, count) && fits(p.colors, count) &&
                              fits(p.joints, count) && fits(p.weights, count),
                          "every list of a primitive as long as its positions");
            DF_FUZZ_CHECK(p.joints.size() == p.weights.size(), "joints and weights together");
            DF_FUZZ_CHECK(p.indices.size() % 3 == 0, "whole triangles");
            for (const std::uint32_t i : p.indices) DF_FUZZ_CHECK(i < count, "indices inside the vertices");
            DF_FUZZ_CHECK(p.material < static_cast<int>(model.materials.size()), "a primitive's material exists");
        }
    }
}

// Every skinned vertex of the model renderer's meshes through the reference skinning.
void skinAll(const ModelRenderer& renderer, const ModelData& model) {
    std::vector<glm::mat4> joints;
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const ModelNode& node = model.nodes[n];
        if (node.mesh < 0 || !renderer.jointMatrices(static_cast<int>(n), joints)) continue;
        for (const ModelPrimitive& p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            for (std::size_t v = 0; v < p.joints.size(); ++v) {
                for (int k = 0; k < 4; ++k)
                    DF_FUZZ_CHECK(p.joints[v][k] < joints.size() || p.weights[v][k] == 0.0f,
                                  "a weighted joint is one of its skin's");
                skinPosition(joints, p.joints[v], p.weights[v], p.positions[v]);
                if (!p.normals.empty()) skinNormal(joints, p.joints[v], p.weights[v], p.normals[v]);
            }
        }
    }
}

void playModel(const std::uint8_t* data, std::size_t size) {
    InputFile file(data, size);
    World world;
    ModelLibrary& library = world.addSystem<ModelLibrary>(assetDir());
    const std::shared_ptr<const ModelData> model = library.model(kName);
    if (!model) return;
    checkPromises(*model);

    GameObject& holder = world.createObject("Holder");
    ModelRenderer& renderer = holder.addComponent<ModelRenderer>();
    renderer.model = kName;
    world.step(kFrameTime);
    skinAll(renderer, *model);
    // The bones turned, as an animator turns them, and a clone that draws from its own.
    for (std::size_t n = 0; n < model->nodes.size(); ++n)
        if (GameObject* node = renderer.nodeObject(static_cast<int>(n)))
            node->transform().setLocalRotation(glm::angleAxis(0.4f * static_cast<float>(n % 5), glm::vec3(0, 0, 1)));
    skinAll(renderer, *model);
    GameObject& clone = instantiate(world, holder);
    for (int frame = 0; frame < kFrames; ++frame) world.step(kFrameTime);
    if (const ModelRenderer* copy = clone.getComponent<ModelRenderer>()) skinAll(*copy, *model);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    app::registerAllTypes(TypeRegistry::global());
    assetDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    playModel(data, size);
    fuzz::forgetLog();
    return 0;
}
