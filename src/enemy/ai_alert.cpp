// AIAlert: waking kit enemies, the escort notifier and the companion's cover pose.
#include "enemy/ai_alert.h"

#include "mission/time_script.h"
#include "platform/anim/animation.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/waypoint_mover.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"

#include <string>

namespace df {
namespace {

constexpr double kNotifierDelaySeconds = 0.01; // game time before the notifier shows
constexpr double kNotifierShownSeconds = 3.01; // game time it stays
constexpr int kCoverPoses = 2;                 // Rand is drawn from [0, kCoverPoses)

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

} // namespace

void AIAlert::describe(TypeBuilder<AIAlert>& type) {
    type.field("npcEnemies", &AIAlert::npcEnemies)
        .field("CampanionOnWP", &AIAlert::CampanionOnWP)
        .field("NotifierImageObj", &AIAlert::NotifierImageObj)
        .field("Rand", &AIAlert::Rand)
        .op("AlertEnemies", &AIAlert::AlertEnemies)
        .op("AlertEnemiesOnWayPoints", &AIAlert::AlertEnemiesOnWayPoints)
        .op("AlertCampanion", &AIAlert::AlertCampanion);
}

void AIAlert::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) AlertEnemies();
}

void AIAlert::AlertEnemies() {
    for (const Handle<KitNpc>& enemy : npcEnemies) {
        if (KitNpc* npc = enemy.get()) npc->gameObject().setActive(true);
    }
    world().destroy(gameObject());
}

void AIAlert::AlertEnemiesOnWayPoints(int i) {
    KitNpc* enemy = enemyAt(i, "AlertEnemiesOnWayPoints");
    if (!enemy) return;
    enemy->gameObject().setActive(true);
    showMessage(kClearWayText);
    startRoutine(NotifierImageWait());
    Rand = world().random().range(0, kCoverPoses);
    if (GameObject* companion = CampanionOnWP.get()) {
        if (auto* clips = companion->getComponent<Animation>()) clips->crossFade(Rand == 1 ? "Crouch" : "IdleBag");
        // A pause of 0 holds the companion until AlertCampanion resumes it.
        if (auto* mover = companion->getComponent<WaypointMover>()) mover->pause(0.0f);
    }
}

void AIAlert::AlertCampanion(int j) {
    KitNpc* enemy = enemyAt(j, "AlertCampanion");
    if (!enemy) return;
    if (auto* timer = enemy->gameObject().getComponent<TimeScript>()) {
        timer->Stop = true;
    } else if (!enemy->gameObject().destroyPending()) {
        // An enemy that died into a ragdoll is on its way out, its countdown with it.
        log::warning("AIAlert on " + gameObject().name() + ": enemy " + std::to_string(j) + " (" +
                     enemy->gameObject().name() + ") has no TimeScript to stop");
    }
    showMessage(kWayClearedText);
    startRoutine(NotifierImageWait());
    if (GameObject* companion = CampanionOnWP.get()) {
        if (auto* clips = companion->getComponent<Animation>()) clips->crossFade("WalkWithBag");
        if (auto* mover = companion->getComponent<WaypointMover>()) mover->resume();
    }
}

// Two overlapping runs each hide the panel at their own end.
Routine AIAlert::NotifierImageWait() {
    co_await waitSeconds(kNotifierDelaySeconds);
    setActive(NotifierImageObj, true);
    co_await waitSeconds(kNotifierShownSeconds);
    setActive(NotifierImageObj, false);
}

KitNpc* AIAlert::enemyAt(int index, const char* operation) const {
    if (index < 0 || index >= static_cast<int>(npcEnemies.size())) {
        log::error("AIAlert on " + gameObject().name() + ": " + operation + "(" + std::to_string(index) +
                   ") names no entry of npcEnemies (" + std::to_string(npcEnemies.size()) + " entries)");
        return nullptr;
    }
    KitNpc* enemy = npcEnemies[static_cast<std::size_t>(index)].get();
    if (!enemy) {
        log::error("AIAlert on " + gameObject().name() + ": " + operation + "(" + std::to_string(index) +
                   ") names an empty entry of npcEnemies");
    }
    return enemy;
}

void AIAlert::showMessage(const char* text) {
    GameObject* notifier = NotifierImageObj.get();
    // The panel is hidden between messages: its label is looked for among inactive objects too.
    if (Text* label = notifier ? notifier->getComponentInChildren<Text>(true) : nullptr) label->setText(text);
}

} // namespace df
