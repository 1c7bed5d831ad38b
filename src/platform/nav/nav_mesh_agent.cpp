// An agent's requests to the crowd and what it reads back from it.
#include "platform/nav/nav_mesh_agent.h"

#include "platform/engine/game_object.h"
#include "platform/nav/nav_system.h"

#include <algorithm>
#include <limits>

namespace df {
namespace {

// A destination this close to the current one is the same destination (metres).
constexpr float kSameDestination = 1e-4f;
// How far around a destination the mesh is looked for (metres across, and up and down).
constexpr float kDestinationReach = 2.0f;
// Corners pathCorners has room for; a longer path is cut off there, and remainingDistance then
// measures only that part.
constexpr int kMaxCorners = 256;

} // namespace

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& type) {
    type.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance, rules::length())
        .field("radius", &NavMeshAgent::radius, rules::length())
        .field("height", &NavMeshAgent::height, rules::length())
        .field("baseOffset", &NavMeshAgent::baseOffset, rules::length())
        .field("autoBraking", &NavMeshAgent::autoBraking)
        .field("areaMask", &NavMeshAgent::areaMask)
        .op("setStopped", &NavMeshAgent::setStopped)
        .op("setSpeed", &NavMeshAgent::setSpeed)
        .op("resetPath", &NavMeshAgent::resetPath);
}

// Nothing in these methods assigns m_system or m_crowdIndex, so they allow for an agent that has
// no system or no place in the crowd (index below 0). An index of 0 or more must imply that
// m_system is set: several methods test the index alone before using the pointer.
void NavMeshAgent::onEnable() { NavSystem::of(world()).addAgent(*this); }

void NavMeshAgent::onDisable() {
    if (m_system) m_system->removeAgent(*this);
}

// Each agent makes this call, so a system with three agents gets three calls per round of updates.
void NavMeshAgent::update() {
    if (m_system) m_system->frameStep();
}

// Repeating the current destination sends no new request, so it can be called every frame; it
// reports the earlier outcome, even a failed one. To ask again for the same point, call resetPath
// first. The comparison uses the point as asked for, not the point on the mesh it was moved to.
bool NavMeshAgent::setDestination(const glm::vec3& target) {
    if (m_hasDestination && glm::distance(target, m_destination) <= kSameDestination)
        return m_crowdIndex >= 0 && m_status != NavMeshPathStatus::PathInvalid;
    m_destination = target;
    m_hasDestination = true;
    m_arrived = false;
    m_status = NavMeshPathStatus::PathInvalid;
    return requestPath();
}

// Moves the destination to the nearest polygon within 2 m each way, so a point 1.5 m above a floor
// still finds it, then hands it to the crowd. PathComplete here means only that a polygon was
// found: the crowd searches for the route later.
bool NavMeshAgent::requestPath() {
    if (!m_system || m_crowdIndex < 0) return false;
    dtCrowd& crowd = m_system->crowd();
    const dtCrowdAgent* agent = crowd.getAgent(m_crowdIndex);
    // The filter the crowd uses for this agent, so the target lies on a polygon the agent's areas
    // allow.
    const dtQueryFilter* filter = crowd.getFilter(agent->params.queryFilterType);
    const float extents[3] = {kDestinationReach, kDestinationReach, kDestinationReach};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour also reports success when the box holds no polygon, leaving `ref` at 0, so both are
    // tested.
    if (dtStatusFailed(m_system->mesh().query().findNearestPoly(&m_destination.x, extents, filter, &ref, nearest)) ||
        ref == 0)
        return false;
    m_target = {nearest[0], nearest[1], nearest[2]};
    m_targetRef = ref;
    m_status = NavMeshPathStatus::PathComplete;
    // A stopped agent keeps the target without telling the crowd; setStopped(false) sends it.
    if (m_stopped) return true;
    ++m_pathQueries;
    return crowd.requestMoveTarget(m_crowdIndex, ref, nearest);
}

void NavMeshAgent::setStopped(bool stopped) {
    if (stopped == m_stopped) return;
    m_stopped = stopped;
    if (!m_system || m_crowdIndex < 0) return;
    dtCrowd& crowd = m_system->crowd();
    if (stopped) {
        // This clears the crowd's target only. m_target and m_targetRef stay, so resuming needs no
        // new search for the nearest polygon.
        crowd.resetMoveTarget(m_crowdIndex);
        dtCrowdAgent* agent = crowd.getEditableAgent(m_crowdIndex);
        // Without zeroing the velocities the agent would slide on while it slowed down at its
        // acceleration.
        std::fill_n(agent->vel, 3, 0.0f);
        std::fill_n(agent->nvel, 3, 0.0f);
        std::fill_n(agent->dvel, 3, 0.0f);
    } else if (m_hasDestination && !m_arrived) {
        ++m_pathQueries;
        crowd.requestMoveTarget(m_crowdIndex, m_targetRef, &m_target.x);
    }
}

void NavMeshAgent::setSpeed(float metresPerSecond) {
    // Stored before paramsOf, which is given the agent itself, and kept even when the agent is not
    // in the crowd.
    speed = metresPerSecond;
    if (!m_system || m_crowdIndex < 0) return;
    const dtCrowdAgentParams params = m_system->paramsOf(*this);
    dtCrowd& crowd = m_system->crowd();
    crowd.updateAgentParameters(m_crowdIndex, &params);
    // The crowd would ease down to a lower top speed at its acceleration; the new speed holds at once.
    dtCrowdAgent* agent = crowd.getEditableAgent(m_crowdIndex);
    for (float* v : {agent->vel, agent->nvel}) {
        const glm::vec3 velocity(v[0], v[1], v[2]);
        const float length = glm::length(velocity);
        // With a top speed of 2, a velocity of (3, 0, 4) has length 5 and is scaled by 0.4 to
        // (1.2, 0, 1.6). The second test prevents a division by zero should maxSpeed be negative.
        if (length > params.maxSpeed && length > 0.0f) {
            const glm::vec3 scaled = velocity * (params.maxSpeed / length);
            v[0] = scaled.x;
            v[1] = scaled.y;
            v[2] = scaled.z;
        }
    }
}

// Being stopped or having arrived does not by itself make this false, since pathPending is false
// in both cases.
bool NavMeshAgent::hasPath() const {
    return m_hasDestination && m_crowdIndex >= 0 && !pathPending() && m_status != NavMeshPathStatus::PathInvalid;
}

bool NavMeshAgent::pathPending() const {
    if (!m_hasDestination || m_crowdIndex < 0 || m_stopped || m_arrived) return false;
    const unsigned char state = m_system->crowd().getAgent(m_crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const { return m_status; }

// Only a valid crowd target gives a route along the mesh. When arrived, stopped or still waiting,
// the result is a straight line of two points from the agent to its target, which may cross walls.
std::vector<glm::vec3> NavMeshAgent::pathCorners() const {
    std::vector<glm::vec3> corners;
    if (!m_hasDestination || m_crowdIndex < 0) return corners;
    const dtCrowdAgent* agent = m_system->crowd().getAgent(m_crowdIndex);
    if (m_arrived || m_stopped || agent->targetState != DT_CROWDAGENT_TARGET_VALID) {
        corners = {glm::vec3(agent->npos[0], agent->npos[1], agent->npos[2]), m_target};
        return corners;
    }
    float straight[kMaxCorners * 3];
    int count = 0;
    // The corridor's own target is used because, for a partial path, it is the reachable end and
    // not m_target.
    m_system->mesh().query().findStraightPath(agent->npos, agent->corridor.getTarget(), agent->corridor.getPath(),
                                              agent->corridor.getPathCount(), straight, nullptr, nullptr, &count,
                                              kMaxCorners);
    for (int i = 0; i < count; ++i) corners.emplace_back(straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]);
    return corners;
}

float NavMeshAgent::remainingDistance() const {
    if (!m_hasDestination) return 0.0f;
    // Infinity keeps a test such as remainingDistance() <= stoppingDistance from passing before
    // there is a path to measure.
    if (m_crowdIndex < 0 || pathPending()) return std::numeric_limits<float>::infinity();
    const std::vector<glm::vec3> corners = pathCorners();
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

glm::vec3 NavMeshAgent::velocity() const {
    if (m_crowdIndex < 0 || m_stopped) return glm::vec3(0.0f);
    const float* v = m_system->crowd().getAgent(m_crowdIndex)->vel;
    return {v[0], v[1], v[2]};
}

glm::vec3 NavMeshAgent::nextPosition() const {
    // Crowd positions are at the agent's feet, so baseOffset comes off the transform to match: a
    // height of 1.5 with an offset of 0.5 gives 1.0.
    if (m_crowdIndex < 0) return transform().position() - glm::vec3(0.0f, baseOffset, 0.0f);
    const float* p = m_system->crowd().getAgent(m_crowdIndex)->npos;
    return {p[0], p[1], p[2]};
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!m_system) return false;
    // Runs before join, while m_crowdIndex still names the present crowd entry. The destination is
    // gone even if join then fails.
    resetPath();
    return m_system->join(*this, position);
}

// m_stopped is left as it is, so a stopped agent given a new destination still waits for
// setStopped(false).
void NavMeshAgent::resetPath() {
    m_hasDestination = false;
    m_arrived = false;
    m_status = NavMeshPathStatus::PathInvalid;
    if (m_system && m_crowdIndex >= 0) m_system->crowd().resetMoveTarget(m_crowdIndex);
}

bool NavMeshAgent::isOnNavMesh() const {
    // A place in the crowd is not enough: Detour has separate states for an agent that lost the
    // mesh and for one crossing an off-mesh connection, and both give false.
    return m_crowdIndex >= 0 && m_system->crowd().getAgent(m_crowdIndex)->state == DT_CROWDAGENT_STATE_WALKING;
}

} // namespace df
