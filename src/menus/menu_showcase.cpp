// MenuShowcase: the chosen commando on the stand under the main-menu panel.
#include "menus/menu_showcase.h"

#include "platform/engine/prefs_store.h"
#include "progress/my_game_constants.h"

#include <algorithm>

namespace df {

void MenuShowcase::lateUpdate() {
    const GameObject* shownWith = panel.get();
    if (!shownWith || !shownWith->activeInHierarchy()) {
        show(-1);
        return;
    }
    // The choice is read once each time the panel comes up: it only changes on the character screen.
    if (m_shown >= 0 || figures.empty()) return;
    const int chosen = world().prefs().getInt(MyGameConstants::prev_robot, 0);
    show(std::clamp(chosen, 0, static_cast<int>(figures.size()) - 1));
}

void MenuShowcase::onDisable() { show(-1); }

void MenuShowcase::show(int index) {
    if (index == m_shown) return;
    for (std::size_t i = 0; i < figures.size(); ++i)
        if (GameObject* figure = figures[i].get()) figure->setActive(static_cast<int>(i) == index);
    m_shown = index;
}

} // namespace df
