// Model buffers, textures and the skinned draws.
#include "platform/render/model_draw.h"

#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/graphics/model_library.h"
#include "platform/graphics/model_renderer.h"
#include "platform/render/render_shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace df {

namespace {

// Draws models from GPU buffers that are built once per loaded model and cached by the model's
// address. Each frame, collect() must run first: it drops cached models that are gone, walks the
// renderers' nodes and fills an opaque and a transparent item list plus one shared array of joint
// matrices. The pass methods then bind a program, set its per-frame uniforms and hand one list to
// draw(), which culls, uploads joints and issues the GL calls. Items hold raw pointers into the
// cache and the model data, so both must stay alive until the frame's last pass.
struct GpuVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec4 color;
    glm::u16vec4 joints;
    glm::vec4 weights;
};

// The uniform buffer slot where the programs' "Joints" block and the joint buffer meet: the
// constructor points the block at it, draw() binds the buffer to it.
constexpr GLuint kJointBinding = 0;

} // namespace

// One draw call's geometry. The vertex array remembers both buffers and the attribute layout, so
// drawing needs just the vertex array and the index count.
struct ModelDraw::GpuPrimitive {
    GlVertexArray vao;
    GlBuffer vertices, indices;
    GLsizei indexCount = 0;
    bool skinned = false;
};

// The GPU copy of one model. Its meshes, primitives and textures keep the order of the ModelData
// lists, so an index from the model data works here unchanged. The owner is weak so that the cache
// does not keep a model loaded.
struct ModelDraw::GpuModel {
    std::weak_ptr<const ModelData> owner; // a new model at the same address is not this one
    std::vector<std::vector<GpuPrimitive>> meshes;
    std::vector<GlTexture> textures;
};

// One primitive of one node for this frame, with what both passes need copied or pointed to. It
// owns nothing. The joints are given as an index because m_jointMatrices can reallocate while
// collect() is still adding to it.
struct ModelDraw::Item {
    const ModelData* data;
    const GpuPrimitive* primitive;
    GLuint texture;
    const ModelMaterial* material; // null: white, opaque
    glm::vec4 tint;
    glm::mat4 model;
    int firstJoint; // into m_jointMatrices; -1 unskinned
    int jointCount;
    bool castShadows;
    float distance;
    glm::vec3 boundsMin, boundsMax; // world box, for culling per pass
};

// Both programs must link, since one failure leaves m_ready false; collect() then gathers nothing
// and the passes return at once.
ModelDraw::ModelDraw() {
    std::string error;
    m_lit = linkProgram(shaders::kModelVertex, shaders::kModelFragment, error);
    if (!m_lit) log::error("renderer: the model program does not build: " + error);
    m_shadow = linkProgram(shaders::kModelVertex, shaders::kShadowFragment, error);
    if (!m_shadow) log::error("renderer: the model shadow program does not build: " + error);
    m_ready = m_lit && m_shadow;
    if (!m_ready) return;
    for (const GlProgram* p : {&m_lit, &m_shadow}) {
        // A program that does not use the block reports an invalid index, which must not be passed
        // on to the binding call.
        const GLuint block = glGetUniformBlockIndex(p->get(), "Joints");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(p->get(), block, kJointBinding);
        // glUniform1i writes to the program in use, so each must be bound first. A sampler that a
        // program lacks has location -1, which GL ignores, so the same calls serve both programs.
        glUseProgram(p->get());
        glUniform1i(glGetUniformLocation(p->get(), "uTexture"), 0);
        glUniform1i(glGetUniformLocation(p->get(), "uShadowMap"), 1);
    }
    glUseProgram(0);
    m_joints = makeBuffer();
    glBindBuffer(GL_UNIFORM_BUFFER, m_joints.get());
    // Allocated once at full size, 128 matrices of 64 bytes or 8192 bytes, and partly overwritten
    // by draw(). GL guarantees uniform blocks of at least 16384 bytes, so a limit above 256 joints
    // could fail on some hardware.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(kMaxJoints * sizeof(glm::mat4)), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Defined here because destroying the cache and the item lists needs the full GpuModel and Item
// types, which the header just declares.
ModelDraw::~ModelDraw() = default;

// Returns the cached GPU copy, building it on first use. The result belongs to m_models and lasts
// until its entry is erased.
ModelDraw::GpuModel* ModelDraw::gpuModel(const std::shared_ptr<const ModelData>& data) {
    if (auto found = m_models.find(data.get()); found != m_models.end()) {
        // An address can be reused after a model is freed, so a match on the key is not enough.
        // The old entry's weak owner then locks to null, differs from data, and the entry is
        // rebuilt.
        if (found->second->owner.lock() == data) return found->second.get();
        m_models.erase(found);
    }
    auto gpu = std::make_unique<GpuModel>();
    gpu->owner = data;
    for (const ModelTexture& t : data->textures) {
        GlTexture texture = makeTexture();
        glBindTexture(GL_TEXTURE_2D, texture.get());
        // A texture without size gets no image but still takes its place in the list, or the
        // material indices after it would be off by one.
        if (t.size.x > 0 && t.size.y > 0) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.size.x, t.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        // This filter reads the smaller mip levels, so it depends on the glGenerateMipmap call
        // above.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gpu->textures.push_back(std::move(texture));
    }
    std::vector<GpuVertex> vertices;
    for (const ModelMesh& mesh : data->meshes) {
        std::vector<GpuPrimitive>& out = gpu->meshes.emplace_back();
        for (const ModelPrimitive& p : mesh.primitives) {
            // The staging list is reused between primitives; each vertex is overwritten in full
            // below. An attribute list may be empty, which selects the default, but otherwise must
            // be at least as long as the positions.
            vertices.resize(p.positions.size());
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                vertices[i] = {p.positions[i],
                               p.normals.empty() ? glm::vec3(0, 1, 0) : p.normals[i],
                               p.uvs.empty() ? glm::vec2(0.0f) : p.uvs[i],
                               p.colors.empty() ? glm::vec4(1.0f) : p.colors[i],
                               p.joints.empty() ? glm::u16vec4(0) : p.joints[i],
                               p.weights.empty() ? glm::vec4(0.0f) : p.weights[i]};
            }
            GpuPrimitive& g = out.emplace_back();
            g.vao = makeVertexArray();
            g.vertices = makeBuffer();
            g.indices = makeBuffer();
            g.indexCount = static_cast<GLsizei>(p.indices.size());
            g.skinned = !p.joints.empty();
            // The vertex array must be bound before the index buffer and the attributes are set,
            // because it is what records them.
            glBindVertexArray(g.vao.get());
            glBindBuffer(GL_ARRAY_BUFFER, g.vertices.get());
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                         GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.get());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(std::uint32_t)),
                         p.indices.data(), GL_STATIC_DRAW);
            // Each attribute captures the buffer now bound to GL_ARRAY_BUFFER; the pointer
            // argument is really a byte offset into it.
            const auto attribute = [](GLuint at, GLint size, std::size_t offset) {
                glEnableVertexAttribArray(at);
                glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(offset));
            };
            attribute(0, 3, offsetof(GpuVertex, position));
            attribute(1, 3, offsetof(GpuVertex, normal));
            attribute(2, 2, offsetof(GpuVertex, uv));
            attribute(3, 4, offsetof(GpuVertex, color));
            // Joint numbers are indices, so they go through the integer variant;
            // glVertexAttribPointer would hand them to the shader as floats.
            glEnableVertexAttribArray(4);
            glVertexAttribIPointer(4, 4, GL_UNSIGNED_SHORT, sizeof(GpuVertex),
                                   reinterpret_cast<const void*>(offsetof(GpuVertex, joints)));
            attribute(5, 4, offsetof(GpuVertex, weights));
            // Unbound so that a later index buffer binding does not overwrite the one recorded
            // here.
            glBindVertexArray(0);
        }
    }
    // Taken before the move below, which leaves gpu null.
    GpuModel* made = gpu.get();
    m_models[data.get()] = std::move(gpu);
    return made;
}

void ModelDraw::collect(World& world, glm::vec3 cameraPosition) {
    // The lists are emptied before the cache is purged, as last frame's items point into the
    // models that may be erased.
    m_opaque.clear();
    m_transparent.clear();
    m_jointMatrices.clear();
    for (auto it = m_models.begin(); it != m_models.end();) {
        if (it->second->owner.expired()) it = m_models.erase(it);
        else ++it;
    }
    if (!m_ready) return;
    std::vector<glm::mat4> joints;
    for (ModelRenderer* r : world.findObjectsOfType<ModelRenderer>()) {
        if (!r->enabled() || !r->data()) continue;
        const std::shared_ptr<const ModelData>& data = r->data();
        GpuModel* gpu = gpuModel(data);
        for (std::size_t n = 0; n < data->nodes.size(); ++n) {
            const ModelNode& node = data->nodes[n];
            if (node.mesh < 0) continue;
            const GameObject* object = r->nodeObject(static_cast<int>(n));
            if (!object || !object->activeInHierarchy()) continue;
            const glm::mat4& model = object->transform().localToWorldMatrix();
            int firstJoint = -1, jointCount = 0;
            // Matrices are appended as one run per skinned node: if the first skin has 20 joints
            // it starts at 0 and the next starts at 20. A skin of 130 joints adds 128, the
            // buffer's limit. When no matrices are available firstJoint stays -1 and the node is
            // drawn rigidly by its own matrix.
            if (node.skin >= 0 && r->jointMatrices(static_cast<int>(n), joints)) {
                firstJoint = static_cast<int>(m_jointMatrices.size());
                jointCount = static_cast<int>(std::min<std::size_t>(joints.size(), kMaxJoints));
                m_jointMatrices.insert(m_jointMatrices.end(), joints.begin(), joints.begin() + jointCount);
            }
            // Measured from the node's origin, the matrix's fourth column, so the primitives of
            // one node share a distance.
            const float distance = glm::length(glm::vec3(model[3]) - cameraPosition);
            const ModelMesh& mesh = data->meshes[static_cast<std::size_t>(node.mesh)];
            // The world box: the mesh's own through its node, or for a skin the joints' origins wherever the
            // bones went (a ragdoll's spread), padded by half the model's rest size.
            glm::vec3 low(3e38f), high(-3e38f);
            if (firstJoint >= 0) {
                // For a rest box of 2 by 2 by 1 the diagonal is 3 and the pad 1.5, so a joint at
                // (0, 1, 0) alone gives a box from (-1.5, -0.5, -1.5) to (1.5, 2.5, 1.5).
                const float pad = 0.5f * glm::length(data->boundsMax - data->boundsMin);
                for (const int joint : data->skins[static_cast<std::size_t>(node.skin)].joints) {
                    if (const GameObject* j = r->nodeObject(joint)) {
                        low = glm::min(low, j->transform().position() - pad);
                        high = glm::max(high, j->transform().position() + pad);
                    }
                }
            }
            // Still inverted means no joint widened the box: the node is unskinned or none of its
            // joint objects was found.
            if (low.x > high.x) {
                // The bits of i pick a corner; i = 5 takes max x, min y, max z. The eight corners
                // are transformed one by one because a rotation can make any of them the extreme.
                for (int i = 0; i < 8; ++i) {
                    const glm::vec3 corner((i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                                           (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                                           (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
                    const glm::vec3 at(model * glm::vec4(corner, 1.0f));
                    low = glm::min(low, at);
                    high = glm::max(high, at);
                }
            }
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
                const ModelPrimitive& primitive = mesh.primitives[p];
                const ModelMaterial* material =
                    primitive.material >= 0 ? &data->materials[static_cast<std::size_t>(primitive.material)] : nullptr;
                GLuint texture = 0;
                if (material && material->baseColorTexture >= 0)
                    texture = gpu->textures[static_cast<std::size_t>(material->baseColorTexture)].get();
                const GpuPrimitive* g = &gpu->meshes[static_cast<std::size_t>(node.mesh)][p];
                // In a skinned node, a primitive without joint data gets -1 and follows the node's
                // matrix instead.
                Item item{data.get(), g, texture, material, r->color, model,
                          g->skinned ? firstJoint : -1, g->skinned ? jointCount : 0, r->castShadows, distance,
                          low, high};
                // Blended materials may be see-through by their texture alone; a faded tint makes any one so.
                const bool blended = (material && material->alphaMode == ModelAlphaMode::Blend) || r->color.a < 0.999f;
                (blended ? m_transparent : m_opaque).push_back(item);
            }
        }
    }
    // Runs of one model's primitives share their buffers and textures; far to near for blending.
    std::stable_sort(m_opaque.begin(), m_opaque.end(), [](const Item& a, const Item& b) { return a.texture < b.texture; });
    // Distances 2, 9 and 5 come out as 9, 5, 2. The stable sort keeps primitives at equal
    // distance, such as those of one node, in the model's order from frame to frame.
    std::stable_sort(m_transparent.begin(), m_transparent.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

// Sets the lit program's per-frame uniforms and leaves it in use, which draw() relies on.
void ModelDraw::setFrame(const ModelDrawFrame& f) {
    const GLuint p = m_lit.get();
    glUseProgram(p);
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniform3fv(glGetUniformLocation(p, "uLightDirection"), 1, glm::value_ptr(f.lightDirection));
    glUniform3fv(glGetUniformLocation(p, "uLightColor"), 1, glm::value_ptr(f.lightColor));
    glUniform3fv(glGetUniformLocation(p, "uAmbient"), 1, glm::value_ptr(f.ambient));
    glUniform3fv(glGetUniformLocation(p, "uCameraPosition"), 1, glm::value_ptr(f.cameraPosition));
    glUniform3fv(glGetUniformLocation(p, "uFogColor"), 1, glm::value_ptr(f.fogColor));
    glUniform2fv(glGetUniformLocation(p, "uFog"), 1, glm::value_ptr(f.fog));
    setShadowUniforms(p, f.shadow);
}

// Expects the caller to have put the matching program in use with its view-projection set; the
// matrix passed here serves culling. GL state is changed just when an item differs from the one
// before.
void ModelDraw::draw(const std::vector<Item>& items, const glm::mat4& viewProjection, bool shadowPass,
                     RenderStats& stats) {
    const GLuint p = shadowPass ? m_shadow.get() : m_lit.get();
    const GLint uModel = glGetUniformLocation(p, "uModel"), uSkinned = glGetUniformLocation(p, "uSkinned"),
                uColor = glGetUniformLocation(p, "uColor"), uEmissive = glGetUniformLocation(p, "uEmissive"),
                uTextured = glGetUniformLocation(p, "uTextured"), uCutoff = glGetUniformLocation(p, "uAlphaCutoff"),
                uOpaque = glGetUniformLocation(p, "uOpaque");
    // Remembered because items switch culling on and off, and it is restored at the end.
    const bool cullWas = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glBindBufferBase(GL_UNIFORM_BUFFER, kJointBinding, m_joints.get());
    glActiveTexture(GL_TEXTURE0);
    // These three start at values no item can have, so the first item that needs each state sets
    // it, even when its texture is 0.
    int uploadedJoints = -2;
    GLuint boundTexture = ~0u;
    int cull = -1;
    const ViewVolume seen(viewProjection);
    for (const Item& item : items) {
        if (shadowPass && !item.castShadows) continue;
        if (!seen.intersects({item.boundsMin, item.boundsMax})) continue;
        // The shadow pass draws both sides, so faces turned away from the light also write depth.
        const bool twoSided = shadowPass || (item.material && item.material->doubleSided);
        if (cull != (twoSided ? 0 : 1)) {
            if (twoSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            cull = twoSided ? 0 : 1;
        }
        // Neighbouring items with the same run, such as primitives of one skinned node, share an
        // upload. The buffer holds one run at a time, so returning to an earlier run uploads it
        // again.
        if (item.firstJoint >= 0 && item.firstJoint != uploadedJoints) {
            glBindBuffer(GL_UNIFORM_BUFFER, m_joints.get());
            glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(item.jointCount * sizeof(glm::mat4)),
                            m_jointMatrices.data() + item.firstJoint);
            uploadedJoints = item.firstJoint;
        }
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniform1i(uSkinned, item.firstJoint >= 0 ? 1 : 0);
        if (!shadowPass) {
            if (item.texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, item.texture);
                boundTexture = item.texture;
            }
            const glm::vec4 base = item.material ? item.material->baseColor : glm::vec4(1.0f);
            glUniform4fv(uColor, 1, glm::value_ptr(base * item.tint));
            const glm::vec3 emissive = item.material ? item.material->emissive : glm::vec3(0.0f);
            glUniform3fv(uEmissive, 1, glm::value_ptr(emissive));
            glUniform1i(uTextured, item.texture != 0 ? 1 : 0);
            const bool mask = item.material && item.material->alphaMode == ModelAlphaMode::Mask;
            // No alpha falls below -1, so this value turns the cutoff off for materials that are
            // not masked.
            glUniform1f(uCutoff, mask ? item.material->alphaCutoff : -1.0f);
            // The exact opposite of the blended test in collect(), with the same 0.999 limit;
            // change both together.
            glUniform1i(uOpaque, !(item.material && item.material->alphaMode == ModelAlphaMode::Blend) &&
                                     item.tint.a >= 0.999f ? 1 : 0);
        }
        glBindVertexArray(item.primitive->vao.get());
        glDrawElements(GL_TRIANGLES, item.primitive->indexCount, GL_UNSIGNED_INT, nullptr);
        // Counted after culling, so the numbers cover what was submitted. 36 indices add 12
        // triangles.
        ++stats.drawCalls;
        stats.triangles += item.primitive->indexCount / 3;
    }
    glBindVertexArray(0);
    if (cullWas) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
}

// Reads the opaque list alone, so blended or faded items cast no shadow.
void ModelDraw::drawShadows(const glm::mat4& lightViewProjection, RenderStats& stats) {
    if (!m_ready || m_opaque.empty()) return;
    glUseProgram(m_shadow.get());
    glUniformMatrix4fv(glGetUniformLocation(m_shadow.get(), "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    draw(m_opaque, lightViewProjection, true, stats);
}

void ModelDraw::drawOpaque(const ModelDrawFrame& frame, RenderStats& stats) {
    if (!m_ready || m_opaque.empty()) return;
    setFrame(frame);
    // Which side culling removes depends on this: clockwise triangles count as front faces.
    glFrontFace(GL_CW);
    draw(m_opaque, frame.viewProjection, false, stats);
}

void ModelDraw::drawTransparent(const ModelDrawFrame& frame, RenderStats& stats) {
    if (!m_ready || m_transparent.empty()) return;
    setFrame(frame);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes are off so that a see-through surface does not hide others drawn after it;
    // depth testing is left as the caller set it.
    glDepthMask(GL_FALSE);
    draw(m_transparent, frame.viewProjection, false, stats);
    // Depth writes and blending are put to fixed values, not to what they were before. Writes must
    // come back on, since GL also ignores depth clears while they are off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace df
