// PanelInput: the input map's buttons and axes into the helicopter panel's commands.
#include "controls/panel_input.h"

#include "controls/control_panel.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"

namespace df {

void PanelInput::edge(bool held, bool& was, void (ControlPanel::*press)(), void (ControlPanel::*release)()) {
    if (held == was) return;
    was = held;
    if (ControlPanel* p = panel.get()) (p->*(held ? press : release))();
}

void PanelInput::lateUpdate() {
    ControlPanel* p = panel.get();
    if (!p) return;
    const TouchInput& input = TouchInput::of(world());
    edge(input.getButton(kUpButton), m_up, &ControlPanel::SpeedUpPressed, &ControlPanel::SpeedUpReleaseed);
    edge(input.getButton(kDownButton), m_down, &ControlPanel::SpeedDownPressed, &ControlPanel::SpeedDownReleased);
    edge(input.getButton(kTurnLeftButton), m_turnLeft, &ControlPanel::TrunedLeftButtonPressed,
         &ControlPanel::TrunedLeftButtonReleased);
    edge(input.getButton(kTurnRightButton), m_turnRight, &ControlPanel::TrunedRightButtonPressed,
         &ControlPanel::TrunedRightButtonReleased);

    // The direction buttons hold until the panel's next joystick step; pressing them every frame keeps a
    // held key on, and letting go leaves the flag to that step.
    const float x = input.getAxisRaw(kSteerX);
    const float y = input.getAxisRaw(kSteerY);
    if (y > ControlPanel::kForwardThreshold) p->ForwardButtonPressed();
    if (y < ControlPanel::kBackThreshold) p->BackButtonPressed();
    if (x > ControlPanel::kSideThreshold) p->RightButtonPressed();
    if (x < -ControlPanel::kSideThreshold) p->LeftButtonPressed();
}

void PanelInput::onDisable() {
    edge(false, m_up, &ControlPanel::SpeedUpPressed, &ControlPanel::SpeedUpReleaseed);
    edge(false, m_down, &ControlPanel::SpeedDownPressed, &ControlPanel::SpeedDownReleased);
    edge(false, m_turnLeft, &ControlPanel::TrunedLeftButtonPressed, &ControlPanel::TrunedLeftButtonReleased);
    edge(false, m_turnRight, &ControlPanel::TrunedRightButtonPressed, &ControlPanel::TrunedRightButtonReleased);
}

} // namespace df
