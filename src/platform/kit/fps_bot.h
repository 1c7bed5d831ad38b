// FpsBot: a scripted player. It writes the player's command record the way a person's thumbs would: walks
// the navigation mesh to a goal or towards the nearest living target, turns within human limits, fires
// once its aim has settled, reloads, changes weapons when one runs dry and throws grenades. The headless
// demo, the end-to-end tests and the benchmarks play with it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <vector>

namespace df {

class FpsInput;
class FpsPlayer;
class KitBotTarget;
class Weapon;
class WeaponInventory;

class FpsBot : public Behaviour {
    DF_TYPE(FpsBot)

public:
    static void describe(TypeBuilder<FpsBot>& type);

    Handle<GameObject> goal;      // walked to while no target is left (or when hunting is off); empty: stand
    bool hunt = true;             // go after living targets; off: only walk to the goal
    float turnSpeed = 270.0f;     // degrees per second at most, as a thumb on a look stick turns
    float turnResponse = 8.0f;    // per second: the share of the remaining turn taken each second
    float reactionTime = 0.3f;    // seconds between first seeing a target and the first shot at it
    float fireCone = 2.0f;        // degrees off the aim point within which it pulls the trigger
    float engageRange = 35.0f;    // metres: a target in sight this near is fought standing, not walked to
    float arriveDistance = 1.0f;  // metres (flat) from the goal at which it stops
    bool throwGrenades = true;    // throws at a target it cannot put down with its gun
    float grenadeMinRange = 6.0f; // metres: nearer than this it keeps shooting
    float grenadeMaxRange = 18.0f;
    float grenadeInterval = 8.0f; // seconds of game time between two throws at least
    int shotsBeforeGrenade = 15;  // rounds fired at one target before a grenade follows them

    // The target it is after, or null.
    KitBotTarget* target() const;
    // Whether it had a clear line to its target this frame.
    bool seesTarget() const { return m_sees; }
    // The living targets of the world: anything implementing KitBotTarget on an active object.
    static std::vector<KitBotTarget*> livingTargets(World& world);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    enum class Throw : unsigned char { None, Raising, Holding };

    void pickTarget(double now);
    bool lineOfSight(glm::vec3 eye, const KitBotTarget& target) const;
    // The flat direction to walk this frame (zero: stay), from the path to `destination`.
    glm::vec3 steer(glm::vec3 destination, double now);
    // Turns the view towards `yaw`/`pitch` (degrees, pitch + down) within the turn limits; returns the
    // angle still left to turn.
    float turnTowards(FpsInput& in, float yaw, float pitch, float dt);
    void move(FpsInput& in, glm::vec3 direction, float viewYaw);
    void handleWeapons(FpsInput& in, WeaponInventory& inventory, double now);
    WeaponInventory* weapons() const;
    // Pitch (degrees, + down) at which a grenade thrown from `eye` lands nearest `at`.
    float grenadePitch(const WeaponInventory& inventory, glm::vec3 eye, glm::vec3 at) const;
    void unstick(FpsInput& in, double now, bool wantsToMove);

    Handle<FpsPlayer> m_player;
    Handle<FpsInput> m_input;
    Handle<Behaviour> m_disabledWriter; // the input mapping it took the record over from
    Handle<Component> m_target; // the component implementing KitBotTarget

    std::vector<glm::vec3> m_path;
    glm::vec3 m_pathTo{0.0f};
    double m_pathAt = -1.0;   // game time of the last path search
    double m_pickAt = -1.0;   // game time of the last target pick
    double m_seenSince = -1.0; // game time the current sighting began; < 0 while not in sight
    bool m_sees = false;
    bool m_pressedFire = false; // a press last frame: a semi-automatic needs the trigger let go between
    int m_shotsBefore = 0; // the inventory's round count when the current target was taken
    float m_turnLeft = 0.0f; // degrees the view still had to turn after this frame's look
    double m_lastThrow = -1e9;
    double m_lastSwitch = -1e9;
    Throw m_throw = Throw::None;
    float m_throwPitch = 0.0f;
    glm::vec3 m_lastPosition{0.0f};
    double m_stuckSince = -1.0;
    double m_sidestepUntil = -1.0;
    float m_sidestep = 1.0f;
};

} // namespace df
