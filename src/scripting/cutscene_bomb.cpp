// The bomb cut scene's volume.
#include "scripting/cutscene_bomb.h"

#include "mission/gameplay_script_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"

namespace df {

// Swaps play for the cut scene when a collider tagged "Player" enters, then leaves the mission's
// end to a routine. Unset scene references are skipped, but without a mission controller no line
// is shown and no routine starts.
void cutscenebomb::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameObject* canvas = Player_Canvas.get()) canvas->setActive(false);
    if (GameObject* player = Player.get()) player->setActive(false);
    if (GameObject* cutscene = Next_point_spawn.get()) cutscene->setActive(true);
    Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) {
        log::warning("cutscenebomb on " + gameObject().name() + ": no mission controller to end the mission");
        return;
    }
    mission->showConversation(Dialouge_text);
    startRoutine(Dialouge());
}

Routine cutscenebomb::Dialouge() {
    co_await waitRealSeconds(kDialogueSeconds);
    // Looked up again, since the controller may have gone during the wait.
    Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) co_return;
    mission->hideConversation();
    mission->completeAfter(kCompleteDelaySeconds);
}

} // namespace df
