// NavMeshAgent: moves its object over the navigation mesh toward a destination, steering around other agents
// through the world's crowd, and turns it toward where it is going.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/nav/nav_mesh.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace df {

class NavSystem;

// The crowd moves every agent in one update per frame, run by the first agent's per-frame step (see
// NavSystem::frameStep); the transforms are written in that same step, so behaviours created after the
// first agent see this frame's positions and those created before see the last frame's.
class NavMeshAgent final : public Behaviour {
    DF_TYPE(NavMeshAgent)
    static void describe(TypeBuilder<NavMeshAgent>& type);

    float speed = 3.5f;            // top speed, m/s
    float acceleration = 8.0f;     // m/s²
    float angularSpeed = 120.0f;   // how fast the object turns toward its motion, degrees/s
    float stoppingDistance = 0.0f; // stops this far from the destination (metres along the path)
    float radius = 0.5f;           // metres, for avoiding other agents
    float height = 2.0f;           // metres
    float baseOffset = 0.0f;       // the object's pivot sits this far above the mesh (metres)
    bool autoBraking = true;       // slow down before the destination rather than stop there at full speed
    int areaMask = kAllAreas;      // the areas it may walk

    // Asks for a path; false when the destination or the agent is off the mesh. A destination within 1e-4 m
    // of the current one asks nothing. A stopped agent keeps its stop and goes there once resumed.
    bool setDestination(const glm::vec3& target);
    const glm::vec3& destination() const { return m_destination; }
    bool isStopped() const { return m_stopped; }
    // Stopping halts the agent at once (its velocity is zero from that moment); resuming keeps the destination.
    void setStopped(bool stopped);
    void setSpeed(float metresPerSecond);

    bool hasPath() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    // Metres along the path to the destination; infinite while no path is known.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    // Where the simulation has the agent, on the mesh.
    glm::vec3 nextPosition() const;
    // The path's corners from the agent to its end, empty without a path.
    std::vector<glm::vec3> pathCorners() const;
    // Moves the agent there (snapped to the mesh) without walking; the path is dropped.
    bool warp(const glm::vec3& position);
    void resetPath();
    bool isOnNavMesh() const;

    // Path searches this agent asked the crowd for (re-setting the same destination asks none).
    int pathQueryCount() const { return m_pathQueries; }

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    friend class NavSystem;

    bool requestPath();

    NavSystem* m_system = nullptr; // set while enabled
    int m_crowdIndex = -1;         // the crowd's agent slot, -1 while not in the crowd
    glm::vec3 m_destination{0.0f};
    glm::vec3 m_target{0.0f};      // the destination snapped to the mesh
    std::uint32_t m_targetRef = 0; // the polygon it was snapped to
    glm::vec3 m_written{0.0f};     // the position last written to the transform
    NavMeshPathStatus m_status = NavMeshPathStatus::PathInvalid;
    int m_pathQueries = 0;
    bool m_hasDestination = false;
    bool m_arrived = false;
    bool m_stopped = false;
};

} // namespace df
