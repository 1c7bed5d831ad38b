// An axis-aligned box in world space (metres), as colliders report their extent.
#pragma once

#include <glm/glm.hpp>

namespace df {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    // Points on the faces count as inside.
    bool contains(const glm::vec3& point) const;
    bool intersects(const Bounds& other) const;
};

} // namespace df
