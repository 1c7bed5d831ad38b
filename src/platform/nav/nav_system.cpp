// The world's navigation: surfaces' tiles in one mesh, and the crowd that moves the agents.
#include "platform/nav/nav_system.h"

#include "platform/engine/assert.h"
#include "platform/engine/debug_draw.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>

namespace df {
namespace {

// Holds one Detour mesh and one crowd for a world and moves the agents' transforms with them. A
// step has three stages: syncAgent carries changed settings and outside moves into the crowd,
// dtCrowd::update moves everyone, and followCrowd writes the results back. An agent without a
// crowd slot has m_crowdIndex -1 and is tried again at each step, so one enabled before its
// surface is baked joins once there is mesh near it. The agent's m_written tells a move made by
// other code from the crowd's own.
const glm::vec4 kEdgeColour{0.2f, 0.7f, 1.0f, 1.0f};
const glm::vec4 kPathColour{1.0f, 0.8f, 0.1f, 1.0f};
const glm::vec4 kTargetColour{1.0f, 0.3f, 0.2f, 1.0f};
// An agent moved by something else than the crowd by more than this is placed again where it now is (m).
constexpr float kMovedTolerance = 1e-3f;

glm::vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

} // namespace

NavSystem::NavSystem(World& world) : m_world(&world), m_crowd(dtAllocCrowd()) {
    // The crowd keeps a pointer to the Detour mesh, so m_mesh must stay declared before m_crowd:
    // it is then built first and destroyed last.
    const bool ready = m_crowd && m_crowd->init(kMaxAgents, kMaxAgentRadius, &m_mesh.detour());
    DF_ASSERT(ready, "the crowd could not be set up");
    // Avoidance sampling: few adaptive samples keep a hundred agents well under half a millisecond a frame
    // while still steering round each other.
    dtObstacleAvoidanceParams avoidance = *m_crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    m_crowd->setObstacleAvoidanceParams(0, &avoidance);
    // Entry i of m_filterMasks describes crowd filter i. Slot 0 takes all areas, which filterFor
    // relies on as its fallback.
    m_filterMasks.push_back(kAllAreas);
    detail::fillFilter(*m_crowd->getEditableFilter(0), kAllAreas);
}

NavSystem::~NavSystem() {
    // Agents can outlive the system, so their pointers to it are cleared here.
    for (NavMeshAgent* agent : m_agents) {
        agent->m_system = nullptr;
        agent->m_crowdIndex = -1;
    }
}

NavSystem& NavSystem::of(World& world) {
    if (NavSystem* existing = world.system<NavSystem>()) return *existing;
    return world.addSystem<NavSystem>(world);
}

int NavSystem::addSurface(NavMeshData& data) {
    auto free = std::find(m_layers.begin(), m_layers.end(), false);
    // The lowest free layer is reused: {true, false, true} gives 1, and three used layers give 3,
    // one past the end. The number is taken before push_back, which invalidates the iterator.
    const int layer = static_cast<int>(free - m_layers.begin());
    if (free == m_layers.end()) m_layers.push_back(true);
    else *free = true;
    if (!m_mesh.addTiles(data, layer)) {
        // Tiles that went in before the refusal are taken out, so the layer is empty when it is
        // marked free.
        m_mesh.removeTiles(data, layer);
        m_layers[static_cast<std::size_t>(layer)] = false;
        return -1;
    }
    return layer;
}

void NavSystem::removeSurface(NavMeshData& data, int layer) {
    m_mesh.removeTiles(data, layer);
    if (layer >= 0 && static_cast<std::size_t>(layer) < m_layers.size()) m_layers[static_cast<std::size_t>(layer)] = false;
}

int NavSystem::filterFor(int areaMask) {
    // Slots are not given back when agents leave, so the limit counts each different mask used
    // since the system was made.
    for (std::size_t i = 0; i < m_filterMasks.size(); ++i) {
        if (m_filterMasks[i] == areaMask) return static_cast<int>(i);
    }
    if (m_filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        log::warning("nav: more than " + std::to_string(DT_CROWD_MAX_QUERY_FILTER_TYPE) +
                     " different area masks among agents; the extra ones walk every area");
        return 0;
    }
    m_filterMasks.push_back(areaMask);
    detail::fillFilter(*m_crowd->getEditableFilter(static_cast<int>(m_filterMasks.size() - 1)), areaMask);
    return static_cast<int>(m_filterMasks.size() - 1);
}

dtCrowdAgentParams NavSystem::paramsOf(const NavMeshAgent& agent) {
    dtCrowdAgentParams p{};
    p.radius = std::max(agent.radius, 0.01f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = std::max(agent.speed, 0.0f);
    // Both ranges scale with the radius: 0.5 m gives 6 m for noticing neighbours and 15 m for
    // shortening the path.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    p.queryFilterType = static_cast<unsigned char>(filterFor(agent.areaMask));
    return p;
}

void NavSystem::addAgent(NavMeshAgent& agent) {
    agent.m_system = this;
    // The agent is listed even if join fails below, which is what lets syncAgent retry it.
    if (std::find(m_agents.begin(), m_agents.end(), &agent) == m_agents.end()) m_agents.push_back(&agent);
    join(agent, agent.transform().position() - glm::vec3(0.0f, agent.baseOffset, 0.0f));
}

void NavSystem::removeAgent(NavMeshAgent& agent) {
    leave(agent);
    std::erase(m_agents, &agent);
    agent.m_system = nullptr;
}

bool NavSystem::join(NavMeshAgent& agent, const glm::vec3& at) {
    // The old slot is given up first, so an agent never holds two.
    if (agent.m_crowdIndex >= 0) leave(agent);
    if (m_mesh.tileCount() == 0) return false;
    const dtCrowdAgentParams params = paramsOf(agent);
    const int index = m_crowd->addAgent(&at.x, &params);
    if (index < 0) {
        log::warning("nav: the crowd is full (" + std::to_string(kMaxAgents) + " agents); '" +
                     agent.gameObject().name() + "' waits");
        return false;
    }
    // Detour hands out a slot even when it finds no polygon nearby; it is freed here so that
    // waiting agents do not fill the crowd.
    if (m_crowd->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) { // no mesh near it
        m_crowd->removeAgent(index);
        return false;
    }
    agent.m_crowdIndex = index;
    // Puts the transform on the mesh and sets m_written at once, without turning. With a stale
    // m_written, the next syncAgent would take the agent as moved and join it again.
    followCrowd(agent, 0.0f);
    // A new slot has no target, so an unfinished journey needs its path asked for again.
    if (agent.m_hasDestination && !agent.m_arrived) agent.requestPath();
    return true;
}

void NavSystem::leave(NavMeshAgent& agent) {
    if (agent.m_crowdIndex >= 0) m_crowd->removeAgent(agent.m_crowdIndex);
    agent.m_crowdIndex = -1;
}

void NavSystem::syncAgent(NavMeshAgent& agent) {
    const glm::vec3 position = agent.transform().position();
    if (agent.m_crowdIndex < 0) {
        join(agent, position - glm::vec3(0.0f, agent.baseOffset, 0.0f));
        return;
    }
    const dtCrowdAgent* crowdAgent = m_crowd->getAgent(agent.m_crowdIndex);
    // The state turns invalid when the mesh under the agent is gone, for example after its surface
    // was removed. Joining again looks for mesh near the transform.
    if (crowdAgent->state == DT_CROWDAGENT_STATE_INVALID ||
        glm::distance(position, agent.m_written) > kMovedTolerance) {
        join(agent, position - glm::vec3(0.0f, agent.baseOffset, 0.0f));
        return;
    }
    const dtCrowdAgentParams wanted = paramsOf(agent);
    const dtCrowdAgentParams& have = crowdAgent->params;
    // Only settings the crowd holds a copy of are compared; baseOffset, stoppingDistance and
    // angularSpeed are read from the agent in followCrowd.
    if (wanted.radius != have.radius || wanted.height != have.height || wanted.maxSpeed != have.maxSpeed ||
        wanted.maxAcceleration != have.maxAcceleration || wanted.queryFilterType != have.queryFilterType)
        agent.setSpeed(agent.speed); // applies every parameter, clamping the velocity to the new top speed
}

void NavSystem::followCrowd(NavMeshAgent& agent, float dt) {
    dtCrowdAgent* crowdAgent = m_crowd->getEditableAgent(agent.m_crowdIndex);
    if (!crowdAgent || crowdAgent->state != DT_CROWDAGENT_STATE_WALKING) return;
    if (agent.m_hasDestination && !agent.m_stopped && !agent.m_arrived) {
        if (crowdAgent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent.m_status = NavMeshPathStatus::PathInvalid;
        } else if (crowdAgent->targetState == DT_CROWDAGENT_TARGET_VALID) {
            agent.m_status = crowdAgent->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
            const int n = crowdAgent->ncorners;
            // The crowd keeps just the next few corners. Unless the last one carries the end flag,
            // their sum is only part of the way and must not count as arrival.
            if (n > 0 && (crowdAgent->cornerFlags[n - 1] & DT_STRAIGHTPATH_END)) {
                // With 2 m to the first corner and 1.5 m on to the last, 3.5 m remain, so a
                // stoppingDistance of 4 ends the walk here.
                float remaining = glm::distance(toVec(crowdAgent->npos), toVec(crowdAgent->cornerVerts));
                for (int i = 1; i < n; ++i)
                    remaining += glm::distance(toVec(&crowdAgent->cornerVerts[3 * (i - 1)]),
                                               toVec(&crowdAgent->cornerVerts[3 * i]));
                // Close enough to count as there even with no stopping distance: the crowd itself eases
                // into the last few centimetres.
                if (remaining <= std::max(agent.stoppingDistance, 0.05f)) {
                    agent.m_arrived = true;
                    m_crowd->resetMoveTarget(agent.m_crowdIndex);
                    // Dropping the target leaves the current velocity, and the agent would coast
                    // on while it decelerates.
                    std::fill_n(crowdAgent->vel, 3, 0.0f);
                    std::fill_n(crowdAgent->nvel, 3, 0.0f);
                    std::fill_n(crowdAgent->dvel, 3, 0.0f);
                }
            }
        }
    }
    Transform& t = agent.transform();
    const glm::vec3 position = toVec(crowdAgent->npos) + glm::vec3(0.0f, agent.baseOffset, 0.0f);
    t.setPosition(position);
    // Read back rather than copied from position, because a parent's transform can round the value
    // and syncAgent compares with what the transform returns.
    agent.m_written = t.position();
    const glm::vec3 flat(crowdAgent->vel[0], 0.0f, crowdAgent->vel[2]);
    // The limit is on squared speed, so below 0.01 m/s the object keeps its heading; this also
    // keeps a zero vector out of normalize.
    if (dt > 0.0f && glm::dot(flat, flat) > 1e-4f) {
        // At 120 degrees/s and a 0.02 s step, the turn is at most 2.4 degrees.
        t.setRotation(rotateTowards(t.rotation(), lookRotation(glm::normalize(flat)), agent.angularSpeed * dt));
    }
}

void NavSystem::frameStep() {
    const Time& time = m_world->time();
    if (m_frameDone == time.frameCount()) return;
    m_frameDone = time.frameCount();
    step(time.deltaTime());
}

void NavSystem::step(float dt) {
    m_lastStep = dt;
    for (NavMeshAgent* agent : m_agents) syncAgent(*agent);
    // With time paused the crowd stands still, but the passes around it still apply moved
    // transforms and changed settings.
    if (dt > 0.0f) m_crowd->update(dt, nullptr);
    for (NavMeshAgent* agent : m_agents) {
        if (agent->m_crowdIndex >= 0) followCrowd(*agent, dt);
    }
}

void NavSystem::debugDraw(DebugDraw& draw) const {
    const std::vector<glm::vec3> edges = m_mesh.polygonEdges();
    // Edges come as pairs of points, hence the step of two.
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) draw.line(edges[i], edges[i + 1], kEdgeColour);
    for (const NavMeshAgent* agent : m_agents) {
        const std::vector<glm::vec3> corners = agent->pathCorners();
        for (std::size_t i = 1; i < corners.size(); ++i) draw.line(corners[i - 1], corners[i], kPathColour);
        if (agent->m_hasDestination) draw.cross(agent->m_target, 0.3f, kTargetColour);
    }
}

} // namespace df
