// Sphere collider shapes.
#include "platform/physics/sphere_collider.h"

#include "platform/physics/detail/shapes.h"

namespace df {

// Builds a sphere's Bullet shape and its volume from one scaled radius, so the two agree. Setters
// store the field before shapeChanged(), so that a rebuild reads the new value.
void SphereCollider::setCenter(const glm::vec3& c) {
    center = c;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius = r;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const glm::vec3& scale) const {
    return detail::makeSphere(detail::sphereRadius(radius, scale));
}

float SphereCollider::volume(const glm::vec3& scale) const {
    return detail::sphereVolume(detail::sphereRadius(radius, scale));
}

} // namespace df
