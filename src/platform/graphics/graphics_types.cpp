// The drawable scene's schemas: the fields files set.
#include "platform/graphics/graphics_types.h"

#include "platform/engine/schema.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/model_library.h"
#include "platform/graphics/model_renderer.h"
#include "platform/graphics/procedural_textures.h"
#include "platform/graphics/render_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace df {

// Declares which fields of the drawable components data may set, and registers those components
// together with the material record and the texture and model asset kinds. Enum fields list the
// accepted names beside their values, so a new enumerator can't be set by name until it is added
// here. The helpers in the middle check files in the models folder: model files are loaded for
// their errors, and other files must be named by a .gltf beside them.
void MeshRenderer::describe(TypeBuilder<MeshRenderer>& type) {
    type.enumField("mesh", &MeshRenderer::mesh,
                   {{"Cube", PrimitiveMesh::Cube},
                    {"Sphere", PrimitiveMesh::Sphere},
                    {"Capsule", PrimitiveMesh::Capsule},
                    {"Cylinder", PrimitiveMesh::Cylinder},
                    {"Plane", PrimitiveMesh::Plane},
                    {"Quad", PrimitiveMesh::Quad},
                    {"Canopy", PrimitiveMesh::Canopy}})
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows);
}

void ModelRenderer::describe(TypeBuilder<ModelRenderer>& type) {
    // The last argument is the asset kind, and must match the string given to addKind in
    // registerGraphicsTypes.
    type.asset("model", &ModelRenderer::model, "model")
        .field("castShadows", &ModelRenderer::castShadows)
        .field("color", &ModelRenderer::color);
}

void ModelPart::describe(TypeBuilder<ModelPart>& type) {
    type.field("model", &ModelPart::model).field("node", &ModelPart::node);
}

namespace {

// Whether some .gltf in `folder` names `file` as one of its buffers or images.
bool namedByAGltf(const std::filesystem::path& folder, const std::string& file) {
    // With the error code, a folder that can't be opened yields an empty loop instead of an
    // exception, and the answer is then false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".gltf") continue;
        std::ifstream in(entry.path());
        // The false argument turns off parse exceptions: malformed text gives a discarded value,
        // which is not an object, so the next line skips that file.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object()) continue;
        // These are the two glTF lists whose entries can point to outside files through "uri".
        for (const char* list : {"buffers", "images"}) {
            const auto it = doc.find(list);
            if (it == doc.end() || !it->is_array()) continue;
            for (const nlohmann::json& item : *it) {
                // The order of the tests matters: indexing a const object by a missing key is
                // undefined, and get on a value that isn't a string throws. Entries with embedded
                // data may have no uri at all. The whole uri is compared with a bare file name, so
                // "tex/bark.png" does not match "bark.png".
                if (item.is_object() && item.contains("uri") && item["uri"].is_string() &&
                    item["uri"].get<std::string>() == file)
                    return true;
            }
        }
    }
    return false;
}

// Reports problems through check and returns nothing. The display name is what the messages show
// in place of the full path.
void checkModelFile(AssetCheck& check, const std::filesystem::path& relative) {
    const std::string display = check.displayName(relative);
    const std::filesystem::path extension = relative.extension();
    if (extension == ".glb" || extension == ".gltf") {
        // The model is loaded only to collect its errors; the loaded data is dropped at the end of
        // the statement.
        check.add(loadModel(check.assetDir() / relative, display).errors());
        return;
    }
    // Only the file's own folder is searched: for models/tree/bark.png, the .gltf files directly
    // in models/tree. Each such file has the folder's .gltf files parsed again, until one names
    // it.
    if (!namedByAGltf(check.assetDir() / relative.parent_path(), relative.filename().string()))
        check.add({display, "", "a model <name>.glb or <name>.gltf, or a file a .gltf beside it names",
                   jsonQuote(relative.filename().string())});
}

} // namespace

void Camera::describe(TypeBuilder<Camera>& type) {
    type.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .enumField("clearFlags", &Camera::clearFlags,
                   {{"Sky", CameraClearFlags::Sky}, {"SolidColor", CameraClearFlags::SolidColor}})
        .field("backgroundColor", &Camera::backgroundColor);
}

void Light::describe(TypeBuilder<Light>& type) {
    type.field("color", &Light::color).field("intensity", &Light::intensity).field("shadows", &Light::shadows);
}

void RenderSettings::describe(TypeBuilder<RenderSettings>& type) {
    type.field("ambientColor", &RenderSettings::ambientColor)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("skyTopColor", &RenderSettings::skyTopColor)
        .field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .field("groundColor", &RenderSettings::groundColor);
}

// Takes the first enabled settings in the order the world lists them, so with several enabled the
// others have no effect here. Callers must handle null.
RenderSettings* RenderSettings::find(World& world) {
    for (RenderSettings* settings : world.findObjectsOfType<RenderSettings>()) {
        if (settings->enabled()) return settings;
    }
    return nullptr;
}

void registerGraphicsTypes(TypeRegistry& registry) {
    // Textures are looked up by procedural name alone, so the asset folder is ignored and no file
    // is needed.
    registry.assets().addKind("texture", [](const std::filesystem::path&, std::string_view name) {
        return ProceduralTextures::exists(name);
    });
    // An empty path from modelPath means that no model has this name.
    registry.assets().addKind("model", [](const std::filesystem::path& assetDir, std::string_view name) {
        return !modelPath(assetDir, name).empty();
    });
    registry.assets().addFolder("models", checkModelFile);
    // Material is a record, not a component, and its schema is given inline here instead of in a
    // describe method.
    registry.record<Material>("Material", [](TypeBuilder<Material>& type) {
        type.field("color", &Material::color)
            .asset("texture", &Material::texture, "texture")
            .field("textureScale", &Material::textureScale)
            .field("emissive", &Material::emissive);
    });
    registry.component<MeshRenderer>("MeshRenderer");
    registry.component<ModelRenderer>("ModelRenderer");
    registry.component<ModelPart>("ModelPart");
    registry.component<Camera>("Camera");
    registry.component<Light>("Light");
    registry.component<RenderSettings>("RenderSettings");
}

} // namespace df
