// Decal placement, reuse and expiry.
#include "platform/fx/decal_pool.h"

#include <algorithm>

namespace df {

// Keeps surface marks in one vector that never outgrows a fixed capacity. Each placement gets a
// rising serial, and once the vector is full the mark with the lowest serial is overwritten in
// place. The frame step passes scaled time to advance, which ages the marks and erases expired
// ones. A capacity of 0 becomes 1, so a full pool has a slot to overwrite.
DecalPool::DecalPool(World& world, std::size_t capacity)
    : m_world(&world), m_capacity(std::max<std::size_t>(capacity, 1)) {
    m_decals.reserve(m_capacity);
}

const Decal& DecalPool::add(const glm::vec3& position, const glm::vec3& normal, float size, std::string material,
                            float lifetime) {
    Decal d;
    d.position = position;
    const float l = glm::length(normal);
    d.normal = l > 0.0f ? normal / l : glm::vec3(0.0f, 1.0f, 0.0f);
    d.size = std::max(size, 0.0f);
    d.material = std::move(material);
    d.lifetime = std::max(lifetime, 0.0f);
    d.serial = ++m_serial;
    if (m_decals.size() < m_capacity) {
        m_decals.push_back(std::move(d));
        return m_decals.back();
    }
    // Reuse breaks the vector's age order, hence the search: with serials 1, 2, 3 full, 4 lands in
    // slot 0 and the next oldest, 2, sits in slot 1.
    auto oldest = std::min_element(m_decals.begin(), m_decals.end(),
                                   [](const Decal& a, const Decal& b) { return a.serial < b.serial; });
    *oldest = std::move(d);
    return *oldest;
}

void DecalPool::advance(float deltaTime) {
    const float dt = std::max(deltaTime, 0.0f);
    for (Decal& d : m_decals) d.age += dt;
    m_decals.erase(std::remove_if(m_decals.begin(), m_decals.end(),
                                  [](const Decal& d) { return d.lifetime > 0.0f && d.age >= d.lifetime; }),
                   m_decals.end());
}

void DecalPool::inputStep() { advance(m_world->time().deltaTime()); }

} // namespace df
