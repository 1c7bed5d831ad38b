// BotDriver: with --bot, a scripted player plays: the player of every scene that has one is handed to an
// FpsBot as the scene comes up.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"

namespace df {
class FpsPlayer;
}

namespace df::app {

class BotDriver : public WorldSystem {
public:
    explicit BotDriver(World& world) : m_world(world) {}

    // Before the frame's starts, so a bot added here starts in the same frame as a freshly loaded player.
    void inputStep() override;

private:
    World& m_world;
    Handle<FpsPlayer> m_player; // the player last handed to a bot
    double m_nextLookAt = 0.0;  // real time of the next search while there is no player
};

} // namespace df::app
