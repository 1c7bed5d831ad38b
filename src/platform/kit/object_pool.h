// A pool of reusable objects by name (bullet marks, impact effects): taking one reuses an object given
// back earlier, or makes a new one from a maker registered in code or from the template of that name.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class ObjectPool : public Behaviour {
    DF_TYPE(ObjectPool)

public:
    static void describe(TypeBuilder<ObjectPool>& type);
    // Makes one new object for a name, anywhere; the pool parents and places it.
    using Maker = std::function<GameObject&(World&)>;

    // Objects of one name alive at once, taken or free; when all are taken the one taken longest ago is
    // taken again. 0: no limit.
    int capacity = 0;

    // The first pool of the world, or null.
    static ObjectPool* find(World& world);
    // The world's pool, made on an object of its own when there is none.
    static ObjectPool& of(World& world);

    // Objects of `name` come from `make` rather than from a template.
    void define(std::string name, Maker make);
    bool defines(std::string_view name) const;

    // An object of that name, placed under `parent` (the root when null) at a world position and rotation,
    // then activated. Null, with an error logged, when the name has neither a maker nor a template.
    GameObject* take(std::string_view name, Transform* parent = nullptr, glm::vec3 position = glm::vec3(0.0f),
                     glm::quat rotation = kIdentityRotation);
    // Deactivates the object and keeps it under the pool for the next take. Objects the pool did not make
    // are left alone (false).
    bool giveBack(GameObject& object);

    // Objects of the name waiting to be taken, and out in use.
    std::size_t freeCount(std::string_view name) const;
    std::size_t takenCount(std::string_view name) const;
    // Objects the pool has made so far, over all names.
    std::size_t madeCount() const { return m_made; }

private:
    struct Entry {
        std::string name;
        Handle<GameObject> object;
        bool free = false;
        std::uint64_t takenAt = 0; // order of takes, for reusing the oldest
    };
    struct MakerEntry {
        std::string name;
        Maker make;
    };

    Entry* findEntry(const GameObject& object);
    void prune();
    GameObject* make(std::string_view name);

    std::vector<Entry> m_entries;
    std::vector<MakerEntry> m_makers;
    std::uint64_t m_takes = 0;
    std::size_t m_made = 0;
};

} // namespace df
