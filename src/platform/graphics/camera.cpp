// Camera matrices and screen conversions, and how the main camera is found.
#include "platform/graphics/camera.h"

#include "platform/engine/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace df {

// Picks the main camera and converts between world points and pixels. worldToScreen runs a point
// through the view and projection matrices, while screenPointToRay goes the other way straight
// from the field of view, without inverting a matrix. Both read the object's current position and
// rotation on each call, so nothing is cached.
Camera* Camera::main(World& world) {
    for (GameObject* object : world.findObjectsWithTag("MainCamera")) {
        if (!object->activeInHierarchy()) continue;
        for (Camera* camera : object->getComponents<Camera>()) {
            if (camera->enabled()) return camera;
        }
    }
    return nullptr;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps the far plane beyond the near one, since equal planes would make the projection divide
    // by zero.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

glm::vec3 Camera::worldToScreen(glm::vec3 world, glm::vec2 screenSize) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix(screenSize.x / screenSize.y) * view;
    // In this projection w equals the depth ahead of the camera, so a point level with it would
    // otherwise divide by zero.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {(ndc * 0.5f + 0.5f) * screenSize, view.z};
}

Ray Camera::screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const {
    // Maps pixels to -1..1: x 600 on a screen 800 wide gives 0.5.
    const glm::vec2 ndc = pixel / screenSize * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = screenSize.x / screenSize.y;
    // The point on the plane one metre ahead, in camera space; scaled by the near distance it lies on
    // the near plane.
    const glm::vec3 ahead(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f);
    const Transform& t = transform();
    const glm::quat rotation = t.rotation();
    return {t.position() + rotation * (ahead * nearClipPlane), glm::normalize(rotation * ahead)};
}

} // namespace df
