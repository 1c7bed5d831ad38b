// WaypointMover: walks a character with a NavMeshAgent along its waypoints (an escorted companion, say); it
// can be paused for a time, or until resumed.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"

#include <vector>

namespace df {

class NavMeshAgent;

class WaypointMover : public Behaviour {
    DF_TYPE(WaypointMover)

public:
    static void describe(TypeBuilder<WaypointMover>& type);

    std::vector<Handle<GameObject>> waypoints;
    bool loop = false;          // after the last waypoint, on to the first again
    float reachDistance = 0.5f; // metres (flat): a waypoint this near counts as reached
    Event onFinished;           // raised once the last waypoint is reached (never while looping)

    // Stops the character where it is for `seconds` of game time; 0 holds it until resume().
    void pause(float seconds);
    void resume();

    bool paused() const { return m_paused; }
    bool finished() const { return m_finished; }
    // The waypoint it walks to.
    int waypointIndex() const { return m_index; }

    void awake() override;
    void onDisable() override;
    void update() override;

private:
    void walk();

    Handle<NavMeshAgent> m_agent;
    double m_resumeAt = -1.0; // game time a timed pause ends; < 0: held until resumed
    int m_index = 0;
    int m_asked = -1; // the waypoint the agent was last sent to
    bool m_paused = false;
    bool m_finished = false;
};

} // namespace df
