// WaypointMover: the walk along the waypoints and its pauses.
#include "platform/kit/waypoint_mover.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_mesh_agent.h"

namespace df {

void WaypointMover::describe(TypeBuilder<WaypointMover>& type) {
    type.field("waypoints", &WaypointMover::waypoints)
        .field("loop", &WaypointMover::loop)
        .field("reachDistance", &WaypointMover::reachDistance, rules::length())
        .field("onFinished", &WaypointMover::onFinished)
        .op("pause", &WaypointMover::pause)
        .op("resume", &WaypointMover::resume);
}

void WaypointMover::awake() {
    m_agent = gameObject().getComponent<NavMeshAgent>();
    if (!m_agent) log::warning("WaypointMover on " + gameObject().name() + " has no NavMeshAgent: it will not walk");
}

void WaypointMover::pause(float seconds) {
    m_paused = true;
    // A timed pause stores its end in game time: pause(3) at time 10 ends at 13. Zero or less
    // stores -1, which update() reads as held until resume(). Pausing again replaces the earlier
    // end.
    m_resumeAt = seconds > 0.0f ? world().time().time() + seconds : -1.0;
    if (NavMeshAgent* agent = m_agent.get()) agent->setStopped(true);
}

void WaypointMover::resume() {
    // Without a pause to end, this must not start an agent that was stopped for another reason,
    // such as a finished walk.
    if (!m_paused) return;
    m_paused = false;
    m_resumeAt = -1.0;
    if (NavMeshAgent* agent = m_agent.get()) agent->setStopped(false);
}

void WaypointMover::onDisable() {
    // Disabled, it walks no further; enabled again, it goes on to the same waypoint.
    if (NavMeshAgent* agent = m_agent.get()) agent->setStopped(true);
    // Forgetting the last request makes walk() send the destination again after enabling; m_index
    // is kept.
    m_asked = -1;
}

void WaypointMover::update() {
    if (m_paused) {
        // The negative test comes first, since any game time would already be past -1 and end an
        // open-ended pause at once.
        if (m_resumeAt < 0.0 || world().time().time() < m_resumeAt) return;
        resume();
    }
    walk();
}

void WaypointMover::walk() {
    NavMeshAgent* agent = m_agent.get();
    const int count = static_cast<int>(waypoints.size());
    if (!agent || m_finished || count == 0) return;
    // At most one pass over the list per frame, so a loop whose waypoints are all empty or within
    // reach still ends.
    for (int skipped = 0; skipped < count; ++skipped) {
        if (m_index >= count) m_index = 0;
        const GameObject* point = waypoints[m_index].get();
        if (point) {
            const glm::vec3 goal = point->transform().position();
            const glm::vec3 at = transform().position();
            // Height is left out, so a waypoint above or below the character's origin can still be
            // reached.
            if (glm::length(glm::vec2(goal.x - at.x, goal.z - at.z)) > reachDistance) {
                if (agent->isStopped()) agent->setStopped(false);
                // The destination is set once per waypoint, not every frame.
                if (m_asked != m_index) {
                    agent->setDestination(goal);
                    m_asked = m_index;
                }
                return;
            }
        }
        // Reached (or an empty entry): on to the next one.
        if (m_index == count - 1 && !loop) {
            // Set before the event is raised, so later updates return early and it is not raised
            // again.
            m_finished = true;
            agent->setStopped(true);
            onFinished.invoke();
            return;
        }
        // When looping, this can step to count; the check at the top of the next pass wraps it to
        // 0.
        ++m_index;
    }
}

} // namespace df
