// HeliGauges: the helicopter's heads-up readings: the engine force, the height above what lies below, the
// speed, and how far and which way the landing zone is.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <string>

namespace df {

class HelicopterController;
class Image;
class Text;

class HeliGauges final : public Behaviour {
    DF_TYPE(HeliGauges)

public:
    static void describe(TypeBuilder<HeliGauges>& type);

    // The longest look down for the ground, metres.
    static constexpr float kMaxGroundRay = 1000.0f;

    Handle<HelicopterController> craft;
    Handle<Image> engineBar;        // a filled image: the engine force over its highest
    Handle<Text> engineText;        // "ENGINE 72%"
    Handle<Text> height;            // "24 m" above the ground below the craft
    Handle<Text> speed;             // "88 km/h"
    Handle<GameObject> destination; // the landing zone
    Handle<Text> distance;          // "LZ 640 m"
    // A picture pointing up unturned: turned so that it points to the destination, seen from the craft as
    // it heads (straight ahead is up, to its right is right).
    Handle<Image> pointer;

    // "ENGINE 72%" for an engine force of 36.
    static std::string engineLabel(float engineForce);
    // The pointer's turn in degrees clockwise from up for a destination `offset` metres away on the world's
    // axes from a craft heading `yawDegrees`.
    static float pointerTurn(glm::vec3 offset, float yawDegrees);

    void lateUpdate() override;
};

} // namespace df
