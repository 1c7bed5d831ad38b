// ClickSound: a control's click through the live sound manager, for controls whose own operations play
// none (a button that only shows or hides dialogs).
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df {

class ClickSound : public Behaviour {
    DF_TYPE(ClickSound)

public:
    static void describe(TypeBuilder<ClickSound>& type);

    // Plays the sound manager's click, when a sound manager exists.
    void buttonClickSound();
};

} // namespace df
