// Bullet tracers: short-lived streaks that fly from a muzzle along a shot's direction, for the renderer
// to draw as lines.
#pragma once

#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <span>
#include <vector>

namespace df {

struct Tracer {
    glm::vec3 start{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
    float speed = 300.0f;                  // metres per second
    float length = 3.0f;                   // metres of the streak
    float lifetime = 0.1f;                 // seconds before it is gone
    float maxDistance = 0.0f;              // metres from start at which the head stops (a hit); 0: no limit
    float age = 0.0f;                      // seconds

    // The front and back of the streak now; the back never lies behind the start.
    glm::vec3 head() const;
    glm::vec3 tail() const;
};

// Tracers move at the start of each frame by the frame's scaled time.
class TracerSystem final : public WorldSystem {
public:
    explicit TracerSystem(World& world) : m_world(&world) {}

    // A direction of zero length gives no tracer.
    void spawn(const glm::vec3& start, const glm::vec3& direction, float speed = 300.0f, float length = 3.0f,
               float lifetime = 0.1f, float maxDistance = 0.0f);
    void clear() { m_tracers.clear(); }
    std::span<const Tracer> tracers() const { return m_tracers; }

    void advance(float deltaTime);
    void inputStep() override;

private:
    World* m_world;
    std::vector<Tracer> m_tracers;
};

} // namespace df
