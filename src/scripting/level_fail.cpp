// LevelFail: the fail volume.
#include "scripting/level_fail.h"

#include "mission/gameplay_script_handler.h"
#include "platform/physics/collider.h"

namespace df {

// Lets only the two player tags through, then picks the fail call by whether `reason` is empty;
// with no mission controller, entering has no effect.
void LevelFail::onTriggerEnter(Collider& other) {
    const GameObject& entering = other.gameObject();
    if (!entering.compareTag("Player") && !entering.compareTag("Diver")) return;
    Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) return;
    if (reason.empty()) {
        mission->level_fail_dailoug();
    } else {
        mission->failMission(reason);
    }
}

} // namespace df
