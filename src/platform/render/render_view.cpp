// Culling volumes and the shadow cascades' uniforms.
#include "platform/render/render_view.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace df {

WorldBounds transformBounds(const WorldBounds& local, const glm::mat4& model) {
    // The centre moves with the matrix; the half size is the sum of the absolute columns it reaches.
    const glm::vec3 centre = (local.min + local.max) * 0.5f;
    const glm::vec3 half = (local.max - local.min) * 0.5f;
    const glm::vec3 at = glm::vec3(model * glm::vec4(centre, 1.0f));
    // A half size of (1, 2, 0.5) turned a quarter about z gives a reach of (2, 1, 0.5). Taking
    // absolute values keeps the reach positive when the matrix mirrors.
    const glm::vec3 reach = glm::abs(glm::vec3(model[0])) * half.x + glm::abs(glm::vec3(model[1])) * half.y +
                            glm::abs(glm::vec3(model[2])) * half.z;
    return {at - reach, at + reach};
}

ViewVolume::ViewVolume(const glm::mat4& m) {
    // glm indexes by column first, so a row has to be gathered across the four columns.
    const auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    // A clip-space point is inside where x, y and z lie between -w and w; w + x >= 0 is one such
    // side, written as a plane on world points.
    m_planes = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (glm::vec4& p : m_planes) {
        const float length = glm::length(glm::vec3(p));
        // Dividing by a positive length leaves the sign of the test alone; a plane with no normal
        // is kept as it is.
        if (length > 0.0f) p /= length;
    }
}

bool ViewVolume::intersects(const WorldBounds& box) const {
    for (const glm::vec4& p : m_planes) {
        // The corner furthest along the plane's inward normal.
        const glm::vec3 far(p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                            p.z >= 0.0f ? box.max.z : box.min.z);
        // If even this corner is outside, the whole box is. A default volume has all-zero planes,
        // gives 0 here and accepts any box.
        if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
    }
    return true;
}

void setShadowUniforms(unsigned program, const ShadowUniforms& s) {
    const auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
    glUniform1i(at("uShadows"), s.enabled ? 1 : 0);
    // Unit 0 is left to the surface's own texture.
    glUniform1i(at("uShadowMap"), 1);
    glUniformMatrix4fv(at("uShadowViewProjection"), kShadowCascades, GL_FALSE, glm::value_ptr(s.viewProjection[0]));
    glUniform1fv(at("uCascadeFar"), kShadowCascades, s.far.data());
    glUniform1fv(at("uCascadeTexel"), kShadowCascades, s.texel.data());
    glUniform3fv(at("uCameraForward"), 1, glm::value_ptr(s.cameraForward));
    glUniform1f(at("uShadowTexel"), s.texelUv);
    glUniform1i(at("uPcfRadius"), s.pcfRadius);
}

} // namespace df
