// Quadratic air drag on the nearest rigid body on its object or above, every physics step: along each of the
// object's own axes, F = −½ ρ A |v| v with v the body's velocity along that axis. A skydiver's body, a
// canopy on a child that switches on when it opens: each pushes the same body, in its own axes. Worked out
// one after another on the velocity the ones before leave, no drag reverses the body's velocity along its
// axes in a step, and drags sharing their axes never do together.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace df {

class Rigidbody;

class AirDrag final : public Behaviour {
    DF_TYPE(AirDrag)

public:
    static void describe(TypeBuilder<AirDrag>& type);
    static constexpr float kSeaLevelAirDensity = 1.225f; // kg/m³

    glm::vec3 area{0.0f};                   // m² facing motion along the object's x, y and z
    float airDensity = kSeaLevelAirDensity; // kg/m³
    float deploySeconds = 0.0f;             // 0: the whole area at once; else it grows from 0 over this long

    // The area pushing now: `area` once deployed, a share of it while it grows (game time since enabling).
    glm::vec3 currentArea() const;
    // The body the drag pushes: the nearest one on this object or above that is in the physics world.
    Rigidbody* body() const;

    void onEnable() override;
    void fixedUpdate() override;

private:
    static constexpr std::uint64_t kNoStep = ~std::uint64_t{0};

    // Brings the deployment up to the current physics step, once per step, whichever drag asks first.
    void advance();
    // The velocity (world axes) after this drag's step on a body of `mass` kilograms moving at `velocity`.
    glm::vec3 slowed(const glm::vec3& velocity, float mass, float dt) const;

    float m_deployedSeconds = 0.0f; // physics time since the drag was last enabled
    float m_stepShare = 1.0f;       // the share of `area` pushing in the current step
    std::uint64_t m_advancedStep = kNoStep;
    std::vector<AirDrag*> m_drags; // this step's drags on the body, when this one pushes for them
};

} // namespace df
