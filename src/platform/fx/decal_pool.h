// Decals: marks left on surfaces (bullet holes, scorches) held in a pool of fixed size that reuses its
// oldest mark when full.
#pragma once

#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace df {

struct Decal {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f}; // unit length, out of the surface
    float size = 0.1f;                  // metres across
    std::string material;               // material asset the renderer draws it with
    float lifetime = 0.0f;              // seconds; 0 lasts until reused or cleared
    float age = 0.0f;                   // seconds
    std::uint64_t serial = 0;           // placement order, from 1
};

// Decals age at the start of each frame by the frame's scaled time.
class DecalPool final : public WorldSystem {
public:
    DecalPool(World& world, std::size_t capacity);

    // Places a decal, taking the place of the oldest one when the pool is full.
    const Decal& add(const glm::vec3& position, const glm::vec3& normal, float size, std::string material,
                     float lifetime = 0.0f);
    void clear() { m_decals.clear(); }

    std::size_t capacity() const { return m_capacity; }
    std::size_t count() const { return m_decals.size(); }
    // Live decals, in no particular order.
    const std::vector<Decal>& decals() const { return m_decals; }

    void advance(float deltaTime);
    void inputStep() override;

private:
    World* m_world;
    std::size_t m_capacity;
    std::vector<Decal> m_decals;
    std::uint64_t m_serial = 0;
};

} // namespace df
