// Selectable: a control that stops being pressed when it cannot answer any more.
#include "platform/ui/selectable.h"

namespace df {

void Selectable::setInteractable(bool interactable) {
    m_interactable = interactable;
    if (!interactable && m_pressCount > 0) {
        m_pressCount = 0;
        onPressCancelled();
    }
}

void Selectable::onDisable() {
    if (m_pressCount > 0) {
        m_pressCount = 0;
        onPressCancelled();
    }
}

} // namespace df
