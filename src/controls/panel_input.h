// PanelInput: the helicopter panel's commands from the input map, so that a keyboard, a gamepad and the
// panel's own on-screen buttons all fly the craft the same way.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"

namespace df {

class ControlPanel;

// The four engine and turn buttons of the input map call the panel's press and release operations on
// their edges. The two steering axes (keys and the gamepad's left stick) work as the panel's direction
// buttons: held past the panel's joystick thresholds they press the direction once per frame, after the
// panel's own joystick step, so a deflected on-screen stick and a held key add up and neither cancels
// the other. Runs after every frame's updates.
class PanelInput final : public Behaviour {
    DF_TYPE(PanelInput)

public:
    static void describe(TypeBuilder<PanelInput>& type);

    // The input map's names (assets/input.json).
    static constexpr const char* kUpButton = "Heli Up";
    static constexpr const char* kDownButton = "Heli Down";
    static constexpr const char* kTurnLeftButton = "Heli Turn Left";
    static constexpr const char* kTurnRightButton = "Heli Turn Right";
    static constexpr const char* kSteerX = "Heli Steer X";
    static constexpr const char* kSteerY = "Heli Steer Y";

    Handle<ControlPanel> panel; // the panel these commands go to

    void lateUpdate() override;
    void onDisable() override; // lets go of what it held, so no command sticks

private:
    // Calls press or release when `held` differs from what the panel was last told.
    void edge(bool held, bool& was, void (ControlPanel::*press)(), void (ControlPanel::*release)());

    bool m_up = false;
    bool m_down = false;
    bool m_turnLeft = false;
    bool m_turnRight = false;
};

} // namespace df
