// Crossbow bolts: a projectile that flies under a little gravity, hands its hit to what it strikes like a
// round does, and sticks where it lands. A bolt let go by what held it (a breakable that broke) falls as a
// loose body tagged "Usable", and the player picks it up by walking over it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace df {

class Rigidbody;
class BoxCollider;

// On the bolt's root, with its kinematic Rigidbody; the child kModelName carries the looks and the
// BoxCollider (a trigger while it flies or sticks, solid once it falls).
class KitArrow : public Behaviour {
    DF_TYPE(KitArrow)

public:
    static void describe(TypeBuilder<KitArrow>& type);
    static constexpr const char* kName = "Bolt";
    static constexpr const char* kModelName = "Model";
    static constexpr const char* kUsableTag = "Usable";
    static constexpr float kLength = 0.5f;       // metres, tip to fletching
    static constexpr float kPenetration = 0.09f; // how deep the tip sinks into what it strikes (metres)
    static constexpr float kMass = 0.08f;        // kilograms

    float damage = 60.0f;
    float pushForce = 1.5f;       // N·s handed to a loose body it strikes
    float gravityModifier = 0.3f; // times the 9.81 m/s² of gravity, while it flies
    float flightTime = 8.0f;      // seconds of game time a bolt that strikes nothing flies before it is gone
    float pickupRadius = 1.2f;    // metres from the player's feet within which a usable bolt is picked up
    bool fromPlayer = true;
    std::vector<int> hitLayers;   // layers it strikes; empty: all but the Ignore Raycast layer
    std::string impactSound;      // clip played where it strikes; "" = silent
    std::string pickupSound;      // clip played when the player picks it up
    Handle<GameObject> shooter;   // whose colliders it flies through
    glm::vec3 velocity{0.0f};     // m/s while it flies

    // A bolt leaving `position` at `velocity`, flying from the next physics step.
    static KitArrow& spawn(World& world, glm::vec3 position, glm::vec3 velocity, GameObject& shooter);

    bool flying() const { return m_state == State::Flying; }
    bool stuck() const { return m_state == State::Stuck; }
    // Let go and tumbling (or lying) as a loose body.
    bool falling() const { return m_state == State::Falling; }
    // The object it stuck in (the collider's object it struck), or null.
    GameObject* stuckIn() const;

    // Detaches it from what holds it (no parent), makes its body dynamic and its collider solid, tags its
    // object "Usable" and marks it falling. A bolt still in flight drops where it is.
    void release();

    void fixedUpdate() override;
    void update() override;

private:
    enum class State : std::uint8_t { Flying, Stuck, Falling };

    GameObject* model() const;
    // Sticks into the struck collider's object with its tip at `point`.
    void stickInto(GameObject& surface, glm::vec3 point, glm::vec3 direction);
    // The player's crossbow takes the bolt back.
    void tryPickup();

    State m_state = State::Flying;
    float m_flown = 0.0f; // seconds
};

} // namespace df
