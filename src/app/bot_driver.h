// BotDriver: with --bot, a scripted player plays: the player of every scene that has one is handed to an
// FpsBot as the scene comes up (the sky-diver of a sky-dive to a DiverBot, the helicopter of a flight to a
// HeliBot), and the buttons that move the game on are tapped on the screen as a person taps them, headless
// and in the window alike: in the menus play, select on the character shown, the highest open level and
// select on weapon selection; in a mission the objectives' confirmation, the complete dialog's next and the
// reward chest's open and claim. Buttons are known by the operation their click calls, not by their names.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"

namespace df {
class FpsPlayer;
class HelicopterController;
class SkyDiver;
} // namespace df

namespace df::app {

class BotDriver : public WorldSystem {
public:
    // `playsMenus` false: the menus' controls are left alone, so a run of one mission ends on the menu it
    // comes back to.
    explicit BotDriver(World& world, bool playsMenus = true) : m_world(world), m_playsMenus(playsMenus) {}

    // Before the frame's starts, so a bot added here starts in the same frame as a freshly loaded player.
    void inputStep() override;

private:
    void handPlayerToBot();
    void handDiverToBot();
    void handHelicopterToBot();
    // A tap, through the scripted input, on the button on the screen, not covered, that goes furthest
    // toward a mission (or on through one). In the window the script plays on top of the window's devices,
    // so the taps take the same pointer routing as a person's while the person's own input still counts.
    void tapOnward();

    World& m_world;
    bool m_playsMenus;
    Handle<FpsPlayer> m_player;                // the player last handed to a bot
    Handle<SkyDiver> m_diver;                  // the sky-diver last handed to a bot
    Handle<HelicopterController> m_helicopter; // the helicopter last handed to a bot
    double m_nextLookAt = 0.0;                 // real time of the next search while there is no player
    double m_nextTapAt = 0.0;                  // real time of the next look for a button to tap
};

} // namespace df::app
