// Spent cases thrown out of the ejection port: a fixed pool of small brass (or shell-red) cylinders made
// once, each flying on its own under gravity, bouncing once off the floor below where it left, and fading.
// A round takes the case that has flown longest when none is free; nothing is made per round.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace df {

class MeshRenderer;

class CaseEjector : public Behaviour {
    DF_TYPE(CaseEjector)

public:
    static void describe(TypeBuilder<CaseEjector>& type);

    static constexpr int kMaxCapacity = 64;
    int capacity = 32;      // cases in the pool, made at awake (at most kMaxCapacity)
    float lifetime = 1.4f;  // seconds a case shows, the last third fading
    float gravity = 9.81f;  // m/s²

    // Throws a case of `length` metres (a third of that across) in `colour` from `position` at `velocity`
    // (world, m/s), turned as `rotation` (its length along the rotation's X), spinning. `floorHeight` is the
    // world height it bounces off.
    void eject(glm::vec3 position, glm::vec3 velocity, glm::quat rotation, float length, glm::vec4 colour,
               float floorHeight);

    // Cases flying or lying now, and the case objects the pool holds.
    int inFlight() const;
    int pooled() const { return static_cast<int>(m_cases.size()); }
    // A flying case's world position, for the oldest first; false when there is no such case.
    bool casePosition(int index, glm::vec3& out) const;

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    struct Case {
        Handle<GameObject> object;
        Handle<MeshRenderer> renderer;
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 spin{0.0f}; // degrees per second about the case's own axes
        glm::vec4 colour{1.0f};
        float floor = 0.0f;
        float age = -1.0f; // seconds since it left; negative: free
        bool bounced = false;
        bool resting = false;
        std::uint64_t order = 0; // when it was thrown, for taking the oldest
    };

    std::vector<Case> m_cases;
    std::uint64_t m_thrown = 0;
};

} // namespace df
