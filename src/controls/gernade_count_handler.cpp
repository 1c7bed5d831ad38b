// GernadeCountHandler: the grenade counter's once-a-second refresh.
#include "controls/gernade_count_handler.h"

#include "platform/engine/game_object.h"
#include "platform/kit/weapon.h"
#include "platform/ui/text.h"

#include <string>

namespace df {

void GernadeCountHandler::start() {
    textComponent = gameObject().getComponent<Text>();
    startRoutine(UpdateAmmo());
}

Routine GernadeCountHandler::UpdateAmmo() {
    co_await waitSeconds(kRefreshSeconds);
    // Level content must set Ref and give the object a label; without them this refresh shows nothing.
    Text* label = textComponent.get();
    const Weapon* weapon = Ref.get();
    if (label && weapon) label->setText(std::to_string(weapon->ammo));
    startRoutine(UpdateAmmo());
}

} // namespace df
