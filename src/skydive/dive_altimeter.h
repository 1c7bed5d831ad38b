// DiveAltimeter: the sky-dive's heads-up reading: the diver's height above the ground below it and how fast
// it falls, as a wrist altimeter would show them. The panel shows once the diver is falling and goes at
// touchdown.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class Rigidbody;
class Text;

class DiveAltimeter : public Behaviour {
    DF_TYPE(DiveAltimeter)

public:
    static void describe(TypeBuilder<DiveAltimeter>& type);

    // The longest look down for the ground, metres: higher than this shows the height above the world's 0.
    static constexpr float kMaxGroundRay = 5000.0f;

    Handle<Rigidbody> diver;  // the diver's body
    Handle<GameObject> panel; // shown while the diver falls
    Handle<Text> height;      // "1,150 m"
    Handle<Text> speed;       // "57 m/s"

    // "1,150 m", "85 m", "0 m": whole metres with thousands marked.
    static std::string heightLabel(float metres);

    void lateUpdate() override;
};

} // namespace df
