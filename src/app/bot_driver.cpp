// Hands each scene's player to a scripted player.
#include "app/bot_driver.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_player.h"

namespace df::app {

namespace {
constexpr double kLookInterval = 0.25; // real seconds between searches while no scene has a player
}

void BotDriver::inputStep() {
    if (m_player) return;
    const double now = m_world.time().unscaledTime();
    if (now < m_nextLookAt) return;
    m_nextLookAt = now + kLookInterval;
    FpsPlayer* player = m_world.findObjectOfType<FpsPlayer>();
    if (!player) return;
    m_player = player;
    if (!player->gameObject().getComponent<FpsBot>()) player->gameObject().addComponent<FpsBot>();
    log::info("dropfront: the scripted player plays \"" + player->gameObject().name() + "\"");
}

} // namespace df::app
