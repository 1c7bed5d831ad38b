// The sky-dive types: the follow camera and its shake, the divers, companions and landing, and the dive's
// heads-up reading, and the scripted player's sky-dive.
#include "skydive/skydive_types.h"

#include "platform/engine/schema.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "skydive/dive_altimeter.h"
#include "skydive/diver_bot.h"

namespace df {

void DiveAltimeter::describe(TypeBuilder<DiveAltimeter>& type) {
    type.field("diver", &DiveAltimeter::diver)
        .field("panel", &DiveAltimeter::panel)
        .field("height", &DiveAltimeter::height)
        .field("speed", &DiveAltimeter::speed);
}

void DiverBot::describe(TypeBuilder<DiverBot>& type) { type.field("aimSpread", &DiverBot::aimSpread); }

void registerSkydiveTypes(TypeRegistry& registry) {
    registerCameraTypes(registry);
    registerDiverTypes(registry);
    registry.component<DiveAltimeter>("DiveAltimeter");
    registry.component<DiverBot>("DiverBot");
}

} // namespace df
