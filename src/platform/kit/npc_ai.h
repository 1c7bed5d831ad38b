// NpcAi: the mind of a kit NPC walking on the navigation mesh: it idles, patrols its waypoints, notices the
// player by sight or by the sound of a shot, chases it around obstacles and shoots at it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace df {

class DebugDraw;
class NavMeshAgent;
class TargetMarker;

enum class NpcState : std::uint8_t {
    Idle,   // standing where it spawned (or keeping its place in a squad)
    Patrol, // walking its waypoints in order, round and round
    Chase,  // walking to where the target was last seen or heard
    Attack, // standing, facing the target in sight and firing
    Dead,
};

const char* npcStateName(NpcState state);

class NpcAi : public Behaviour {
    DF_TYPE(NpcAi)

public:
    static void describe(TypeBuilder<NpcAi>& type);

    std::vector<Handle<GameObject>> waypoints; // walked in order, then from the first again
    float idleTime = 2.0f;      // seconds standing after a spawn before the patrol starts
    float waypointWait = 1.0f;  // seconds standing at each waypoint
    float waypointReach = 0.5f; // metres (flat): a waypoint this near counts as reached
    float patrolSpeed = 1.6f;   // m/s
    float chaseSpeed = 3.5f;    // m/s
    float viewDistance = 30.0f; // metres
    float viewAngle = 120.0f;   // degrees: the full width of the view cone around the object's forward
    float eyeHeight = 1.65f;    // metres above the object's origin (its feet)
    float attackRange = 20.0f;  // metres: a target in sight this near is shot at
    float turnSpeed = 360.0f;   // degrees/s while facing a target
    float aimTolerance = 10.0f; // degrees off the target's bearing within which it fires
    float fireRate = 2.0f;      // shots per second
    float damage = 10.0f;       // hit points per shot that lands on the player
    float accuracy = 0.5f;      // 0..1: at 1 every shot goes to the aim point, at 0 it strays up to maxSpread
    float maxSpread = 10.0f;    // degrees off the aim at accuracy 0
    float forgetTime = 8.0f;    // seconds a target out of sight is still hunted where it was last known
    float senseInterval = 0.1f; // seconds of game time between two looks around (a shot is heard at once)
    float pushForce = 2.0f;     // N·s given to a body part that a shot hits
    Handle<GameObject> muzzle;  // where shots leave from; empty: the eyes
    std::string fireSound;      // clip played at the muzzle for each shot; "" = silent

    // A shot at `at` (world space) heard as far as `radius` metres: every enabled NPC that near notices the
    // target nearest the shot and hunts it where the shot was fired.
    static void hearShot(World& world, glm::vec3 at, float radius);
    // Every enabled NPC's intent: its state over its head, the edges of its view cone, and a line to where
    // its target is known to be (red while in sight, orange while hunted from memory).
    static void debugDraw(World& world, DebugDraw& draw);

    // In play from here on; resume calls it before enabling the NPC again. One that has not run yet takes its
    // spawn time (the idle before its patrol) at its first update; a live one keeps its target, its state and
    // its patrol, and asks for its path anew from where it stands.
    void markSpawned();
    // Takes `target` as its target, last known at `at`.
    void notice(TargetMarker& target, glm::vec3 at);
    // A point to stand at while it has no target (a squad's formation); none: its own idle and patrol.
    void setFormationPoint(std::optional<glm::vec3> point);
    // From the NPC's damage handler: it stops for good.
    void die();

    NpcState state() const { return m_state; }
    TargetMarker* target() const;
    // Where the target was last seen or heard (world space); meaningful while target() is set.
    glm::vec3 lastKnownPosition() const { return m_lastKnown; }
    // The waypoint it is walking to or waiting at.
    int waypointIndex() const { return m_waypoint; }
    int shotsFired() const { return m_shots; }
    glm::vec3 eyePosition() const;
    // In the view cone, within the view distance, and with nothing but the target's own colliders between.
    bool canSee(const TargetMarker& target) const;
    NavMeshAgent* agent() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void sense(double now);
    void idle(double now);
    void patrol(double now);
    void hunt(double now, TargetMarker& target);
    void fire(TargetMarker& target);
    void goTo(glm::vec3 point, float speed);
    void standStill();
    bool ownsCollider(const GameObject& object) const;

    Handle<NavMeshAgent> m_agent;
    Handle<TargetMarker> m_target;
    NpcState m_state = NpcState::Idle;
    std::optional<glm::vec3> m_formation;
    glm::vec3 m_lastKnown{0.0f};
    glm::vec3 m_goal{0.0f};     // the destination last asked of the agent
    bool m_hasGoal = false;
    bool m_seesTarget = false;
    double m_lastSensed = 0.0;  // game time the target was last seen or heard (seconds)
    double m_idleUntil = 0.0;   // game time the idle after a spawn ends
    double m_waitUntil = -1.0;  // game time the wait at the current waypoint ends; < 0 while walking
    double m_nextShot = 0.0;    // game time of the next shot it may fire
    double m_nextSense = 0.0;   // game time of its next look around
    int m_waypoint = 0;
    int m_shots = 0;
    bool m_spawnPending = true; // the first update takes the spawn time
};

} // namespace df
