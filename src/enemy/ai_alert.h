// AIAlert: a trigger volume that wakes a set of the kit's NPC enemies when the player walks into it, and the
// two escort operations that level events call while a companion carries a bag along its waypoints.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <vector>

namespace df {

class KitNpc;

class AIAlert : public Behaviour {
    DF_TYPE(AIAlert)

public:
    static void describe(TypeBuilder<AIAlert>& type);

    static constexpr const char* kClearWayText = "Clear My Way!Give Cover";
    static constexpr const char* kWayClearedText = "Nice Shot!Way Cleared.";

    std::vector<Handle<KitNpc>> npcEnemies; // the kit enemies this volume wakes; entries may be empty
    // The escorted companion: a clip player with "Crouch", "IdleBag" and "WalkWithBag", and a waypoint mover.
    Handle<GameObject> CampanionOnWP;
    // The notifier panel; the first text label on it or below it shows the message.
    Handle<GameObject> NotifierImageObj;
    std::int32_t Rand = 0; // the last cover pose drawn: 1 "Crouch", 0 "IdleBag"

    // Wakes every listed enemy, then removes the volume so that it fires once.
    void AlertEnemies();
    // Wakes enemy i, asks the player for cover, and holds the companion in a cover pose.
    void AlertEnemiesOnWayPoints(int i);
    // Enemy j's countdown stops, the player is praised and the companion walks on.
    void AlertCampanion(int j);
    // Shows the notifier 0.01 s of game time from now and hides it 3.01 s after that.
    Routine NotifierImageWait();

    void onTriggerEnter(Collider& other) override;

private:
    // The enemy at `index`, with an error naming the volume when the index is outside the list.
    KitNpc* enemyAt(int index, const char* operation) const;
    void showMessage(const char* text);
};

} // namespace df
