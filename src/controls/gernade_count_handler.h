// GernadeCountHandler: keeps the on-screen grenade counter's label in step with the grenades the player
// holds, refreshed once a second of scaled time.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/engine/schema.h"

namespace df {

class Text;
class Weapon;

// The label keeps its scene text for the first second, then shows the weapon's ammunition count in plain
// decimal (a minus sign before a negative count). The refresh is started once, when the counter starts:
// deactivating the object ends it for good, and a paused game holds it.
class GernadeCountHandler final : public Behaviour {
    DF_TYPE(GernadeCountHandler)

public:
    static void describe(TypeBuilder<GernadeCountHandler>& type);

    static constexpr float kRefreshSeconds = 1.0f;

    Handle<Weapon> Ref;         // the grenade weapon whose count the label shows
    Handle<Text> textComponent; // the label on this object, found when the counter starts

    void start() override;

private:
    Routine UpdateAmmo();
};

} // namespace df
