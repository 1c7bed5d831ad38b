// The object pool: free objects wait, deactivated, under the pool's own object.
#include "platform/kit/object_pool.h"

#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"

#include <algorithm>

namespace df {

// Keeps the free and the taken objects of every name in one entry list. A take drops entries whose
// object is gone, then picks a free entry, the longest-taken one once capacity is reached, or a
// newly made object. Giving back marks the entry free and parks its object under the pool.
ObjectPool* ObjectPool::find(World& world) { return world.findObjectOfType<ObjectPool>(); }

ObjectPool& ObjectPool::of(World& world) {
    if (ObjectPool* pool = find(world)) return *pool;
    return world.createObject("ObjectPool").addComponent<ObjectPool>();
}

// Defining a name again replaces its maker. Objects already made stay in the pool and are still
// handed out.
void ObjectPool::define(std::string name, Maker make) {
    for (MakerEntry& m : m_makers) {
        if (m.name == name) {
            m.make = std::move(make);
            return;
        }
    }
    m_makers.push_back({std::move(name), std::move(make)});
}

bool ObjectPool::defines(std::string_view name) const {
    return std::any_of(m_makers.begin(), m_makers.end(), [&](const MakerEntry& m) { return m.name == name; });
}

// Objects marked for destruction go too, so that take neither reuses them nor counts them towards
// capacity.
void ObjectPool::prune() {
    std::erase_if(m_entries, [](const Entry& e) { return !e.object || e.object->destroyPending(); });
}

ObjectPool::Entry* ObjectPool::findEntry(const GameObject& object) {
    for (Entry& e : m_entries) {
        if (e.object.get() == &object) return &e;
    }
    return nullptr;
}

// A maker wins over a template of the same name.
GameObject* ObjectPool::make(std::string_view name) {
    for (MakerEntry& m : m_makers) {
        if (m.name == name) return &m.make(world());
    }
    return instantiate(world(), name); // logs why when there is no such template
}

GameObject* ObjectPool::take(std::string_view name, Transform* parent, glm::vec3 position, glm::quat rotation) {
    prune();
    Entry* chosen = nullptr;
    std::size_t alive = 0;
    Entry* oldest = nullptr;
    for (Entry& e : m_entries) {
        if (e.name != name) continue;
        ++alive;
        if (e.free && !chosen) chosen = &e;
        if (!e.free && (!oldest || e.takenAt < oldest->takenAt)) oldest = &e;
    }
    // The limit counts per name: with capacity 2 and both objects out, taken as 5 and 6, the next
    // take gets the one stamped 5, even though its user never gave it back.
    if (!chosen && capacity > 0 && alive >= static_cast<std::size_t>(capacity) && oldest) chosen = oldest;

    GameObject* object = chosen ? chosen->object.get() : nullptr;
    if (object) {
        object->setActive(false); // a reused mark leaves where it was before it shows up again
    } else {
        object = make(name);
        if (!object) {
            log::error("ObjectPool: nothing to make \"" + std::string(name) + "\" from: no maker and no template");
            return nullptr;
        }
        object->setActive(false);
        object->setName(std::string(name));
        m_entries.push_back({std::string(name), object, false, 0});
        // Fetched after the push, which may move the entries in memory.
        chosen = &m_entries.back();
        ++m_made;
    }
    chosen->free = false;
    chosen->takenAt = ++m_takes;
    // Parent first, then the world placement, so the parent's own transform cannot shift it;
    // activation waits until both are done.
    object->transform().setParent(parent, false);
    object->transform().setPositionAndRotation(position, rotation);
    object->setActive(true);
    return object;
}

// Giving back an object that is already free parks it again and still returns true.
bool ObjectPool::giveBack(GameObject& object) {
    Entry* entry = findEntry(object);
    if (!entry) return false;
    object.setActive(false);
    object.transform().setParent(&transform(), false);
    entry->free = true;
    return true;
}

// Being const, it cannot prune, so it skips dead entries itself.
std::size_t ObjectPool::freeCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.name == name && e.free && e.object && !e.object->destroyPending();
    }));
}

std::size_t ObjectPool::takenCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.name == name && !e.free && e.object && !e.object->destroyPending();
    }));
}

} // namespace df
