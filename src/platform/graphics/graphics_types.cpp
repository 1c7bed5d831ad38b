// The drawable scene's schemas: the fields files set.
#include "platform/graphics/graphics_types.h"

#include "platform/engine/schema.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/procedural_textures.h"
#include "platform/graphics/render_settings.h"

namespace df {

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

RenderSettings* RenderSettings::find(World& world) {
    for (RenderSettings* settings : world.findObjectsOfType<RenderSettings>()) {
        if (settings->enabled()) return settings;
    }
    return nullptr;
}

void registerGraphicsTypes(TypeRegistry& registry) {
    registry.assets().addKind("texture", [](const std::filesystem::path&, std::string_view name) {
        return ProceduralTextures::exists(name);
    });
    registry.record<Material>("Material", [](TypeBuilder<Material>& type) {
        type.field("color", &Material::color)
            .asset("texture", &Material::texture, "texture")
            .field("textureScale", &Material::textureScale)
            .field("emissive", &Material::emissive);
    });
    registry.component<MeshRenderer>("MeshRenderer");
    registry.component<Camera>("Camera");
    registry.component<Light>("Light");
    registry.component<RenderSettings>("RenderSettings");
}

} // namespace df
