// maptrigger: a waypoint volume of a mission. The player walking in reveals the next waypoint and hears a
// line over the radio; the volume takes itself away 4 s of real time later.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class Collider;

class maptrigger : public Behaviour {
    DF_TYPE(maptrigger)

public:
    static void describe(TypeBuilder<maptrigger>& type);

    // Real seconds the line stays up, and then until the volume goes.
    static constexpr double kLineSeconds = 2.0;
    static constexpr double kRemoveSeconds = 2.0;

    Handle<GameObject> Next_point_spawn; // the next waypoint marker, shown when the player enters
    std::string Dialouge_text;           // the line shown in the conversation box

    // The player ("Player") entering: the next waypoint shows, the line goes up and Dialouge starts.
    // Every entry starts its own Dialouge.
    void onTriggerEnter(Collider& other) override;

    // Real time, so it runs on under a pause: 2 s on the conversation box hides, 2 s more and this
    // volume's object goes inactive.
    Routine Dialouge();
};

} // namespace df
