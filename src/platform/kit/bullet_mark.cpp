// Bullet marks placed from the pool.
#include "platform/kit/bullet_mark.h"

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/object_pool.h"

#include <cmath>

namespace df {

namespace {

// Off the surface, against depth fighting (metres).
constexpr float kLift = 0.004f;

} // namespace

GameObject& BulletMark::make(World& world) {
    GameObject& holder = world.createObject(kPoolName);
    holder.addComponent<BulletMark>();
    GameObject& decal = world.createObject(kDecalName, &holder);
    auto& quad = decal.addComponent<MeshRenderer>();
    quad.mesh = PrimitiveMesh::Quad;
    quad.material.color = {0.06f, 0.055f, 0.05f, 1.0f};
    quad.castShadows = false;
    return holder;
}

GameObject* BulletMark::decal() const {
    Transform* t = transform().find(kDecalName);
    return t ? &t->gameObject() : nullptr;
}

BulletMark* BulletMark::place(ObjectPool& pool, GameObject& surface, glm::vec3 point, glm::vec3 normal) {
    const glm::vec3 out = glm::length(normal) > 1e-5f ? glm::normalize(normal) : kUp;
    GameObject* holder = pool.take(kPoolName, &surface.transform(), point, surface.transform().rotation());
    if (!holder) return nullptr;
    auto* mark = holder->getComponent<BulletMark>();
    if (!mark) return nullptr;
    mark->m_pool = pool;
    // The holder takes the surface's turn but undoes its scale, so that a mark on a stretched wall stays
    // round and of its size whichever way it faces.
    const glm::vec3 scale = surface.transform().lossyScale();
    auto inverse = [](float s) { return std::abs(s) > 1e-4f ? 1.0f / s : 1.0f; };
    holder->transform().setLocalRotation(kIdentityRotation);
    holder->transform().setLocalScale(glm::vec3(inverse(scale.x), inverse(scale.y), inverse(scale.z)));
    holder->transform().setPosition(point);
    if (GameObject* quad = mark->decal()) {
        quad->setActive(true); // a broken object's clean-up may have switched it off
        // The quad looks into the surface, so that its face (-Z) faces out; a random turn about the normal
        // keeps neighbouring marks from looking stamped.
        const float turn = surface.world().random().range(0.0f, 360.0f);
        const glm::quat facing = lookRotation(-out) * angleAxis(turn, kForward);
        const glm::quat local = glm::inverse(holder->transform().rotation()) * facing;
        quad->transform().setLocalRotation(local);
        quad->transform().setLocalPosition(rotate(local, glm::vec3(0.0f, 0.0f, -kLift)));
        quad->transform().setLocalScale(glm::vec3(mark->size));
    }
    return mark;
}

ObjectPool* BulletMark::pool() const { return m_pool.get(); }

bool BulletMark::returnToPool() {
    ObjectPool* to = m_pool.get();
    if (!to) to = ObjectPool::find(world());
    GameObject* quad = decal();
    bool back = false;
    if (to) {
        back = to->giveBack(gameObject());
        if (!back) {
            // Not one of that pool's: it still leaves what it was on.
            gameObject().setActive(false);
            transform().setParent(&to->transform(), false);
        }
    }
    if (quad) quad->setActive(false);
    return back;
}

} // namespace df
