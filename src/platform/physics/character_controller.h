// A character controller: an upright capsule moved by game code through collide-and-slide sweeps against
// the physics world rather than by forces. It climbs steps up to stepOffset, walks slopes up to slopeLimit,
// slides down steeper ones and along walls. Its capsule is in the world too, so trigger volumes see it, rays
// hit it and dynamic bodies bump into it; it pushes nothing itself.
#pragma once

#include "platform/engine/schema.h"
#include "platform/physics/collider.h"

#include <cstdint>

namespace df {

// What a move touched, as bits.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool any(CollisionFlags f) { return f != CollisionFlags::None; }

class CharacterController final : public Collider {
    DF_TYPE(CharacterController)

public:
    static void describe(TypeBuilder<CharacterController>& type);
    CharacterController() : Collider(ColliderKind::Controller) {}

    glm::vec3 center{0.0f};         // the capsule's centre, local space
    float radius = 0.5f;            // metres, scaled by the larger horizontal axis of the object's scale
    float height = 2.0f;            // full height, ends included (metres, scaled by the vertical axis)
    float slopeLimit = 45.0f;       // degrees: steeper ground is not walked up and is slid down
    float stepOffset = 0.3f;        // metres: ledges up to this height are climbed while moving along the ground
    float skinWidth = 0.08f;        // metres kept between the capsule and what it touches
    float minMoveDistance = 0.001f; // metres: shorter moves are not made at all

    void setCenter(const glm::vec3& c);
    void setRadius(float r);
    void setHeight(float h);

    // Moves by `motion` (metres, world space) as far as the world lets it, sliding along what it meets.
    CollisionFlags move(const glm::vec3& motion);
    // Moves at `speed` (m/s, its vertical part ignored) for this step's delta time, falling under gravity
    // while off the ground. True when it ends on the ground.
    bool simpleMove(const glm::vec3& speed);

    // Touched walkable ground during the last move.
    bool isGrounded() const { return any(m_flags & CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return m_flags; }
    // How fast the last move actually went (m/s over the delta time it was made in).
    glm::vec3 velocity() const { return m_velocity; }

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    glm::vec3 localCenter() const override { return center; }
    float volume(const glm::vec3& scale) const override;
    bool shapeFieldsChanged() const override {
        return center != m_builtCenter || radius != m_builtRadius || height != m_builtHeight;
    }
    void rememberShapeFields() override {
        m_builtCenter = center;
        m_builtRadius = radius;
        m_builtHeight = height;
    }

private:
    struct Sweep;

    // ignoreBelow: a height under which nothing can be met (the feet, for sweeps that never go down).
    Sweep sweep(const glm::vec3& from, const glm::vec3& motion, float ignoreBelow = -1e30f) const;
    glm::vec3 slide(glm::vec3 position, glm::vec3 motion, float wallsAbove, CollisionFlags onHit,
                    CollisionFlags& flags) const;
    float feetHeight(const glm::vec3& capsuleCentre) const;
    glm::vec3 settle(glm::vec3 position, float distance, float stepTop, CollisionFlags& flags, bool& steep) const;
    bool walkable(const glm::vec3& normal) const;
    bool walkableGround(const Sweep& hit, const glm::vec3& capsuleCentre, float stepTop) const;
    glm::vec3 depenetrate(glm::vec3 position) const;
    CollisionFlags moveFrom(glm::vec3 position, const glm::vec3& motion, bool allowStep, glm::vec3& end,
                            bool& steep) const;

    // Whether a collider or body sits on an object below this one: then a move is not this object's alone.
    bool carriesOthers() const;

    glm::vec3 m_builtCenter{0.0f};
    float m_builtRadius = 0.5f;
    float m_builtHeight = 2.0f;
    CollisionFlags m_flags = CollisionFlags::None;
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_fallVelocity{0.0f};
    mutable std::uint64_t m_carriesEpoch = ~std::uint64_t{0};
    mutable bool m_carries = false;
};

} // namespace df
