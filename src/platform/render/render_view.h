// What the passes share with everything they draw: the volume a pass sees (for culling by world bounds)
// and the shadow cascades a lit program samples (the GLSL is shaders::kShadowSampling).
#pragma once

#include <glm/glm.hpp>

#include <array>

namespace df {

// A box in world space, axis aligned.
struct WorldBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// A box in an object's own frame carried through its matrix: the world box around its eight corners.
WorldBounds transformBounds(const WorldBounds& local, const glm::mat4& model);

// The six planes of a view-projection's clip volume (OpenGL's -1..1 depth): for the camera a frustum,
// for the sun's orthographic projection a box.
class ViewVolume {
public:
    ViewVolume() = default;
    explicit ViewVolume(const glm::mat4& viewProjection);

    // False only when the box lies wholly outside one of the planes (so a box near a corner outside
    // the volume may still count as in: drawn, never wrongly dropped).
    bool intersects(const WorldBounds& box) const;

private:
    std::array<glm::vec4, 6> m_planes{}; // xyz inward normal, w offset: inside where dot(n, p) + w >= 0
};

constexpr int kShadowCascades = 2;

// The shadow cascades as a lit program reads them (setShadowUniforms), the map on texture unit 1.
struct ShadowUniforms {
    bool enabled = false;
    std::array<glm::mat4, kShadowCascades> viewProjection{}; // world to each cascade's light clip space
    std::array<float, kShadowCascades> far{};                // view depth, metres, where each cascade ends
    std::array<float, kShadowCascades> texel{};              // metres a texel covers in each
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    float texelUv = 1.0f; // one texel in texture coordinates
    int pcfRadius = 1;    // filter taps each way of the centre one
};

// Sets the uniforms of shaders::kShadowSampling on `program`, which must be the one in use.
void setShadowUniforms(unsigned program, const ShadowUniforms& shadow);

} // namespace df
