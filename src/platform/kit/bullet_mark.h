// Bullet marks: a small dark quad where a round struck a surface, on an object taken from the kit's object
// pool and parented to what was struck, so that it moves with it and goes back to the pool with it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

namespace df {

class ObjectPool;

// On the pooled holder object; its child kDecalName carries the quad.
class BulletMark : public Behaviour {
    DF_TYPE(BulletMark)

public:
    static void describe(TypeBuilder<BulletMark>& type);
    static constexpr const char* kPoolName = "BulletMark";
    static constexpr const char* kDecalName = "Decal";

    float size = 0.07f; // metres across

    // A new holder with its quad (for the pool's maker).
    static GameObject& make(World& world);
    // A mark from the pool on `surface` at `point`, facing out along `normal` (world space).
    static BulletMark* place(ObjectPool& pool, GameObject& surface, glm::vec3 point, glm::vec3 normal);

    // The quad's object, or null.
    GameObject* decal() const;

    // What a broken object does with the marks on it: the holder goes back under the pool it came from (the
    // world's pool when that one is gone), switched off, and the quad is switched off too. False when there
    // is no pool to take it.
    bool returnToPool();
    // The pool it was taken from, or null.
    ObjectPool* pool() const;

private:
    Handle<ObjectPool> m_pool;
};

} // namespace df
