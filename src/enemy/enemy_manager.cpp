// EnemyManager: registration, the singleton and the per-frame tick of every enemy soldier.
#include "enemy/enemy_manager.h"

#include "enemy/enemy_behaviour_ai.h"
#include "platform/engine/world.h"

#include <algorithm>

namespace df {

// Keeps one enemy registry reachable through a static handle and ticks the listed enemies from its
// own update, so an enemy's MyUpdate runs from here only while it is listed.
void EnemyManager::describe(TypeBuilder<EnemyManager>& type) { type.field("enemyList", &EnemyManager::enemyList); }

EnemyManager* EnemyManager::Instance(World& world) {
    // A handle left from another world, or to a registry awaiting destruction, is passed over and
    // replaced by the search below.
    if (EnemyManager* live = instance.get(); live && &live->world() == &world && !live->gameObject().destroyPending())
        return live;
    for (EnemyManager* found : world.findObjectsOfType<EnemyManager>()) {
        if (found->gameObject().destroyPending()) continue;
        instance = found;
        return found;
    }
    return nullptr;
}

void EnemyManager::AddInList(EnemyBehaviourAI* enemy) { enemyList.emplace_back(enemy); }

void EnemyManager::RemoveFromList(EnemyBehaviourAI* enemy) {
    const Handle<EnemyBehaviourAI> wanted(enemy);
    const auto it = std::find(enemyList.begin(), enemyList.end(), wanted);
    // A dead enemy is removed again from its onDestroy, so finding nothing is normal; erase keeps
    // the others' tick order.
    if (it != enemyList.end()) enemyList.erase(it);
}

void EnemyManager::awake() {
    EnemyManager* live = instance.get();
    if (live && live != this && &live->world() == &world() && !live->gameObject().destroyPending()) {
        world().destroy(*this);
        return;
    }
    instance = this;
}

void EnemyManager::update() {
    // An index, unlike an iterator, stays usable if a tick changes the list.
    for (std::size_t i = 0; i < enemyList.size(); ++i) {
        if (EnemyBehaviourAI* enemy = enemyList[i].get()) enemy->MyUpdate();
    }
}

void EnemyManager::onDestroy() {
    // A duplicate removed by awake must not clear the first registry's handle.
    if (instance.get() == this) instance.reset();
}

} // namespace df
