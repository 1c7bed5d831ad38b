// Drawing ModelRenderers: each model's primitives and textures uploaded once and kept while the model is
// loaded, skinned on the GPU from the joint objects' matrices each frame, lit, fogged and shadowed as the
// primitive meshes are, in the shadow pass and the main pass.
#pragma once

#include "platform/engine/world.h"
#include "platform/render/gl_objects.h"
#include "platform/render/render_view.h"
#include "platform/render/renderer.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <vector>

namespace df {

struct ModelData;
class ModelRenderer;

// What the main pass shares with the primitive meshes' lighting.
struct ModelDrawFrame {
    glm::mat4 viewProjection{1.0f};
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};
    glm::vec3 lightColor{0.0f};
    glm::vec3 ambient{0.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 fogColor{0.0f};
    glm::vec2 fog{0.0f};     // start and end, metres; no fog when end <= start
    ShadowUniforms shadow{}; // the cascades, as the meshes sample them
};

class ModelDraw {
public:
    // The joints one skinned draw can take: a skin may have no more.
    static constexpr int kMaxJoints = 128;

    // Needs the GL context current. A program that does not build is logged and models are not drawn.
    ModelDraw();
    ModelDraw(const ModelDraw&) = delete;
    ModelDraw& operator=(const ModelDraw&) = delete;
    ~ModelDraw();

    // The frame's draws: every enabled model renderer on an active object, its nodes' matrices and skins
    // as they are now, each with a world box that each pass culls by. Lets go of the buffers of models no
    // longer loaded.
    void collect(World& world, glm::vec3 cameraPosition);
    // Into the bound shadow map's framebuffer, depth test on: the shadow casters among the opaque draws.
    void drawShadows(const glm::mat4& lightViewProjection, RenderStats& stats);
    // Into the bound target after the opaque meshes, and after the transparent meshes, blended far to near.
    // Each leaves texture unit 0 active, its own program bound, and culling as it found it off or on.
    void drawOpaque(const ModelDrawFrame& frame, RenderStats& stats);
    void drawTransparent(const ModelDrawFrame& frame, RenderStats& stats);

    // Models whose buffers are kept: one for all the renderers of a model.
    std::size_t cachedModels() const { return m_models.size(); }

private:
    struct GpuPrimitive;
    struct GpuModel;
    struct Item;

    GpuModel* gpuModel(const std::shared_ptr<const ModelData>& data);
    void setFrame(const ModelDrawFrame& frame);
    // Items outside the view of `viewProjection` are left out.
    void draw(const std::vector<Item>& items, const glm::mat4& viewProjection, bool shadowPass, RenderStats& stats);

    GlProgram m_lit, m_shadow;
    GlBuffer m_joints;
    bool m_ready = false;
    std::map<const ModelData*, std::unique_ptr<GpuModel>> m_models;
    std::vector<Item> m_opaque, m_transparent;
    std::vector<glm::mat4> m_jointMatrices; // the frame's, each skinned item's run of them
};

} // namespace df
