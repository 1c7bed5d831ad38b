// The companions' sway under their canopies, the chosen character's landing model, and the squad handed to
// its leader.
#include "skydive/landing.h"

#include "mission/gameplay_script_handler.h"
#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/kit/squad_leader.h"
#include "progress/my_game_constants.h"

#include <string>

namespace df {

namespace {

// A period: cycles 1 to 24 lean right, 25 to 49 lean left.
constexpr int32_t kLastRightCycle = 24;
// The left half has one cycle more than the right. At 1.5 s of lean and 0.5 s of hang, the 49
// cycles take about 98 s.
constexpr int32_t kLastCycle = 49;
constexpr double kLeanSeconds = 1.5;
constexpr double kHangSeconds = 0.5;
constexpr float kNudgeRate = 15.0f; // per second
// Both nudges share the sign of z. Over a period at a steady frame rate x and y nearly cancel, 24
// steps up against 25 down, while z gains all 49 steps.
constexpr glm::vec3 kRightNudge{0.01f, 0.01f, 0.01f};
constexpr glm::vec3 kLeftNudge{-0.01f, -0.01f, 0.01f};

bool onFirstLevel(const World& world) {
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::of(world);
    return mission && mission->selectedLevel_Prefs == 1;
}

} // namespace

// --- DummyCampanionHandler

void DummyCampanionHandler::start() {
    animComponent = gameObject().getComponent<Animator>();
    startRoutine(DummyCampanionParachute());
}

Routine DummyCampanionHandler::DummyCampanionParachute() {
    // Counting comes first, so the 0 left by cycle 49 becomes 1 here and the period begins again.
    ++counter;
    // A counter the scene or an inspector left outside the period starts a new one: otherwise no cycle
    // would wait, and each would start the next at once for ever.
    if (counter < 1 || counter > kLastCycle) counter = 1;

    const auto setBool = [this](const char* name, bool value) {
        if (Animator* animator = animComponent.get()) animator->setBool(name, value);
    };
    const auto nudge = [this](const glm::vec3& by) {
        Transform& t = transform();
        const glm::vec3 p = t.localPosition();
        // Runs once a cycle, not once a frame. With a frame of 1/60 s the share is 15/60 = 0.25,
        // so a nudge of 0.01 moves the companion 0.0025; a longer frame gives a bigger step.
        t.setLocalPosition(lerp(p, p + by, world().time().deltaTime() * kNudgeRate));
    };

    if (counter <= kLastRightCycle) {
        nudge(kRightNudge);
        setBool("isRight", true);
        setBool("isIdle", false);
        co_await waitSeconds(kLeanSeconds);
        setBool("isIdle", true);
        setBool("isRight", false);
        co_await waitSeconds(kHangSeconds);
    } else {
        nudge(kLeftNudge);
        // The branch is already chosen, so cycle 49 still leans left in full. Resetting before the
        // waits also keeps the counter within the 0 to 48 that its field rule allows.
        if (counter == kLastCycle) counter = 0;
        setBool("isLeft", true);
        setBool("isIdle", false);
        co_await waitSeconds(kLeanSeconds);
        setBool("isLeft", false);
        setBool("isIdle", true);
        co_await waitSeconds(kHangSeconds);
    }
    startRoutine(DummyCampanionParachute());
}

// --- LandingCharacter

void LandingCharacter::awake() {
    // On other levels, or with no mission handler, nothing is shown until something calls the
    // operation.
    if (onFirstLevel(world())) LandingCharOn();
}

void LandingCharacter::LandingCharOn() {
    const int character = world().prefs().getInt(MyGameConstants::characterPrefs, 0);
    // Tested while still signed: a negative number cast to size_t would become a huge index.
    if (character < 0 || character >= static_cast<int>(LandingChars.size())) {
        log::error("LandingCharacter on " + gameObject().name() + ": no landing model for character " +
                   std::to_string(character) + " (LandingChars has " + std::to_string(LandingChars.size()) + ")");
        return;
    }
    if (GameObject* model = LandingChars[static_cast<std::size_t>(character)].get()) model->setActive(true);
}

// --- SquadMemberSetter

void SquadMemberSetter::awake() {
    SquadLeader* leader = captain.get();
    if (!leader) {
        log::error("SquadMemberSetter on " + gameObject().name() + ": no captain to hand its " +
                   std::to_string(squadMembers.size()) + " squad members to");
        return;
    }
    // The whole list is assigned, so followers the leader already had are replaced, not added to.
    leader->followers = squadMembers;
}

} // namespace df
