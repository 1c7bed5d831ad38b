// Combining two surfaces' friction or bounciness.
#include "platform/physics/physics_material.h"

#include <algorithm>

namespace df {

float combineMaterialValues(PhysicsMaterialCombine mode, float a, float b) {
    switch (mode) {
    case PhysicsMaterialCombine::Minimum: return std::min(a, b);
    case PhysicsMaterialCombine::Multiply: return a * b;
    case PhysicsMaterialCombine::Maximum: return std::max(a, b);
    case PhysicsMaterialCombine::Average: break;
    }
    // Average leaves the switch for this line: 0.2 and 0.6 give 0.4. A mode outside the enum's
    // four values ends here too.
    return (a + b) * 0.5f;
}

} // namespace df
