// Buttons: pointer events turned into the button's events.
#include "platform/ui/button.h"

namespace df {

void Button::onPointerDown(const PointerEvent&) { onPress.invoke(); }

void Button::onPointerUp(const PointerEvent&) { onRelease.invoke(); }

void Button::onPointerClick(const PointerEvent&) { onClick.invoke(); }

void Button::onPressCancelled() { onRelease.invoke(); }

} // namespace df
