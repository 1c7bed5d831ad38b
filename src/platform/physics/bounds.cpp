// Axis-aligned boxes.
#include "platform/physics/bounds.h"

namespace df {

bool Bounds::contains(const glm::vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

// The boxes must overlap on all three axes at once; the comparisons are inclusive, so boxes that
// only share a face intersect.
bool Bounds::intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
}

} // namespace df
