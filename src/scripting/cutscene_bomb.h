// cutscenebomb: the bomb cut scene's volume. The player walking in loses control, the cut scene's camera and
// effects come on with a line of dialogue, and the mission completes a few seconds later.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class Collider;

// On an object with a trigger collider; the references are set in the scene.
class cutscenebomb : public Behaviour {
    DF_TYPE(cutscenebomb)

public:
    static void describe(TypeBuilder<cutscenebomb>& type);

    // Real seconds the line stays up (the cut scene runs on under a pause), then scaled seconds until the
    // complete dialog.
    static constexpr double kDialogueSeconds = 5.0;
    static constexpr float kCompleteDelaySeconds = 4.0f;

    Handle<GameObject> Next_point_spawn; // the cut scene's objects, switched on when the player enters
    std::string Dialouge_text;           // the line shown in the conversation box
    Handle<GameObject> Player_Canvas;    // the player's on-screen controls, hidden
    Handle<GameObject> Player;           // the first-person player, switched off

    void onTriggerEnter(Collider& other) override;

    // The line's time, then the mission's end handed to the controller.
    Routine Dialouge();
};

} // namespace df
