// Which pairs of colliders touch after each step, and the enter and exit events that follow from the
// change, in a fixed order: by the creation order of the pair's colliders.
#pragma once

#include "platform/engine/handle.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layers.h"

#include <cstdint>
#include <functional>
#include <vector>

class btDispatcher;

namespace df::detail {

struct PairEvent {
    enum class Kind : std::uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    Kind kind;
    Handle<Collider> a; // created before b
    Handle<Collider> b;
    std::vector<ContactPoint> contacts; // as a sees them: normals point from b to a
    glm::vec3 relativeVelocity{0.0f};   // b's velocity relative to a's (m/s)
};

struct DrawnContact {
    glm::vec3 point;
    glm::vec3 normal;
};

class ContactTracker {
public:
    // The velocity a collider moved with before the step (its body's, a character's), for enter events.
    using VelocityOf = std::function<glm::vec3(const Collider&)>;

    // Reads what touches out of Bullet's contact manifolds after a step and queues what changed: exits first,
    // then enters. Points closer than `contactOffset` metres count as touching.
    void update(btDispatcher& dispatcher, const LayerCollisionMatrix& layers, float contactOffset,
                const VelocityOf& velocityOf);
    // A collider leaves the world: its pairs end now and their exits are queued.
    void forget(const Collider& collider);
    // Every queued event, oldest first; the queue is empty afterwards.
    std::vector<PairEvent> takeEvents();
    const std::vector<DrawnContact>& lastContacts() const { return m_lastContacts; }
    std::size_t touchingCount() const { return m_touching.size(); }

private:
    struct Pair {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        Handle<Collider> a;
        Handle<Collider> b;
        bool trigger = false;
    };

    std::vector<Pair> m_touching; // sorted by (low, high)
    std::vector<PairEvent> m_events;
    std::vector<DrawnContact> m_lastContacts;
};

} // namespace df::detail
