// How a collider's surface slides and bounces: friction and bounciness, and how two surfaces that meet
// combine theirs.
#pragma once

#include <cstdint>

namespace df {

// How the values of two touching surfaces make the pair's. When the two ask for different modes the later
// one in this list wins: Maximum over Multiply over Minimum over Average.
enum class PhysicsMaterialCombine : std::uint8_t { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float dynamicFriction = 0.6f; // friction coefficient while sliding, 0 (ice) and up
    float staticFriction = 0.6f;  // friction coefficient that holds a resting contact in place
    float bounciness = 0.0f;      // share of the approach speed kept when bouncing off: 0 to 1
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

    bool operator==(const PhysicsMaterial&) const = default;
};

// The mode two surfaces combine by: the one of higher precedence.
constexpr PhysicsMaterialCombine combineModeOf(PhysicsMaterialCombine a, PhysicsMaterialCombine b) {
    return a > b ? a : b;
}

// The pair's value from each surface's.
float combineMaterialValues(PhysicsMaterialCombine mode, float a, float b);

} // namespace df
