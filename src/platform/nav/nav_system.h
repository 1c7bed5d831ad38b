// NavSystem: the world's navigation, holding the mesh every surface adds to, the query and the crowd that
// moves every agent, reached as NavSystem::of(world).
#pragma once

#include "platform/engine/world.h"
#include "platform/nav/nav_mesh.h"

#include <DetourCrowd.h>

#include <cstdint>
#include <vector>

namespace df {

class DebugDraw;
class NavMeshAgent;

// Several surfaces share one tiled Detour mesh: each gets a tile layer of its own, so their tiles may cover
// the same ground; polygons of different surfaces are joined only across tile borders.
class NavSystem final : public WorldSystem {
public:
    static constexpr int kMaxAgents = 1024;
    static constexpr float kMaxAgentRadius = 2.0f; // metres; larger agents avoid others as if this size

    explicit NavSystem(World& world);
    ~NavSystem() override;
    // The world's navigation, added on first use.
    static NavSystem& of(World& world);

    NavMesh& mesh() { return m_mesh; }
    const NavMesh& mesh() const { return m_mesh; }
    dtCrowd& crowd() { return *m_crowd; }

    // A surface's tiles in or out of the mesh; addSurface returns the layer they went in, or -1 (nothing
    // added) when Detour refused them.
    int addSurface(NavMeshData& data);
    void removeSurface(NavMeshData& data, int layer);

    // Once per frame, whichever agent calls first: agents join or leave the crowd, their settings and
    // moved transforms reach it, one dtCrowd::update runs with the scaled frame time, then every agent's
    // transform follows its crowd position and turns toward its motion.
    void frameStep();
    // The work of a frame step with a given frame time (seconds), whatever the frame: benchmarks and tools.
    void step(float dt);
    // The frame time frameStep last used (seconds, scaled).
    float lastStepTime() const { return m_lastStep; }

    // Polygon edges, then each agent's path corners and its target.
    void debugDraw(DebugDraw& draw) const;

    void addAgent(NavMeshAgent& agent);
    void removeAgent(NavMeshAgent& agent);
    // The crowd's query filter slot for an area mask.
    int filterFor(int areaMask);

private:
    friend class NavMeshAgent;

    bool join(NavMeshAgent& agent, const glm::vec3& at);
    void leave(NavMeshAgent& agent);
    dtCrowdAgentParams paramsOf(const NavMeshAgent& agent);
    void syncAgent(NavMeshAgent& agent);
    void followCrowd(NavMeshAgent& agent, float dt);

    World* m_world;
    NavMesh m_mesh;
    detail::RecastPtr<dtCrowd> m_crowd;
    std::vector<NavMeshAgent*> m_agents; // enabled agents, in the order they were enabled
    std::vector<bool> m_layers;          // tile layers in use
    std::vector<int> m_filterMasks;      // the area mask of each crowd filter slot in use
    std::uint64_t m_frameDone = 0;       // the frame frameStep last ran in
    float m_lastStep = 0.0f;
};

} // namespace df
