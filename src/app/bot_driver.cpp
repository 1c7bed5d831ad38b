// Hands each scene's player to a scripted player, and taps the menus on to a mission and a mission on
// through its dialogs.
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

// What a button does for the road to a mission, from the furthest along: the higher the step, the sooner
// it is tapped when several are on the screen (the level selection opens over the character screen, and
// weapon selection over the level selection).
enum class Step : int {
    None,
    Play,          // the main menu's play
    Character,     // select on the character shown
    Level,         // a level of the selection whose lock is hidden
    OtherWeapon,   // back to the previous weapon, while the one shown is not owned and has no select
    Weapon,        // select on weapon selection
    MissionOnward, // the objectives' OK, the complete dialog's next, the reward chest's open and claim
};

struct Operation {
    std::string_view name;
    Step step;
};
constexpr Operation kOperations[] = {
    {"playButton_new", Step::Play},
    {"SelectClicked", Step::Character},
    {"PlayLevel", Step::Level},
    {"LeftButtonPressed", Step::OtherWeapon},
    {"SelectButtonPressed", Step::Weapon},
    {"Ok_dailoug_pressed", Step::MissionOnward},
    {"NextButtonNewForChest", Step::MissionOnward},
    {"ChestBoxOpener", Step::MissionOnward},
    {"next_button_pressed", Step::MissionOnward},
};

struct Choice {
    Step step = Step::None;
    int level = 0; // for Step::Level: the level the button plays
};

bool better(const Choice& a, const Choice& b) {
    if (a.step != b.step) return a.step > b.step;
    return a.level > b.level;
}

// A level button's lock is its first child; a button whose lock shows plays nothing.
bool locked(const Button& button) {
    const Transform& t = button.gameObject().transform();
    return t.childCount() > 0 && t.child(0).gameObject().activeSelf();
}

Choice classify(const Button& button) {
    Choice best;
    for (const EventBinding& binding : button.onClick.bindings()) {
        if (!binding.op) continue;
        const auto found = std::ranges::find(kOperations, binding.op->name(), &Operation::name);
        if (found == std::end(kOperations)) continue;
        Choice choice{found->step};
        if (found->step == Step::Level) {
            if (binding.dynamic || locked(button)) continue;
            choice.level = binding.argument.asInt();
        }
        if (better(choice, best)) best = choice;
    }
    return best;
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
    Button* chosen = nullptr;
    Choice best;
    glm::vec2 at{0.0f};
    for (Button* button : m_world.findObjectsOfType<Button>()) {
        if (!button->interactable() || !button->enabled()) continue;
        const Choice choice = classify(*button);
        if (choice.step == Step::None || !better(choice, best)) continue;
        if (!m_playsMenus && choice.step != Step::MissionOnward) continue;
        const RectTransform* rect = button->gameObject().getComponent<RectTransform>();
        if (!rect) continue;
        const glm::vec2 centre = rect->screenRect().center();
        // Under the loading overlay or another dialog a person could not reach it either.
        if (ui.controlAt(centre) != button) continue;
        chosen = button;
        best = choice;
        at = centre;
    }
    if (!chosen) return;
    const std::uint64_t frame = m_world.time().frameCount() + 1;
    script.touchDown(frame, kTapFinger, at).touchUp(frame + 1, kTapFinger);
    log::notice("dropfront: the scripted player taps \"" + chosen->gameObject().name() + "\"");
}

} // namespace df::app
