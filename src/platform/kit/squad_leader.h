// SquadLeader: on a kit NPC that leads others: its followers keep formation behind it while it has no target,
// and take its target as soon as it has one.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <vector>

namespace df {

class NpcAi;

class SquadLeader : public Behaviour {
    DF_TYPE(SquadLeader)

public:
    static void describe(TypeBuilder<SquadLeader>& type);

    std::vector<Handle<NpcAi>> followers;
    float spacing = 2.0f; // metres between the ranks behind the leader, and between the two files

    // Follower i's place (world space): two files behind the leader, rank after rank.
    glm::vec3 formationPoint(int index) const;

    void update() override;
    void onDisable() override;

private:
    void releaseFollowers();
};

} // namespace df
