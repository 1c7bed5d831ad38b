// What the scripted player hunts: the interface that kit NPCs and the game's enemy soldiers implement so
// that a bot can find them, aim at them and tell when they are down.
#pragma once

#include <glm/vec3.hpp>

namespace df {

class GameObject;

class KitBotTarget {
public:
    virtual ~KitBotTarget() = default;
    // Still worth shooting at.
    virtual bool botTargetAlive() const = 0;
    // Where a shot should go, world space (the chest of a standing figure).
    virtual glm::vec3 botAimPoint() const = 0;
    // The object whose tree holds the target's hit colliders: a ray stopped there has reached it.
    virtual const GameObject& botTargetRoot() const = 0;
};

} // namespace df
