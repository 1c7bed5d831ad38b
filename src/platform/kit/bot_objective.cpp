// The scripted player's marks: which is next, and when each is done.
#include "platform/kit/bot_objective.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace df {

void BotObjective::describe(TypeBuilder<BotObjective>& type) {
    type.field("order", &BotObjective::order)
        .enumField("kind", &BotObjective::kind,
                   {{"Reach", BotObjectiveKind::Reach}, {"Break", BotObjectiveKind::Break}})
        .field("radius", &BotObjective::radius, rules::length())
        .field("target", &BotObjective::target)
        .field("aimOffset", &BotObjective::aimOffset, rules::position())
        .field("shootRange", &BotObjective::shootRange, rules::length());
}

GameObject* BotObjective::breakTarget() const {
    if (GameObject* t = target.get()) return t;
    return target ? nullptr : &const_cast<BotObjective*>(this)->gameObject();
}

// A Reach mark stays done once markReached has been called, while a Break mark is judged afresh on
// each call and can become open again if its target gets back an enabled solid collider. A target
// that never had one counts as done from the start.
bool BotObjective::done() const {
    if (kind == BotObjectiveKind::Reach) return m_reached;
    const GameObject* t = breakTarget();
    if (!t || !t->activeInHierarchy()) return true;
    for (const Collider* collider : t->getComponentsInChildren<Collider>(false)) {
        if (collider->enabled() && !collider->isTrigger) return false;
    }
    return true;
}

// Chosen anew on each call, so a lower mark that becomes active later takes over from the one
// being followed. With order 1 done and 3 and 2 open, it returns 2; on equal orders the first
// found stays.
BotObjective* BotObjective::current(World& world) {
    BotObjective* best = nullptr;
    for (BotObjective* mark : world.findObjectsOfType<BotObjective>()) {
        if (!mark->enabled() || mark->done()) continue;
        if (!best || mark->order < best->order) best = mark;
    }
    return best;
}

// A Reach mark is never alive as a target, however far off its place still is.
bool BotObjective::botTargetAlive() const { return kind == BotObjectiveKind::Break && !done(); }

glm::vec3 BotObjective::botAimPoint() const {
    const GameObject* t = breakTarget();
    return (t ? t->transform().position() : transform().position()) + aimOffset;
}

const GameObject& BotObjective::botTargetRoot() const {
    const GameObject* t = breakTarget();
    return t ? *t : gameObject();
}

} // namespace df
