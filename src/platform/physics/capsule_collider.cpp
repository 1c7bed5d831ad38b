// Capsule collider shapes.
#include "platform/physics/capsule_collider.h"

#include "platform/physics/detail/shapes.h"

namespace df {

void CapsuleCollider::setCenter(const glm::vec3& c) {
    center = c;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius = r;
    shapeChanged();
}

// Stores the length as given; the scaled dimensions are worked out only when makeShape or volume
// runs.
void CapsuleCollider::setHeight(float h) {
    height = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction = axis;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const glm::vec3& scale) const {
    // The same helper with the same arguments feeds volume, so the mass share a body gives this
    // collider is reckoned from the capsule that is built here.
    const auto dims = detail::capsuleDimensions(radius, height, direction, scale);
    return detail::makeCapsule(dims.radius, dims.height, dims.axis);
}

float CapsuleCollider::volume(const glm::vec3& scale) const {
    const auto dims = detail::capsuleDimensions(radius, height, direction, scale);
    return detail::capsuleVolume(dims.radius, dims.height);
}

} // namespace df
