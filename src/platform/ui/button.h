// Buttons: a click event, and press and release events for controls that act while held.
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/ui/selectable.h"

namespace df {

class Button : public Selectable {
    DF_TYPE(Button)

public:
    static void describe(TypeBuilder<Button>& type);

    Event onClick;   // pressed and released on the button
    Event onPress;   // a pointer went down on it
    Event onRelease; // that pointer went up, wherever it is; also when a held button stops answering

protected:
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerClick(const PointerEvent& event) override;
    void onPressCancelled() override;
};

} // namespace df
