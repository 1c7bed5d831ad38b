// Drawing the scene on OpenGL 3.3 core: an offscreen (multisampled) target, the sky, cascaded
// directional shadow maps, lit meshes culled against the view and drawn instanced by mesh and texture,
// models, transparent things back to front, debug lines, then the resolve into the window and the fade
// overlay.
#include "platform/render/renderer.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/particle_system.h"
#include "platform/fx/tracer_system.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/procedural_textures.h"
#include "platform/graphics/render_settings.h"
#include "platform/graphics/screen_fader.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl_objects.h"
#include "platform/render/mesh_primitives.h"
#include "platform/render/model_draw.h"
#include "platform/render/render_shaders.h"
#include "platform/render/render_view.h"
#include "platform/render/text_atlas.h"
#include "platform/render/window.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/text_mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; // world text, bold to read at a distance
// Holds only while the enumerators run from 0 without gaps and Canopy stays last: the mesh and
// bounds arrays are sized by it and indexed by the enumerator, so a primitive added after Canopy
// would fall outside them.
constexpr int kMeshCount = static_cast<int>(PrimitiveMesh::Canopy) + 1; // the last primitive
constexpr float kLabelEm = 0.3f;         // metres, debug labels
constexpr float kTracerWidth = 0.035f;   // metres
constexpr float kDecalLift = 0.004f;     // metres off the surface, against z-fighting
// fitShadow uses it as a negative near plane, so that something tall outside the view can still
// throw its shadow into it.
constexpr float kShadowCasterReach = 80.0f; // metres behind the fitted range towards the sun that still cast

// One row of the quality table. A split of 9 and a distance of 45 mean that the first map covers
// the view up to 9 metres and the second from 9 to 45, both with mapSize texels a side.
struct ShadowQuality {
    int mapSize;    // texels a side of each cascade
    int pcfRadius;  // filter taps each way of the centre one, each a bilinear comparison
    float split;    // metres of the camera's view the near cascade covers
    float distance; // metres of the camera's view the cascades cover in all
};

// Levels of 5 and above share the top row and those of 3 and below the last. The last row is
// handed out below level 3 too, but drawStep leaves shadowsWanted false there.
ShadowQuality shadowQuality(int level) {
    if (level >= 5) return {2048, 1, 10.0f, 60.0f};
    if (level == 4) return {2048, 1, 9.0f, 45.0f};
    return {1024, 1, 8.0f, 35.0f};
}

// The vertex array remembers the vertex layout and the index buffer, so a draw needs only vao and
// indexCount; the two buffers are held here to keep them alive.
struct GpuMesh {
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;
};

// Copied to the sprite buffer byte for byte; the constructor describes it with offsetof and
// sizeof, and a new field also needs an attribute there and in the sprite vertex shader.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 colour;
};

// Two of these make a line. The attribute pointers of lineVao follow this layout.
struct LineVertex {
    glm::vec3 position;
    glm::vec4 colour;
};

// A quad of the transparent pass: four corners, drawn as two triangles.
struct SpriteQuad {
    // In order round the edge, since the triangles are cut as 0, 1, 2 and 0, 2, 3; corners given
    // crosswise would fold the quad.
    std::array<SpriteVertex, 4> corners;
    float distance; // from the camera, metres: the sort key
    bool additive;
};

// What the instanced programs read per instance (attributes 3 to 9).
struct InstanceData {
    // Four columns of four floats, taking attributes 3 to 6; colour, surface and flags follow at
    // 7, 8 and 9.
    glm::mat4 model;
    glm::vec4 colour;
    glm::vec4 surface; // xyz: the lossy scale's size, w: texture tiles per metre
    glm::vec4 flags;   // x: emissive, y: the mesh's own texture coordinates
};

// One mesh renderer as this frame sees it. The renderer is only pointed at, so an item is good for
// the frame it was collected in. A texture of 0 means untextured.
struct SceneMesh {
    const MeshRenderer* renderer;
    InstanceData instance;
    WorldBounds bounds;
    GLuint texture;
    float distance; // from the camera, metres
};

glm::vec3 rgb(const glm::vec4& c) {
    return glm::vec3(c);
}

// Collects debug drawing from physics and navigation into the renderer's own list.
class Forward final : public DebugDraw {
public:
    // Keeps a pointer to the list, which has to outlive this object; drawStep makes one on the
    // stack around the renderer's own list.
    explicit Forward(DebugDrawList& to) : m_to(&to) {}
    void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) override { m_to->line(from, to, colour); }
    void text(const glm::vec3& at, const std::string& text, const glm::vec4& colour) override {
        m_to->text(at, text, colour);
    }

private:
    DebugDrawList* m_to;
};

} // namespace

struct Renderer::Gpu {
    GlProgram lit, shadow, sky, overlay, sprite, line;
    std::array<GpuMesh, kMeshCount> meshes;
    GlVertexArray emptyVao; // the full-screen triangle makes its corners from gl_VertexID
    GlVertexArray spriteVao, lineVao;
    GlBuffer spriteBuffer, lineBuffer;
    GlTexture atlas;
    std::unique_ptr<TextAtlas> glyphs;
    // Filled on first use by texture(). Names for which nothing could be generated have an entry
    // as well.
    std::map<std::string, GlTexture, std::less<>> textures;
    std::unique_ptr<ModelDraw> models;

    GlFramebuffer target;
    GlRenderbuffer targetColour, targetDepth;
    glm::ivec2 targetSize{0};
    // A sample count is clamped to 0 or more, so -1 matches none before the first target is built.
    int targetSamples = -1;

    // In each primitive's own frame; collectMeshes carries them into the world through the
    // object's matrix.
    std::array<WorldBounds, kMeshCount> meshBounds{};
    GlBuffer instances; // the instances of the draws in flight, rewritten by each batch of them

    std::array<GlFramebuffer, kShadowCascades> shadowFramebuffers;
    GlTexture shadowMap; // a depth array, one layer a cascade
    // Neither 1 nor a real map size, so the first shadow pass allocates the texture whether
    // shadows are wanted or not.
    int shadowSize = 0;

    int maxSamples = 0;
    // True only if all six programs linked; drawStep draws nothing otherwise.
    bool ready = false;

    // Finds a texture by name or generates it on the first request, which puts the upload inside
    // the frame that first shows it. An empty name gives 0, the value drawBatches takes as
    // untextured.
    GLuint texture(const std::string& name) {
        if (name.empty()) return 0;
        if (auto found = textures.find(name); found != textures.end()) return found->second.get();
        GlTexture made;
        if (const auto image = ProceduralTextures::generate(name)) {
            made = makeTexture();
            glBindTexture(GL_TEXTURE_2D, made.get());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->size, image->size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image->pixels.data());
            // The minifying filter below reads between mipmap levels, and without the full chain
            // the texture would be incomplete.
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        // Unknown names were refused when the scene loaded; one set in code draws plain.
        const GLuint id = made.get();
        // The id is read before this line because the move empties the local object. The entry is
        // stored even if nothing was generated, so an unknown name is not tried again on each
        // frame.
        textures.emplace(name, std::move(made));
        return id;
    }
};

namespace {

// Looks the name up on each call. A name the linked program does not have gives -1, which the
// glUniform calls ignore without an error.
GLint uniform(const GlProgram& program, const char* name) {
    return glGetUniformLocation(program.get(), name);
}

// This and the setters after it write to the program in use, while the location comes from the one
// passed in: glUseProgram on that same program has to come first.
void setMat4(const GlProgram& p, const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(uniform(p, name), 1, GL_FALSE, glm::value_ptr(m));
}
void setVec3(const GlProgram& p, const char* name, const glm::vec3& v) {
    glUniform3fv(uniform(p, name), 1, glm::value_ptr(v));
}
void setVec4(const GlProgram& p, const char* name, const glm::vec4& v) {
    glUniform4fv(uniform(p, name), 1, glm::value_ptr(v));
}
void setVec2(const GlProgram& p, const char* name, const glm::vec2& v) {
    glUniform2fv(uniform(p, name), 1, glm::value_ptr(v));
}
void setInt(const GlProgram& p, const char* name, int v) {
    glUniform1i(uniform(p, name), v);
}

// Attributes 0 to 2 are the vertex's own. Those from 3 on are left unset here, because
// pointInstances aims them at the instance buffer before each draw.
GpuMesh upload(const MeshData& data) {
    GpuMesh mesh;
    mesh.vao = makeVertexArray();
    mesh.vertices = makeBuffer();
    mesh.indices = makeBuffer();
    glBindVertexArray(mesh.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so it has to be made while the
    // array is bound, and the array is released before anything else binds an index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    return mesh;
}

WorldBounds boundsOf(const MeshData& data) {
    // Starts inside out, so the first vertex sets both ends. lowest() is needed for the maximum,
    // since min() of a float is its smallest positive value and would be wrong for a mesh lying
    // wholly below zero.
    WorldBounds b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    for (const MeshVertex& v : data.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// Points the bound vertex array's instance attributes at the instance buffer from `first` on.
void pointInstances(GLuint buffer, std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // OpenGL 3.3 has no draw call that starts at a later instance, so the start is moved into the
    // pointers instead. An InstanceData is 112 bytes: with first at 3 the base is 336, and the
    // third matrix column is read from 336 + 32 = 368.
    const std::size_t base = first * sizeof(InstanceData);
    const auto attribute = [&](GLuint at, std::size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<const void*>(base + offset));
        // A divisor of 1 steps the attribute once an instance; the default of 0 would step it with
        // each vertex.
        glVertexAttribDivisor(at, 1);
    };
    // A mat4 input takes four consecutive locations, one for each column, and has to be set up as
    // four separate vectors.
    for (GLuint column = 0; column < 4; ++column)
        attribute(3 + column, offsetof(InstanceData, model) + column * sizeof(glm::vec4));
    attribute(7, offsetof(InstanceData, colour));
    attribute(8, offsetof(InstanceData, surface));
    attribute(9, offsetof(InstanceData, flags));
}

// The eight corners of the camera's view between two distances along its forward.
std::array<glm::vec3, 8> frustumSlice(const Camera& camera, float aspect, float nearDistance, float farDistance) {
    const Transform& t = camera.transform();
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    std::array<glm::vec3, 8> corners{};
    int i = 0;
    for (const float d : {nearDistance, farDistance}) {
        // The field of view is the vertical one, in degrees. At 60 degrees and 10 metres out h is
        // about 5.77, and at an aspect of 16 to 9 w is about 10.26. Forward is +z in the camera's
        // frame, so d goes in unchanged.
        const float h = d * tanHalf, w = h * aspect;
        for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
            corners[static_cast<std::size_t>(i++)] = position + rotation * glm::vec3(c.x * w, c.y * h, d);
    }
    return corners;
}

// The sun's view and projection fitted around a slice of the camera's view, snapped to whole texels
// so that the shadows do not crawl as the camera moves; `texel` gets the metres a texel covers.
glm::mat4 fitShadow(const Camera& camera, float aspect, glm::vec3 lightDirection, float nearDistance,
                    float farDistance, int mapSize, float& texel) {
    const auto corners = frustumSlice(camera, aspect, nearDistance, farDistance);
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners) centre += c / 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounded up to a whole metre, so the sphere still holds all eight corners and small float
    // differences between frames seldom alter the texel size. A radius of 13.2 becomes 14, which
    // on a 2048 map makes a texel about 0.0137 metres.
    radius = std::ceil(radius);
    // A light shining almost straight up or down runs along kUp, and a view cannot be built from
    // two parallel directions, so another axis takes over.
    const glm::vec3 up = std::abs(lightDirection.y) > 0.99f ? kForward : kUp;
    const glm::mat4 view = glm::lookAtLH(centre - lightDirection * radius, centre, up);
    // A sphere around the slice keeps the map's size the same as the camera turns.
    texel = 2.0f * radius / static_cast<float>(mapSize);
    glm::vec4 origin = view * glm::vec4(centre, 1.0f);
    origin.x = std::floor(origin.x / texel) * texel;
    origin.y = std::floor(origin.y / texel) * texel;
    // The eye stands one radius before the centre, and depth runs from kShadowCasterReach behind
    // it to the far side of the sphere. At a radius of 14 that is from 94 metres before the centre
    // to 14 past it. The NO form gives -1 to 1 depth, as ViewVolume and the shader's 0.5 scaling
    // expect.
    const glm::mat4 projection = glm::orthoLH_NO(origin.x - radius, origin.x + radius, origin.y - radius,
                                                 origin.y + radius, -kShadowCasterReach, 2.0f * radius);
    return projection * view;
}

// Draws `items` instanced, one call for each run of them on one mesh (and, for the lit program, one
// texture): sort them so that what shares a batch is together. `uTextured` is the lit program's; -1
// for the depth-only one. Without `batching` each item is a call of its own.
void drawBatches(const std::array<GpuMesh, kMeshCount>& meshes, GLuint instanceBuffer,
                 const std::vector<const SceneMesh*>& items, GLint uTextured, bool batching, RenderStats& stats) {
    if (items.empty()) return;
    // The location doubles as the switch between the two programs: the shadow pass hands in -1 and
    // gets no textures and no changes to culling.
    const bool lit = uTextured >= 0;
    std::vector<InstanceData> instances;
    instances.reserve(items.size());
    for (const SceneMesh* item : items) instances.push_back(item->instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // All items go up in one upload, and each run below only points further into it. Giving the
    // buffer a new store each time lets draws already queued keep reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data(),
                 GL_STREAM_DRAW);
    std::size_t begin = 0;
    while (begin < items.size()) {
        const SceneMesh& first = *items[begin];
        const PrimitiveMesh kind = first.renderer->mesh;
        std::size_t end = begin + 1;
        // Only neighbours are compared, so the order of the items decides the number of calls. Two
        // cubes with texture 4, a cube with texture 7 and a plane with texture 7 make three calls
        // in the lit pass, and two in the depth-only one, where textures do not count.
        while (batching && end < items.size() && items[end]->renderer->mesh == kind &&
               (!lit || items[end]->texture == first.texture))
            ++end;
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(kind)];
        glBindVertexArray(mesh.vao.get());
        // Has to follow the binding of the mesh's vertex array, since the instance pointers are
        // stored in whichever array is bound.
        pointInstances(instanceBuffer, begin);
        if (lit) {
            // Planes and quads are seen from both sides; closed shapes only from outside.
            if (kind == PrimitiveMesh::Plane || kind == PrimitiveMesh::Quad) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            // Goes to the active unit, which drawMeshPass has set to 0. For a texture of 0 the
            // flag on the next line keeps the shader from sampling.
            glBindTexture(GL_TEXTURE_2D, first.texture);
            glUniform1i(uTextured, first.texture != 0 ? 1 : 0);
        }
        const auto count = static_cast<GLsizei>(end - begin);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        // Counts the triangles sent, before clipping and culling on the card.
        stats.triangles += mesh.indexCount / 3 * count;
        begin = end;
    }
}

// Brings items of equal mesh and texture next to each other, which is what drawBatches needs to
// join them. Distance plays no part, so this order suits only the opaque meshes.
bool byMeshThenTexture(const SceneMesh* a, const SceneMesh* b) {
    if (a->renderer->mesh != b->renderer->mesh) return a->renderer->mesh < b->renderer->mesh;
    return a->texture < b->texture;
}

} // namespace

// What the passes of one frame share.
struct Renderer::Frame {
    const Camera* camera = nullptr;
    glm::ivec2 size{0};
    float aspect = 1.0f;
    glm::vec3 eyePosition{0.0f};
    glm::vec3 eyeForward{0.0f, 0.0f, 1.0f};
    glm::mat4 viewProjection{1.0f};
    // A unit vector along which the light travels, from the sun towards the scene; the shaders
    // negate it for the direction to the light.
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};
    glm::vec3 lightColour{0.0f};
    glm::vec3 ambient{0.0f};
    glm::vec3 fogColour{0.0f};
    // Start and end, in metres from the eye. Both at 0 means no fog, as the shaders ask for an end
    // beyond the start.
    glm::vec2 fog{0.0f};
    bool shadowsWanted = false;
    ShadowQuality shadowQuality{};
    ShadowUniforms shadow; // the cascades, once the shadow pass has fitted them
    // The passes keep pointers to these items, so the vectors must not grow or be reordered while
    // such pointers are in use.
    std::vector<SceneMesh> opaque, transparent; // every enabled mesh renderer, before culling
};

// Needs a current OpenGL context, as it links programs and creates buffers. The world and the
// window are kept as plain pointers and have to outlive the renderer.
Renderer::Renderer(World& world, Window& window) : m_world(&world), m_window(&window), m_gpu(std::make_unique<Gpu>()) {
    Gpu& g = *m_gpu;
    std::string error;
    const auto build = [&](GlProgram& into, const char* vertex, const char* fragment, const char* what) {
        into = linkProgram(vertex, fragment, error);
        if (!into) log::error(std::string("renderer: the ") + what + " program does not build: " + error);
        return static_cast<bool>(into);
    };
    bool ok = build(g.lit, shaders::kLitVertex, shaders::kLitFragment, "mesh");
    // build stands before ok on purpose: the other way round, the first failure would skip the
    // remaining programs and their errors would not be logged.
    ok = build(g.shadow, shaders::kShadowVertex, shaders::kShadowFragment, "shadow") && ok;
    ok = build(g.sky, shaders::kFullScreenVertex, shaders::kSkyFragment, "sky") && ok;
    ok = build(g.overlay, shaders::kFullScreenVertex, shaders::kOverlayFragment, "overlay") && ok;
    ok = build(g.sprite, shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite") && ok;
    ok = build(g.line, shaders::kLineVertex, shaders::kLineFragment, "line") && ok;
    g.ready = ok;

    // Builds each primitive once. Its bounds are taken here, while the vertices are still at hand;
    // afterwards they live only on the card.
    for (int m = 0; m < kMeshCount; ++m) {
        const MeshData data = buildPrimitiveMesh(static_cast<PrimitiveMesh>(m));
        g.meshes[static_cast<std::size_t>(m)] = upload(data);
        g.meshBounds[static_cast<std::size_t>(m)] = boundsOf(data);
    }
    g.instances = makeBuffer();
    g.emptyVao = makeVertexArray();
    g.models = std::make_unique<ModelDraw>();

    // The layout is recorded once. drawStep later gives the same buffer new contents, and since
    // the pointers refer to the buffer and not to its store they stay valid.
    g.spriteVao = makeVertexArray();
    g.spriteBuffer = makeBuffer();
    glBindVertexArray(g.spriteVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.spriteBuffer.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<const void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, colour)));

    g.lineVao = makeVertexArray();
    g.lineBuffer = makeBuffer();
    glBindVertexArray(g.lineVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.lineBuffer.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, colour)));
    glBindVertexArray(0);

    std::string fontError;
    g.glyphs = std::make_unique<TextAtlas>(kFontPath, &fontError);
    // A missing font is only a warning: the other passes still draw, and ready is not touched.
    if (!g.glyphs->hasGlyphs()) log::warning("renderer: no world-space text: " + fontError);
    g.atlas = makeTexture();
    glBindTexture(GL_TEXTURE_2D, g.atlas.get());
    // The atlas has one byte a texel, and the default of 4 assumes rows padded to four bytes,
    // which would skew an atlas whose width is not a multiple of that. It is set back afterwards
    // for the uploads that follow.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextAtlas::kSize, TextAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 g.glyphs->pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The atlas has a single level, and the default minifying filter wants mipmaps, so leaving it
    // would make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Only the names are made here. Storage and the layer each one draws to come in
    // drawShadowPass, once the wanted map size is known.
    for (GlFramebuffer& f : g.shadowFramebuffers) f = makeFramebuffer();
    g.shadowMap = makeTexture();
    glGetIntegerv(GL_MAX_SAMPLES, &g.maxSamples);
}

// Defined here rather than in the header because destroying the unique_ptr needs the full Gpu
// type, which only this file has.
Renderer::~Renderer() = default;

void Renderer::drawStep() {
    const auto started = std::chrono::steady_clock::now();
    Gpu& g = *m_gpu;
    // Starts from zero, since the passes only add to the counts.
    m_stats = RenderStats{};
    const glm::ivec2 size = m_window->drawableSize();
    // A minimised window may have no area, which would also divide by zero in the aspect. The
    // debug lines are dropped on this path as well, or they would pile up until drawing resumes.
    if (size.x <= 0 || size.y <= 0 || !g.ready) {
        m_debugLines.clear();
        return;
    }
    QualitySettings& quality = QualitySettings::of(*m_world);
    const RenderSettings* found = RenderSettings::find(*m_world);
    // A named object, because air may refer to it until the end of the frame.
    const RenderSettings defaults;
    const RenderSettings& air = found ? *found : defaults;
    Camera* camera = Camera::main(*m_world);

    // --- The offscreen target, rebuilt when the size or the samples change.
    const int samples = std::clamp(quality.antiAliasing(), 0, std::max(0, g.maxSamples));
    // Compared with what was last built, so an unchanged window costs nothing here. Both buffers
    // are made anew together, since a framebuffer is complete only if its attachments agree on
    // their samples.
    if (!g.target || g.targetSize != size || g.targetSamples != samples) {
        g.target = makeFramebuffer();
        g.targetColour = makeRenderbuffer();
        g.targetDepth = makeRenderbuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, g.target.get());
        glBindRenderbuffer(GL_RENDERBUFFER, g.targetColour.get());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.targetColour.get());
        glBindRenderbuffer(GL_RENDERBUFFER, g.targetDepth.get());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.targetDepth.get());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::error("renderer: the offscreen target is incomplete at " + std::to_string(samples) + " samples");
            // Dropping the target makes the test above fail again on the next frame, which then
            // tries once more. The size and samples are recorded only after success.
            g.target.reset();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            m_debugLines.clear();
            return;
        }
        g.targetSize = size;
        g.targetSamples = samples;
    }
    m_stats.samples = samples;

    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, g.target.get());
    glViewport(0, 0, size.x, size.y);
    // glClear obeys the scissor box and the write masks, so state left over from other drawing in
    // this context has to be undone before the clears below.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // With no camera nothing in the scene is drawn, only the horizon colour, but the resolve and
    // the fade still run.
    if (!camera) {
        const glm::vec4 sky = air.skyHorizonColor;
        glClearColor(sky.r, sky.g, sky.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        const Transform& eye = camera->transform();
        const glm::vec3 eyePosition = eye.position();
        const glm::mat4 view = camera->viewMatrix();
        const glm::mat4 projection = camera->projectionMatrix(aspect);
        const glm::mat4 viewProjection = projection * view;

        Light* sun = nullptr;
        // The first enabled light found is the sun; any others have no effect on the picture.
        for (Light* l : m_world->findObjectsOfType<Light>()) {
            if (l->enabled()) {
                sun = l;
                break;
            }
        }
        // Without a sun a fixed direction stands in, because the shaders and fitShadow want a unit
        // vector; the light's colour is then zero, so it adds nothing.
        const glm::vec3 lightDirection = sun ? glm::normalize(sun->transform().forward()) : glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
        const glm::vec3 lightColour = sun ? rgb(sun->color) * sun->intensity : glm::vec3(0.0f);
        const glm::vec2 fog(air.fogStart, air.fogEnd);

        Frame frame;
        frame.camera = camera;
        frame.size = size;
        frame.aspect = aspect;
        frame.eyePosition = eyePosition;
        frame.eyeForward = eye.forward();
        frame.viewProjection = viewProjection;
        frame.lightDirection = lightDirection;
        frame.lightColour = lightColour;
        frame.ambient = rgb(air.ambientColor);
        frame.fogColour = rgb(air.fogColor);
        frame.fog = fog;
        // Shadows need quality level 3 or more, a sun, and that sun's own switch.
        frame.shadowsWanted = quality.qualityLevel() >= 3 && sun && sun->shadows;
        frame.shadowQuality = shadowQuality(quality.qualityLevel());
        // The order matters from here on: both collecting steps come before the shadow pass, which
        // draws what they gathered, and that pass comes before the lit ones, which sample its maps
        // and read frame.shadow. It also leaves the offscreen target bound again for the clears.
        collectMeshes(frame);
        g.models->collect(*m_world, eyePosition);
        drawShadowPass(frame);

        // --- Clear, or the sky behind everything.
        glClear(GL_DEPTH_BUFFER_BIT);
        if (camera->clearFlags == CameraClearFlags::SolidColor) {
            const glm::vec4 c = camera->backgroundColor;
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        } else {
            // The full-screen triangle lies at mid depth. With neither test nor depth writes it
            // fills the background and leaves the cleared depth for the meshes.
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glUseProgram(g.sky.get());
            setMat4(g.sky, "uInverseViewProjection", glm::inverse(viewProjection));
            setVec3(g.sky, "uCameraPosition", eyePosition);
            setVec3(g.sky, "uTop", rgb(air.skyTopColor));
            setVec3(g.sky, "uHorizon", rgb(air.skyHorizonColor));
            setVec3(g.sky, "uGround", rgb(air.groundColor));
            setVec3(g.sky, "uSunDirection", -lightDirection);
            setVec3(g.sky, "uSunColor", sun ? lightColour : glm::vec3(0.0f));
            // The core profile refuses to draw without a vertex array bound, even when the shader
            // reads no attributes.
            glBindVertexArray(g.emptyVao.get());
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++m_stats.drawCalls;
            glDepthMask(GL_TRUE);
        }

        drawMeshPass(frame);

        // --- Quads: particles, tracers, decals, text; back to front.
        std::vector<SpriteQuad> quads;
        // The camera's own axes; quads spanned by them face the screen whichever way it turns.
        const glm::vec3 camRight = eye.right(), camUp = eye.up();
        // The place of a round dot in the glyph atlas. Particles, tracers and decals use it, so
        // they share a texture with the text and can be sorted and drawn together.
        const glm::vec4 disc = g.glyphs->discUv();
        // Takes the corners in order round the edge, a getting the first corner of the texture
        // rectangle and c the opposite one. The sort key is the distance to the middle, so a large
        // quad is placed as a whole.
        const auto addQuad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 uv, glm::vec4 colour,
                                 bool additive) {
            const glm::vec3 centre = (a + b + c + d) * 0.25f;
            quads.push_back({{SpriteVertex{a, {uv.x, uv.y}, colour}, SpriteVertex{b, {uv.z, uv.y}, colour},
                              SpriteVertex{c, {uv.z, uv.w}, colour}, SpriteVertex{d, {uv.x, uv.w}, colour}},
                             glm::length(centre - eyePosition),
                             additive});
        };
        for (const ParticleSystem* system : m_world->findObjectsOfType<ParticleSystem>()) {
            for (const Particle& p : system->particles()) {
                const float half = p.size * 0.5f;
                // A copy, as only the drawn alpha fades. A particle with a lifetime of 2 at age
                // 1.8 has 0.2 left out of a fading time of 0.4 and shows at half its alpha; one
                // with no lifetime does not fade.
                glm::vec4 colour = p.color;
                // The last fifth of a particle's life fades it out rather than popping.
                if (p.lifetime > 0.0f) colour.a *= std::clamp((p.lifetime - p.age) / (0.2f * p.lifetime), 0.0f, 1.0f);
                const glm::vec3 r = camRight * half, u = camUp * half;
                addQuad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, disc, colour, false);
            }
        }
        if (const TracerSystem* tracers = m_world->system<TracerSystem>()) {
            for (const Tracer& t : tracers->tracers()) {
                const glm::vec3 head = t.head(), tail = t.tail();
                const glm::vec3 along = head - tail;
                // A streak shorter than a tenth of a millimetre has no usable direction for the
                // cross product below.
                if (glm::dot(along, along) < 1e-8f) continue;
                // At right angles both to the streak and to the line towards the eye, so the flat
                // ribbon turns its broad side to the camera.
                glm::vec3 side = glm::cross(along, eyePosition - (head + tail) * 0.5f);
                // Seen end on, the two directions are parallel and the product vanishes;
                // normalising it would give NaN corners.
                if (glm::dot(side, side) < 1e-10f) side = camRight;
                side = glm::normalize(side) * (kTracerWidth * 0.5f);
                // Falls evenly from 1 to 0 over the lifetime. The quad is pushed directly rather
                // than through addQuad, because head and tail have different colours.
                const float fade = t.lifetime > 0.0f ? std::clamp(1.0f - t.age / t.lifetime, 0.0f, 1.0f) : 1.0f;
                // u runs across the streak, v along it: the disc's soft rim rounds both ends.
                quads.push_back({{SpriteVertex{tail - side, {disc.x, disc.y}, {1.0f, 0.86f, 0.55f, fade}},
                                  SpriteVertex{tail + side, {disc.z, disc.y}, {1.0f, 0.86f, 0.55f, fade}},
                                  SpriteVertex{head + side, {disc.z, disc.w}, {1.0f, 0.95f, 0.8f, fade}},
                                  SpriteVertex{head - side, {disc.x, disc.w}, {1.0f, 0.95f, 0.8f, fade}}},
                                 glm::length((head + tail) * 0.5f - eyePosition),
                                 true});
            }
        }
        if (const DecalPool* decals = m_world->system<DecalPool>()) {
            for (const Decal& d : decals->decals()) {
                const glm::vec3 n = glm::normalize(d.normal);
                // Any direction in the surface will do. On a floor or ceiling the normal runs
                // along kUp and the product would vanish, so kRight is used there.
                const glm::vec3 tangent = glm::normalize(glm::cross(n, std::abs(n.y) < 0.99f ? kUp : kRight));
                const glm::vec3 bitangent = glm::cross(n, tangent);
                const glm::vec3 c = d.position + n * kDecalLift;
                const glm::vec3 a = tangent * (d.size * 0.5f), b = bitangent * (d.size * 0.5f);
                float alpha = 0.9f;
                // Fades over the last quarter: with a lifetime of 8 and an age of 7, 1 second is
                // left of 2, so the alpha is 0.45.
                if (d.lifetime > 0.0f) alpha *= std::clamp((d.lifetime - d.age) / (0.25f * d.lifetime), 0.0f, 1.0f);
                addQuad(c - a - b, c + a - b, c + a + b, c - a + b, disc, {0.07f, 0.06f, 0.05f, alpha}, false);
            }
        }
        // place turns a point of the text's layout into a world position. That lets scene labels,
        // which follow a transform, and debug labels, which face the camera, share the rest.
        const auto addText = [&](const std::string& text, TextAnchor anchor, glm::vec4 colour, const auto& place) {
            for (const GlyphQuad& q : g.glyphs->layout(text, anchor)) {
                addQuad(place(glm::vec2(q.min.x, q.min.y)), place(glm::vec2(q.max.x, q.min.y)),
                        place(glm::vec2(q.max.x, q.max.y)), place(glm::vec2(q.min.x, q.max.y)),
                        {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, colour, false);
            }
        };
        for (const TextMesh* label : m_world->findObjectsOfType<TextMesh>()) {
            if (!label->isActiveAndEnabled() || label->text.empty()) continue;
            const Transform& t = label->transform();
            // The layout is in atlas pixels, TextAtlas::kPixelHeight of them to the font's height.
            // A characterSize of 0.1 with a fontSize of 20 makes that height 2 metres before the
            // object's own scale; a fontSize of 0 or less counts as 1.
            const float metresPerPixel =
                label->characterSize * static_cast<float>(label->fontSize > 0 ? label->fontSize : 1) / TextAtlas::kPixelHeight;
            addText(label->text, label->anchor, label->color,
                    [&](glm::vec2 p) { return t.transformPoint(glm::vec3(p * metresPerPixel, 0.0f)); });
        }

        // --- Debug lines and labels.
        if (m_showColliders || m_showNavigation) {
            // Adds to the same list that other code may have drawn into earlier, so it has to run
            // before the labels and lines are read below.
            Forward forward(m_debugLines);
            if (m_showColliders)
                if (const PhysicsWorld* physics = m_world->system<PhysicsWorld>()) physics->debugDraw(forward);
            if (m_showNavigation)
                if (const NavSystem* nav = m_world->system<NavSystem>()) nav->debugDraw(forward);
        }
        for (const DebugDrawList::Label& label : m_debugLines.labels()) {
            const float metresPerPixel = kLabelEm / TextAtlas::kPixelHeight;
            addText(label.text, TextAnchor::LowerCenter, label.colour, [&](glm::vec2 p) {
                return label.at + (camRight * p.x + camUp * p.y) * metresPerPixel;
            });
        }

        if (!quads.empty()) {
            // Blending needs the farthest first. Among equal distances the order of adding is
            // kept, so that such quads do not swap places from one frame to the next.
            std::stable_sort(quads.begin(), quads.end(),
                             [](const SpriteQuad& a, const SpriteQuad& b) { return a.distance > b.distance; });
            std::vector<SpriteVertex> vertices;
            vertices.reserve(quads.size() * 6);
            for (const SpriteQuad& q : quads) {
                for (const int i : {0, 1, 2, 0, 2, 3}) vertices.push_back(q.corners[static_cast<std::size_t>(i)]);
            }
            glBindVertexArray(g.spriteVao.get());
            glBindBuffer(GL_ARRAY_BUFFER, g.spriteBuffer.get());
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)), vertices.data(),
                         GL_STREAM_DRAW);
            glUseProgram(g.sprite.get());
            setMat4(g.sprite, "uViewProjection", viewProjection);
            setVec3(g.sprite, "uCameraPosition", eyePosition);
            setVec3(g.sprite, "uFogColor", rgb(air.fogColor));
            setVec2(g.sprite, "uFog", fog);
            setInt(g.sprite, "uAtlas", 0);
            const GLint uAdditive = uniform(g.sprite, "uAdditive");
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g.atlas.get());
            glEnable(GL_BLEND);
            // Quads are still tested against the solid scene, as drawMeshPass leaves the depth
            // test on, but must not write depth, or the soft edge of one would cut out what is
            // drawn after it.
            glDepthMask(GL_FALSE);
            // Decals sit on their surface: pulled towards the camera in depth as well.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -2.0f);
            // Runs of one blend mode, in the sorted order.
            std::size_t begin = 0;
            // Only neighbours are joined, to keep the depth order. Two blended quads, an additive
            // one and another blended one make three calls.
            while (begin < quads.size()) {
                std::size_t end = begin;
                while (end < quads.size() && quads[end].additive == quads[begin].additive) ++end;
                const bool additive = quads[begin].additive;
                // Additive quads add their colour times alpha and darken nothing behind them; the
                // others replace part of the background by their alpha.
                glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                glUniform1i(uAdditive, additive ? 1 : 0);
                // Six vertices a quad: a run of quads 2 to 4 starts at vertex 12 and takes 18.
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(begin * 6), static_cast<GLsizei>((end - begin) * 6));
                ++m_stats.drawCalls;
                m_stats.triangles += static_cast<int>((end - begin) * 2);
                begin = end;
            }
            // Put back at once: the offset would shift other filled shapes, and with the depth
            // mask off a later clear of the depth would do nothing.
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }

        // Drawn after the quads and tested against the scene's depth, so solid meshes still hide
        // the lines behind them.
        if (!m_debugLines.lines().empty()) {
            std::vector<LineVertex> vertices;
            vertices.reserve(m_debugLines.lines().size() * 2);
            for (const DebugDrawList::Line& l : m_debugLines.lines()) {
                vertices.push_back({l.from, l.colour});
                vertices.push_back({l.to, l.colour});
            }
            glBindVertexArray(g.lineVao.get());
            glBindBuffer(GL_ARRAY_BUFFER, g.lineBuffer.get());
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LineVertex)), vertices.data(),
                         GL_STREAM_DRAW);
            glUseProgram(g.line.get());
            setMat4(g.line, "uViewProjection", viewProjection);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
            glDisable(GL_BLEND);
            ++m_stats.drawCalls;
        }
        glDisable(GL_DEPTH_TEST);
    }
    // Debug drawing lasts for one frame; whatever wants to stay visible has to be added again.
    m_debugLines.clear();

    // --- Resolve into the window, then the fade.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.target.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Copying from a multisampled target to the window averages the samples. For that the two
    // rectangles must have the same size. Only colour is copied, so the window's own depth means
    // nothing here.
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    if (const ScreenFader* fader = m_world->system<ScreenFader>()) {
        const glm::vec4 overlay = fader->overlay();
        // A fully clear overlay is skipped, which saves blending the whole screen. Drawn after the
        // resolve, it covers the scene together with its text and debug lines.
        if (overlay.a > 0.0f) {
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(g.overlay.get());
            setVec4(g.overlay, "uColor", glm::clamp(overlay, 0.0f, 1.0f));
            glBindVertexArray(g.emptyVao.get());
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDisable(GL_BLEND);
            ++m_stats.drawCalls;
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // The time spent preparing and issuing the commands; the card may still be working on them.
    m_stats.cpuMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Renderer::collectMeshes(Frame& f) {
    Gpu& g = *m_gpu;
    for (MeshRenderer* r : m_world->findObjectsOfType<MeshRenderer>()) {
        if (!r->enabled()) continue;
        const Transform& t = r->transform();
        MeshRenderer::DrawCache& c = r->drawCache;
        // The matrix and the world box are worked out again only if the transform object, its
        // version or the mesh differs from last time. This relies on version() changing with each
        // movement. The material is not part of the key, as it is read afresh below.
        if (c.transform != &t || c.version != t.version() || c.mesh != r->mesh) {
            c.scale = t.lossyScale();
            // Scales first, then turns, then moves. The lit vertex shader counts on a matrix of
            // this form when it corrects normals by the scale squared.
            c.model = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
                      glm::scale(glm::mat4(1.0f), c.scale);
            const WorldBounds b = transformBounds(g.meshBounds[static_cast<std::size_t>(r->mesh)], c.model);
            c.boundsMin = b.min;
            c.boundsMax = b.max;
            c.transform = &t;
            c.version = t.version();
            c.mesh = r->mesh;
        }
        // The alpha of the colour alone decides the list: below 0.999 an item is transparent,
        // whatever its texture holds. Only the opaque list is searched for shadow casters, so a
        // transparent mesh casts none.
        const Material& m = r->material;
        // Only the Quad is drawn with its own texture coordinates; the other primitives are box
        // mapped by the shader.
        const glm::vec4 flags(m.emissive ? 1.0f : 0.0f, r->mesh == PrimitiveMesh::Quad ? 1.0f : 0.0f, 0.0f, 0.0f);
        // The scale goes in without its sign, so a mirrored object gets the same texture size in
        // metres. The distance is to the object's origin, the matrix's last column, and orders the
        // transparent items.
        const SceneMesh item{r,
                             {c.model, m.color, glm::vec4(glm::abs(c.scale), m.textureScale), flags},
                             {c.boundsMin, c.boundsMax},
                             g.texture(m.texture),
                             glm::length(glm::vec3(c.model[3]) - f.eyePosition)};
        (m.color.a < 0.999f ? f.transparent : f.opaque).push_back(item);
    }
}

void Renderer::drawShadowPass(Frame& f) {
    Gpu& g = *m_gpu;
    const ShadowQuality& sq = f.shadowQuality;
    // The map is bound to unit 1, where setShadowUniforms tells the programs to look for it, and
    // stays there for the lit passes.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, g.shadowMap.get());
    // Without shadows the map shrinks to one texel a layer, which frees the memory and still
    // leaves a complete depth array behind the sampler.
    const int wantedSize = f.shadowsWanted ? sq.mapSize : 1;
    if (g.shadowSize != wantedSize) {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, wantedSize, wantedSize, kShadowCascades, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // Together with the compare mode below, linear filtering blends the results of
        // neighbouring comparisons rather than the depths.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The shader's sampler2DArrayShadow needs this mode. With GL_LEQUAL a lookup gives 1 where
        // the point is no farther from the light than the stored depth, which means lit.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        for (int c = 0; c < kShadowCascades; ++c) {
            glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFramebuffers[static_cast<std::size_t>(c)].get());
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, g.shadowMap.get(), 0, c);
            // There is no colour attachment, and OpenGL 3.3 calls such a framebuffer incomplete
            // unless both its draw and read buffers are none. The setting belongs to the
            // framebuffer, so each one needs it.
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
        // Needed even when the function returns early below: the caller goes on to clear and draw
        // into whatever is bound.
        glBindFramebuffer(GL_FRAMEBUFFER, g.target.get());
        g.shadowSize = wantedSize;
    }
    // Starts out disabled, so on the early return the lit programs are told not to look up
    // shadows.
    f.shadow = ShadowUniforms{};
    f.shadow.cameraForward = f.eyeForward;
    f.shadow.texelUv = 1.0f / static_cast<float>(wantedSize);
    f.shadow.pcfRadius = sq.pcfRadius;
    if (!f.shadowsWanted) return;

    // The near cascade covers the first metres of the view densely, the far one the rest thinly.
    const float farDistance = std::min(sq.distance, f.camera->farClipPlane);
    // Kept at or below farDistance, since std::clamp on the next line requires its lower limit not
    // to exceed the upper one.
    const float nearDistance = std::min(f.camera->nearClipPlane, farDistance);
    // With a near plane of 0.1, a far plane of 1000 and the level 4 row, the slices are 0.1, 9 and
    // 45. A camera that sees only 5 metres gives 0.1, 5 and 5: the first cascade covers it all and
    // the second has no depth.
    const std::array<float, kShadowCascades + 1> slices{nearDistance, std::clamp(sq.split, nearDistance, farDistance),
                                                        farDistance};
    glViewport(0, 0, sq.mapSize, sq.mapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Planes have one side: draw both, and push the depths back against acne.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    std::vector<const SceneMesh*> casters;
    for (int c = 0; c < kShadowCascades; ++c) {
        const auto i = static_cast<std::size_t>(c);
        float texel = 0.0f;
        const glm::mat4 lightViewProjection =
            fitShadow(*f.camera, f.aspect, f.lightDirection, slices[i], slices[i + 1], sq.mapSize, texel);
        f.shadow.viewProjection[i] = lightViewProjection;
        f.shadow.far[i] = slices[i + 1];
        f.shadow.texel[i] = texel;
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFramebuffers[i].get());
        glClear(GL_DEPTH_BUFFER_BIT);
        // The light's volume: the cascade's box, reaching back towards the sun for casters off the view.
        const ViewVolume volume(lightViewProjection);
        casters.clear();
        // Each cascade makes its own choice, so a mesh near the split can be drawn into both maps.
        for (const SceneMesh& m : f.opaque)
            if (m.renderer->castShadows && volume.intersects(m.bounds)) casters.push_back(&m);
        // Sorted by mesh alone, as the depth-only program has no texture to change between calls.
        std::sort(casters.begin(), casters.end(),
                  [](const SceneMesh* a, const SceneMesh* b) { return a->renderer->mesh < b->renderer->mesh; });
        // Selected again for each cascade, because the models drawn at the end of the previous one
        // may leave another program in use.
        glUseProgram(g.shadow.get());
        setMat4(g.shadow, "uViewProjection", lightViewProjection);
        drawBatches(g.meshes, g.instances.get(), casters, -1, m_instancing, m_stats);
        // A mesh that falls into both cascades counts twice.
        m_stats.shadowCasters += static_cast<int>(casters.size());
        g.models->drawShadows(lightViewProjection, m_stats);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Set only now that both layers are filled and their matrices, distances and texel sizes are
    // stored.
    f.shadow.enabled = true;
    m_stats.shadows = true;
    // Back to the offscreen target and its size; without the viewport the scene would be drawn at
    // the size of the shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, g.target.get());
    glViewport(0, 0, f.size.x, f.size.y);
}

void Renderer::drawMeshPass(Frame& f) {
    Gpu& g = *m_gpu;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Triangles wind clockwise on screen seen from outside (the frame is left-handed).
    glFrontFace(GL_CW);
    // Has to come before the uniforms, which go to the program in use, those of setShadowUniforms
    // included.
    glUseProgram(g.lit.get());
    setMat4(g.lit, "uViewProjection", f.viewProjection);
    setVec3(g.lit, "uLightDirection", f.lightDirection);
    setVec3(g.lit, "uLightColor", f.lightColour);
    setVec3(g.lit, "uAmbient", f.ambient);
    setVec3(g.lit, "uCameraPosition", f.eyePosition);
    setVec3(g.lit, "uFogColor", f.fogColour);
    setVec2(g.lit, "uFog", f.fog);
    setInt(g.lit, "uTexture", 0);
    setShadowUniforms(g.lit.get(), f.shadow);
    const GLint uTextured = uniform(g.lit, "uTextured");
    // The shadow pass left unit 1 active; drawBatches binding a surface texture there would name
    // the wrong unit for uTexture.
    glActiveTexture(GL_TEXTURE0);

    const ViewVolume volume(f.viewProjection);
    // Keeps the order of the list it is given, which the transparent pass depends on, and returns
    // pointers into that list.
    const auto visible = [&](const std::vector<SceneMesh>& all) {
        std::vector<const SceneMesh*> seen;
        for (const SceneMesh& m : all) {
            if (volume.intersects(m.bounds)) seen.push_back(&m);
            else ++m_stats.meshesCulled;
        }
        m_stats.meshesDrawn += static_cast<int>(seen.size());
        return seen;
    };
    // Sorted for few calls rather than by depth, which the depth test permits for opaque surfaces.
    std::vector<const SceneMesh*> opaque = visible(f.opaque);
    std::sort(opaque.begin(), opaque.end(), byMeshThenTexture);
    drawBatches(g.meshes, g.instances.get(), opaque, uTextured, m_instancing, m_stats);

    // Carries the same light, fog and cascades as the meshes got, so that models match them; it
    // can be filled only after the shadow pass.
    const ModelDrawFrame modelFrame{f.viewProjection, f.lightDirection, f.lightColour, f.ambient,
                                    f.eyePosition, f.fogColour, f.fog, f.shadow};
    // Before anything transparent, so that the depth of solid models is there to hide what lies
    // behind them.
    g.models->drawOpaque(modelFrame, m_stats);

    // Far to near; neighbours on one mesh and texture still share a call, drawn in their order.
    std::stable_sort(f.transparent.begin(), f.transparent.end(),
                     [](const SceneMesh& a, const SceneMesh& b) { return a.distance > b.distance; });
    // Taken after the sort: sorting moves the items themselves, and pointers gathered earlier
    // would then refer to others.
    const std::vector<const SceneMesh*> transparent = visible(f.transparent);
    if (!transparent.empty()) {
        // The models have been drawn since the lit program was last used; its uniforms are kept
        // with the program and need no second setting.
        glUseProgram(g.lit.get());
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent meshes are hidden by solid ones but leave no depth, so they do not cut out
        // things drawn later behind them.
        glDepthMask(GL_FALSE);
        drawBatches(g.meshes, g.instances.get(), transparent, uTextured, m_instancing, m_stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    g.models->drawTransparent(modelFrame, m_stats);
    // The camera-facing quads and the full-screen triangle wind counter-clockwise on screen, and
    // with clockwise as the front they would vanish if culling stayed on.
    glDisable(GL_CULL_FACE);
}

} // namespace df
