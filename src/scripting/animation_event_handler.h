// AnimationEventHandler: what a dialogue animation's end event calls on the object it plays on.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

namespace df {

class AnimationEventHandler : public Behaviour {
    DF_TYPE(AnimationEventHandler)

public:
    static void describe(TypeBuilder<AnimationEventHandler>& type);

    // Switches on every direct child of the object, in child order.
    void DialogueAnimationCompleted();
};

} // namespace df
