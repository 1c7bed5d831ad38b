// The sandbox's way out: an operation events bind to (the back key) that asks the game to quit.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df::app {

class SandboxQuit : public Behaviour {
    DF_TYPE(SandboxQuit)
public:
    static void describe(TypeBuilder<SandboxQuit>& type);

    // The front end ends its loop after this frame.
    void quit();
};

} // namespace df::app
