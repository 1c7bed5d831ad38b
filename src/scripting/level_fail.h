// LevelFail: a volume the player must not enter (a drop, a minefield, a guarded road): either player
// character entering it fails the mission.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class Collider;

class LevelFail : public Behaviour {
    DF_TYPE(LevelFail)

public:
    static void describe(TypeBuilder<LevelFail>& type);

    // What the fail dialog tells the player. Left empty, the dialog opens as level_fail_dailoug opens it,
    // with the reason display as the scene has it.
    std::string reason = "You fell.";

    // The first-person player ("Player") or the diver ("Diver") entering fails the mission; other
    // colliders are ignored.
    void onTriggerEnter(Collider& other) override;
};

} // namespace df
