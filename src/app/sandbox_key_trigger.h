// The sandbox's key trigger: raises an event the frame a named button of the touch-input kit goes down
// (the ragdoll drops on it).
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <string>

namespace df::app {

class SandboxKeyTrigger : public Behaviour {
    DF_TYPE(SandboxKeyTrigger)
public:
    static void describe(TypeBuilder<SandboxKeyTrigger>& type);

    void update() override;

    std::string buttonName = "Jump"; // a button of the input map
    bool once = true;                // fires the first time only, then disables itself
    Event onPressed;
    int fired = 0;
};

} // namespace df::app
