// maptrigger: the next waypoint and the radio line.
#include "scripting/map_trigger.h"

#include "mission/gameplay_script_handler.h"
#include "platform/physics/collider.h"

namespace df {

// Entry does all its work at once and leaves the clean-up to a routine; any target that is null is
// skipped.
void maptrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameObject* next = Next_point_spawn.get()) next->setActive(true);
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh) mission->showConversation(Dialouge_text);
    startRoutine(Dialouge());
}

Routine maptrigger::Dialouge() {
    co_await waitRealSeconds(kLineSeconds);
    // Looked up afresh after the wait, because the handler seen on entry may be gone by now.
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh) mission->hideConversation();
    co_await waitRealSeconds(kRemoveSeconds);
    gameObject().setActive(false);
}

} // namespace df
