// The other characters of the sky-dive and the landing: companions swaying under their canopies, the landing
// model of the chosen character, and a squad leader handed its followers.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <vector>

namespace df {

class Animator;
class NpcAi;
class SquadLeader;

// A companion under a parachute: leans right for 1.5 s and hangs for 0.5 s, 24 times, then leans left the
// same way 25 times, nudged a little each cycle, for as long as it is active.
class DummyCampanionHandler : public Behaviour {
    DF_TYPE(DummyCampanionHandler)

public:
    static void describe(TypeBuilder<DummyCampanionHandler>& type);

    Handle<Animator> animComponent; // looked up when the component first starts
    int32_t counter = 0;            // the sway cycle within the period, 1 … 49; back to 0 in cycle 49

    // One sway cycle; each run starts the next.
    Routine DummyCampanionParachute();

    void start() override;
};

// In the sky-dive level, shows the landing model of the character the player chose.
class LandingCharacter : public Behaviour {
    DF_TYPE(LandingCharacter)

public:
    static void describe(TypeBuilder<LandingCharacter>& type);

    std::vector<Handle<GameObject>> LandingChars; // one landing model per character

    // Shows the stored character's model; the others stay as they are.
    void LandingCharOn();

    void awake() override;
};

// Hands a squad leader its followers when the scene is created.
class SquadMemberSetter : public Behaviour {
    DF_TYPE(SquadMemberSetter)

public:
    static void describe(TypeBuilder<SquadMemberSetter>& type);

    Handle<SquadLeader> captain;
    std::vector<Handle<NpcAi>> squadMembers;

    void awake() override;
};

} // namespace df
