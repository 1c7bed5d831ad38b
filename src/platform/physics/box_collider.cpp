// Box collider shapes.
#include "platform/physics/box_collider.h"

#include "platform/physics/detail/shapes.h"

namespace df {

void BoxCollider::setCenter(const glm::vec3& c) {
    center = c;
    shapeChanged();
}

void BoxCollider::setSize(const glm::vec3& s) {
    size = s;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const glm::vec3& scale) const {
    // The absolute value keeps a mirrored object's negative scale from giving negative half
    // lengths: a size of 2 at scale -3 becomes 6, then 3.
    return detail::makeBox(glm::abs(size * scale) * 0.5f);
}

float BoxCollider::volume(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(size * scale);
    return s.x * s.y * s.z;
}

} // namespace df
