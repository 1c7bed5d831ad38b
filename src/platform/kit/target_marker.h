// TargetMarker: on the player, makes it something the kit's NPCs look for, aim at and shoot; the point they
// aim at follows the character the player chose.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace df {

class TargetMarker : public Behaviour {
    DF_TYPE(TargetMarker)

public:
    static void describe(TypeBuilder<TargetMarker>& type);
    // The stored int naming the chosen character: the index into targetPoints.
    static constexpr std::string_view kCharacterPrefsKey = "characterPrefs";

    // Aim points, one per character (characters differ in build). Empty entries and a list too short for the
    // stored choice fall back to this object itself.
    std::vector<Handle<GameObject>> targetPoints;

    // The enabled markers on active objects of the world, in the order they were enabled.
    static std::vector<TargetMarker*> all(World& world);

    // Where NPCs look and aim: the picked point, else this object's position (world space).
    glm::vec3 targetPosition() const;
    // The index picked at start, or -1 while none is picked (before start, or when it fell back to itself).
    int pickedIndex() const { return m_picked; }
    // Whether a collider's object belongs to this target (this object or one below it).
    bool owns(const GameObject& object) const;

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    Handle<GameObject> m_point;
    int m_picked = -1;
};

} // namespace df
