// The camera the scene is seen through: lens, clear mode, and the matrices and screen conversions of
// the game's left-handed frame (+X right, +Y up, +Z forward).
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace df {

enum class CameraClearFlags : std::uint8_t {
    Sky,        // the gradient of the scene's RenderSettings
    SolidColor, // backgroundColor
};

// A half line from a point: the world positions origin + direction * t for t >= 0.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
};

class Camera : public Behaviour {
    DF_TYPE(Camera)

public:
    static void describe(TypeBuilder<Camera>& type);

    float fieldOfView = 60.0f;    // vertical, degrees
    float nearClipPlane = 0.1f;   // metres
    float farClipPlane = 1000.0f; // metres
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // The first enabled camera on an active object tagged "MainCamera"; null when there is none.
    static Camera* main(World& world);

    // World to camera space: the camera at the origin looking along +Z, +Y up (scale ignored).
    glm::mat4 viewMatrix() const;
    // Camera space to clip space; depth from near to far maps to -1..1 (OpenGL's range).
    glm::mat4 projectionMatrix(float aspect) const;
    // A world point as (pixel x, pixel y, metres in front of the camera); pixels from the bottom left,
    // y up. Points behind the camera give a negative z.
    glm::vec3 worldToScreen(glm::vec3 world, glm::vec2 screenSize) const;
    // The ray from the camera through a pixel (bottom left origin, y up), starting on the near plane.
    Ray screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;
};

} // namespace df
