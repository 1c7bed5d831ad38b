// Hands each scene's player to a scripted player, and taps a mission on through its dialogs.
#include "app/bot_driver.h"

#include "controls/heli_bot.h"
#include "controls/helicopter_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_player.h"
#include "platform/render/imgui_layer.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "skydive/diver_bot.h"
#include "skydive/sky_diver.h"

#include <algorithm>
#include <string_view>

namespace df::app {

namespace {
constexpr double kLookInterval = 0.25; // real seconds between searches while no scene has a player
// Real seconds between two taps at most: about as quick as a person reads a dialog and taps on.
constexpr double kTapInterval = 0.5;
constexpr int kTapFinger = 7;
// The operations of the buttons that take a mission onward: the objectives' OK, the complete dialog's
// next, and the reward chest's open and claim controls.
constexpr std::string_view kOnwardOperations[] = {"Ok_dailoug_pressed", "NextButtonNewForChest", "ChestBoxOpener",
                                                  "next_button_pressed"};

bool takesMissionOnward(const Button& button) {
    return std::ranges::any_of(button.onClick.bindings(), [](const EventBinding& binding) {
        return binding.op && std::ranges::find(kOnwardOperations, binding.op->name()) != std::end(kOnwardOperations);
    });
}
} // namespace

void BotDriver::inputStep() {
    handPlayerToBot();
    tapOnward();
}

void BotDriver::handPlayerToBot() {
    if (m_player || m_diver || m_helicopter) return;
    const double now = m_world.time().unscaledTime();
    if (now < m_nextLookAt) return;
    m_nextLookAt = now + kLookInterval;
    FpsPlayer* player = m_world.findObjectOfType<FpsPlayer>();
    if (!player) {
        handDiverToBot();
        if (!m_diver) handHelicopterToBot();
        return;
    }
    m_player = player;
    if (!player->gameObject().getComponent<FpsBot>()) player->gameObject().addComponent<FpsBot>();
    log::notice("dropfront: the scripted player plays \"" + player->gameObject().name() + "\"");
}

void BotDriver::handDiverToBot() {
    for (SkyDiver* diver : m_world.findObjectsOfType<SkyDiver>()) {
        // The player's diver, not an enemy falling beside it.
        if (!diver->gameObject().compareTag("Diver") || dynamic_cast<EnemySkyDiver*>(diver)) continue;
        m_diver = diver;
        if (!diver->gameObject().getComponent<DiverBot>()) diver->gameObject().addComponent<DiverBot>();
        log::notice("dropfront: the scripted player dives as \"" + diver->gameObject().name() + "\"");
        return;
    }
}

void BotDriver::handHelicopterToBot() {
    HelicopterController* helicopter = m_world.findObjectOfType<HelicopterController>();
    if (!helicopter) return;
    m_helicopter = helicopter;
    if (!helicopter->gameObject().getComponent<HeliBot>()) helicopter->gameObject().addComponent<HeliBot>();
    log::notice("dropfront: the scripted player flies \"" + helicopter->gameObject().name() + "\"");
}

void BotDriver::tapOnward() {
    // A full-screen advert in the window takes every tap a person makes until it is closed.
    if (const ImGuiLayer* layer = m_world.system<ImGuiLayer>(); layer && layer->interfaceCovered()) return;
    const double now = m_world.time().unscaledTime();
    if (now < m_nextTapAt) return;
    m_nextTapAt = now + kTapInterval;
    ScriptedInput& script = TouchInput::of(m_world).script();
    if (script.pending() > 0) return;
    const UiEventSystem& ui = UiEventSystem::of(m_world);
    for (Button* button : m_world.findObjectsOfType<Button>()) {
        if (!button->interactable() || !button->enabled() || !takesMissionOnward(*button)) continue;
        const RectTransform* rect = button->gameObject().getComponent<RectTransform>();
        if (!rect) continue;
        const glm::vec2 centre = rect->screenRect().center();
        // Under the loading overlay or another dialog a person could not reach it either.
        if (ui.controlAt(centre) != button) continue;
        const std::uint64_t frame = m_world.time().frameCount() + 1;
        script.touchDown(frame, kTapFinger, centre).touchUp(frame + 1, kTapFinger);
        log::notice("dropfront: the scripted player taps \"" + button->gameObject().name() + "\"");
        return;
    }
}

} // namespace df::app
