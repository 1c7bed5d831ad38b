// A breakable crate of the sandbox: takes the damage of the rounds and blasts that strike it and, out of hit
// points, bursts into a few planks that tumble away and vanish.
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/kit/kit_hits.h"

#include <string>

namespace df::app {

// Sits on the crate's object with its collider; the crate's own MeshRenderer gives the planks their look.
class SandboxBreakableCrate : public Behaviour, public KitBreakable {
    DF_TYPE(SandboxBreakableCrate)
public:
    static void describe(TypeBuilder<SandboxBreakableCrate>& type);

    // The most planks a file may ask for: each is an object with a body, all made in the frame it breaks.
    static constexpr int kMaxDebrisPieces = 64;

    float hitPoints = 40.0f;
    int debrisPieces = 6;         // planks it bursts into
    float debrisSpeed = 3.5f;     // m/s the planks fly off at, outwards and a little up
    float debrisLifetime = 4.0f;  // seconds of game time the planks stay
    std::string breakSound;       // clip played where it breaks; "" = silent
    Event onBroken;

    void kitBreakableHit(float damage) override;
    bool broken() const { return m_broken; }

private:
    void burst();

    bool m_broken = false;
};

} // namespace df::app
