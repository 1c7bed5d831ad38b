// EnemyManager: the scene's enemy registry. Every enemy soldier adds itself when the scene starts and
// leaves when it dies; once a frame the registry runs each listed enemy's tick, in registration order.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <vector>

namespace df {

class EnemyBehaviourAI;

class EnemyManager : public Behaviour {
    DF_TYPE(EnemyManager)

public:
    static void describe(TypeBuilder<EnemyManager>& type);

    // The registered enemies, in the order they registered. An entry whose enemy was destroyed without
    // leaving reads as empty and is skipped.
    std::vector<Handle<EnemyBehaviourAI>> enemyList;

    // The live registry of the scene: the one named by `instance`, else the first live EnemyManager on an
    // active object of `world` (which then becomes `instance`); null when the scene has none.
    static EnemyManager* Instance(World& world);
    static inline Handle<EnemyManager> instance;

    // Appends, with no test for a duplicate.
    void AddInList(EnemyBehaviourAI* enemy);
    // Removes the first occurrence; nothing happens when the enemy is not listed.
    void RemoveFromList(EnemyBehaviourAI* enemy);

    // A second registry in a scene removes itself: enemies always reach the first one.
    void awake() override;
    // Ticks every listed enemy once, reading the list's length again before every step.
    void update() override;
    void onDestroy() override;
};

} // namespace df
