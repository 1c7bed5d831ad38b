// SquadLeader: formation places and the shared target.
#include "platform/kit/squad_leader.h"

#include "platform/kit/npc_ai.h"
#include "platform/kit/target_marker.h"

namespace df {

// Steers the followers from the leader's NpcAi each update: with a target they are sent after it,
// without one they get places behind the leader. A missing, disabled or dead leader, or disabling
// this component, clears those places.
void SquadLeader::describe(TypeBuilder<SquadLeader>& type) {
    type.field("followers", &SquadLeader::followers).field("spacing", &SquadLeader::spacing, rules::length());
}

// Followers stand in pairs, even indices on the left. With spacing 2, index 3 is in rank 2: 4
// behind the leader and 1 to the right.
glm::vec3 SquadLeader::formationPoint(int index) const {
    const int rank = index / 2 + 1;
    const float side = index % 2 == 0 ? -0.5f : 0.5f;
    glm::vec3 forward = transform().forward();
    forward.y = 0.0f;
    // A leader facing straight up or down has no level direction, and normalizing a zero vector
    // would give NaN.
    forward = glm::dot(forward, forward) > 1e-6f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    return transform().position() - forward * (spacing * static_cast<float>(rank)) + right * (spacing * side);
}

void SquadLeader::update() {
    NpcAi* leader = gameObject().getComponent<NpcAi>();
    if (!leader || !leader->isActiveAndEnabled() || leader->state() == NpcState::Dead) {
        releaseFollowers();
        return;
    }
    TargetMarker* target = leader->target();
    for (std::size_t i = 0; i < followers.size(); ++i) {
        NpcAi* follower = followers[i].get();
        if (!follower || follower == leader || !follower->isActiveAndEnabled() || follower->state() == NpcState::Dead)
            continue;
        if (target) {
            // Hunted where the leader knows it to be, unless the follower has it in its own sights.
            if (follower->target() != target || follower->state() != NpcState::Attack)
                follower->notice(*target, leader->lastKnownPosition());
            // The place is cleared so that it does not linger from before the target was found.
            follower->setFormationPoint(std::nullopt);
        } else {
            follower->setFormationPoint(formationPoint(static_cast<int>(i)));
        }
    }
}

void SquadLeader::onDisable() { releaseFollowers(); }

// Clears places only; a target already passed on is not withdrawn.
void SquadLeader::releaseFollowers() {
    for (const auto& handle : followers) {
        if (NpcAi* follower = handle.get()) follower->setFormationPoint(std::nullopt);
    }
}

} // namespace df
