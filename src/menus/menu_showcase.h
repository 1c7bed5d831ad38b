// MenuShowcase: the commando the player has chosen, on the main menu's stand while the main-menu panel
// shows, so the base behind the menu is never an empty turntable.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <vector>

namespace df {

class MenuShowcase : public Behaviour {
    DF_TYPE(MenuShowcase)

public:
    static void describe(TypeBuilder<MenuShowcase>& type);

    Handle<GameObject> panel;                // the figure shows while this is active in the hierarchy
    std::vector<Handle<GameObject>> figures; // one per commando, in the order of the character screen

    void lateUpdate() override;
    void onDisable() override;

    // The figure showing now, or -1.
    int shown() const { return m_shown; }

private:
    void show(int index);

    int m_shown = -1;
};

} // namespace df
