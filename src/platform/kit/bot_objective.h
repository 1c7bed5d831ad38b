// BotObjective: a mark the level content puts on a place or an object for the scripted player only. A
// person never sees it and nothing in play reads it: the bot takes the active marks in their order, walks to
// each place until it stands there and shoots at each object until it is broken, fighting what it meets.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_bot_target.h"

#include <glm/glm.hpp>

#include <vector>

namespace df {

enum class BotObjectiveKind : unsigned char {
    Reach, // walk to this object's position
    Break, // shoot `target` (this object when empty) until it is broken
};

class BotObjective : public Behaviour, public KitBotTarget {
    DF_TYPE(BotObjective)

public:
    static void describe(TypeBuilder<BotObjective>& type);

    int order = 0;                           // lower first; marks on inactive objects wait until shown
    BotObjectiveKind kind = BotObjectiveKind::Reach;
    float radius = 1.5f;                     // metres (flat): a place this near is reached
    Handle<GameObject> target;               // Break: the object to shoot; empty: this object
    glm::vec3 aimOffset{0.0f};               // Break: where to shoot, from the target's position (world axes)
    float shootRange = 15.0f;                // Break: metres; it walks nearer until it sees the target this near

    // The object a Break mark is after.
    GameObject* breakTarget() const;
    // A Break mark is done once its object is gone, hidden or takes no hits (no enabled collider left);
    // a Reach mark once the bot has stood on it.
    bool done() const;
    void markReached() { m_reached = true; }

    // The mark the bot follows now: the one of lowest order among the enabled marks on active objects that
    // are not done; null when there is none.
    static BotObjective* current(World& world);

    // Break marks are shot at through the bot's own aim: alive until broken.
    bool botTargetAlive() const override;
    glm::vec3 botAimPoint() const override;
    const GameObject& botTargetRoot() const override;

private:
    bool m_reached = false;
};

} // namespace df
