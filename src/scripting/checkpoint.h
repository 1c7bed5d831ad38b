// Checkpoint: a volume that notes being passed. Anything entering writes "Activate" to the log and raises
// CheckpointActivated for whatever the level binds to it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"

namespace df {

class Collider;

class Checkpoint : public Behaviour {
    DF_TYPE(Checkpoint)

public:
    static void describe(TypeBuilder<Checkpoint>& type);

    Event CheckpointActivated; // raised on every entry; the game itself binds nothing to it

    void onTriggerEnter(Collider& other) override;
};

} // namespace df
