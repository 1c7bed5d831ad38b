// EnemyBehaviourAI: the enemy soldier. Its behaviour is a set of flags tested in a fixed order once a
// frame by the registry's tick (MyUpdate); the attack routine, the grenade throw, the cover search, the hit
// reaction and the death work on the same flags between ticks. Its configuration records come from the
// scene.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_bot_target.h"
#include "platform/kit/kit_hits.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class Animator;
class AudioSource;
class BoxCollider;
class Collider;
class NavMeshAgent;

// How an enemy guards before it hunts.
enum class GuardType : std::int32_t { Idel = 0, RandomGuard = 1, FixedPointsGuards = 2 };
// What starts the hunt.
enum class HuntPlayer : std::int32_t { OnGethHitOrInRange = 0, OnFirstFire = 1, OnAwake = 2 };
// Whether the enemy changes its firing place after a few shots.
enum class AttackType : std::int32_t { AttackFromSinglePlace = 0, AttackFromDifferentPlaces = 1 };

// The behaviour flags; the scene sets the three options at the end.
struct Booleans {
    bool moveFlag = false;          // the agent is driven to the destination this frame; else stopped
    bool changeDestination = false; // a guard picks a new patrol destination on its next guard step
    bool IsHuntPlayerStart = false; // the hunt is set up; the guard step is skipped
    bool isStartShooting = false;   // the attack routine runs and the enemy counts as shooting
    bool isStartGoingToLocation = false; // set out for a hunt destination at least once; never cleared
    bool IsReachedToLocation = false;    // the current destination is reached (or counts as reached)
    bool startChase = false;             // the player has been noticed; never cleared
    bool isHideable = false;             // fights from cover
    bool isRagdol = false;               // becomes a ragdoll at death
    bool isUseGernede = false;           // may throw grenades
};

// Tuning values and shot counters.
struct SetValues {
    float runSpeed = 0.0f;       // hunting with more than 50 health
    float walkSpeed = 0.0f;      // guarding
    float injurdRunSpeed = 0.0f; // hunting with 50 health or less
    float GernadeRange = 50.0f;  // farthest player for a grenade throw
    float GernadeAccuracy = 20.0f;  // scatter radius of a grenade's aim point
    std::int32_t HideLayer = 0;     // layer mask of the cover objects (bit n: layer n)
    std::int32_t shootCount = 0;    // counted shots towards a change of place
    std::int32_t hideShootCount = 0; // counted shots towards stepping back into cover
    std::int32_t GernadeThrowChance = 0; // tenths
    float shotDelay = 0.5f;     // seconds between shooting passes
    float shootAccuracy = 1.5f; // scatter radius of a shot's aim point
    float shotRange = 100.0f;   // firing range; noticing at +20, escaping beyond +10
};

// The enemy's audio source (may be empty) and clip names.
struct MyAudio {
    Handle<AudioSource> myAudioSource;
    std::string ShootSound;
    std::string HitSound;
    std::string DeathSound;
};

// The enemy's configuration and flag records, and the objects of its body and weapon.
struct EnemyData {
    GuardType m_GuardType = GuardType::Idel;
    HuntPlayer m_HuntPlayer = HuntPlayer::OnGethHitOrInRange;
    AttackType m_AttackType = AttackType::AttackFromSinglePlace;
    Booleans m_Booleans;
    SetValues m_SetValues;
    MyAudio m_MyAudio;
    TemplateRef ragdol; // spawned at death when isRagdol
    float Health = 100.0f;
    Handle<GameObject> NavMeshPositionsObject; // its children are a fixed-points guard's patrol points
    Handle<GameObject> Gun;                    // the gun in the enemy's hands
    Handle<GameObject> GunPosition;            // where the gun is held during a grenade throw
    TemplateRef Gernade;                       // the thrown grenade
    Handle<GameObject> MuzzelFash;             // the muzzle flash, shown on a hit
    Handle<GameObject> shotPos;                // the muzzle: origin of the shot ray
    Handle<GameObject> InHandGernade;          // the grenade shown in the hand during a throw
};

class EnemyBehaviourAI : public Behaviour, public KitSoldierTarget, public KitBotTarget {
    DF_TYPE(EnemyBehaviourAI)

public:
    static void describe(TypeBuilder<EnemyBehaviourAI>& type);

    // The six state flags of the animator, exactly one of which is true after SetAnimatorState.
    static constexpr std::string_view kStateFlags[] = {"IsRun", "IsShooting", "IsHited", "IsIdel", "IsWalk", "IsGernade"};

    Event onDie;                        // invoked once the enemy dies
    static inline bool IsFirstFire = false; // the first shot any enemy fired; never cleared
    Handle<GameObject> m_Target;        // the player
    EnemyData m_Data;

    // Cached at scene start.
    Handle<GameObject> myTransform;
    Handle<Animator> myAnimator;
    Handle<NavMeshAgent> myAgent;

    glm::vec3 myAgentDestination{0.0f};
    std::vector<Collider*> HideLocations; // the cover search's candidates, during a search only
    std::vector<float> Dis;               // their distances, during a search only
    glm::vec3 ShootPosition{0.0f};        // beside the chosen cover, where the enemy fires from
    glm::vec3 tempstartpos{0.0f};         // the cover spot while the enemy stands at ShootPosition
    bool isStartGoingToShootPosition = false;
    bool IsLocationSet = false;           // the last cover search found a spot
    Handle<BoxCollider> lasthideplace;    // the cover the last search chose
    glm::vec3 tempgunposition{0.0f};      // the gun's local pose at scene start
    glm::quat tempgunRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool isgernadethrow = false;          // the throw reached its release: launch on the next tick
    bool isGernadeStart = false;          // a throw is in progress
    std::int32_t isCheckForGernade = 0;   // shooting passes since the last grenade
    bool isStopAttack = false;            // asks a running attack routine to end
    glm::vec3 rayOrigin{0.0f};            // of the last hit's tracer
    glm::vec3 targetDir{0.0f};

    // --- Behaviour core
    void SetAndGetValues();
    // The per-frame tick, run by the registry.
    void MyUpdate();
    static float GetDistance(const glm::vec3& from, const glm::vec3& to);
    void SetDestinationforGuard();
    void CheckPlayerInChaseRange(float dis);
    void ChangeDestination(float dis);
    void CheckPlayerInShootingRange(float dis);
    void CheckPlayerIsOutOfShootingRange(float dis);
    void Move();
    // Sets the selector `typeName` (unless empty) to `val`, then makes `animName` the one true state flag.
    void SetAnimatorState(std::string_view animName, std::string_view typeName, float val);
    void SetWalkAndRunAnimation();
    // A point of the navigation mesh near a random point within `dist` of `origin`; the enemy's own
    // position when the mesh has none there.
    glm::vec3 RandomNavSphere(const glm::vec3& origin, float dist, int layermask);

    // --- Attack and grenades
    Routine AttackPlayer();
    // The attack pass's choice of a grenade over a shot; draws its random number only once the grenade
    // option, the range and the pass count allow a throw.
    bool WillThrowGernade();
    void ThrowGernade();    // the throw animation's release event
    void ThrowGernadeEnd(); // the throw animation's end event
    void InstantiateGernate();

    // --- Cover search
    // The cover spot to walk to, with IsLocation set and the cover reserved; zero with IsLocation false
    // when none is found.
    glm::vec3 FindHidePlace(bool& IsLocation);

    // --- Damage and death
    void ApplyDamage(float damage);
    void ApplyDamage(bool isHeadShoot); // always kills
    void HittedAction();
    void DeadAction();
    Routine Hitted();
    Routine DeathAction();

    // A player's weapon hit on the enemy's layer-13 collider: a fixed 5.
    void kitSoldierHit() override;
    // The scripted player hunts soldiers as it hunts the kit's NPCs.
    bool botTargetAlive() const override;
    glm::vec3 botAimPoint() const override;
    const GameObject& botTargetRoot() const override { return gameObject(); }

    void start() override;
    void onDestroy() override;

private:
    Animator* animator() const;
    NavMeshAgent* agent() const;
    glm::vec3 targetPosition() const;
    // Where shots are aimed: the middle of the player's body (the centre of its capsule), not its feet,
    // where the player's object has its origin. Grenades go for the feet.
    glm::vec3 targetAimPoint() const;
    glm::vec3 ownPosition() const;
    void setAgentStopped(bool stopped);

    // Level content checks at scene start: the agent on the navigation mesh (a soldier a little above it is
    // put down onto it), each fault logged once as a warning naming the soldier.
    void checkLevelPlacement();
    // The soldier for a log line: its object's path in the scene and its position.
    std::string describePlace() const;
    // "(x, y, z)" to a tenth of a metre.
    static std::string formatPoint(const glm::vec3& point);

    // A walk of the attack routine to or from the shooting spot: since when (game time) it has not come
    // nearer than `nearest` metres to its destination.
    struct WalkWatch {
        double since = 0.0;
        float nearest = 0.0f;
    };
    WalkWatch watchWalk() const;
    // True, with the spot counted as reached, once the walk has made no progress for a few seconds.
    bool walkEndedShort(WalkWatch& watch);

    bool m_dead = false;
    bool m_warnedShortWalk = false; // the first walk that ended short warns, later ones only inform
    // What SetAnimatorState applied last (indexes into kStateFlags and its selectors; -1 for none): a guard
    // asks for its walk on every tick, and while nothing has turned the flag off the request costs one look-up.
    int m_appliedState = -1;
    int m_appliedSelector = -1;
    float m_appliedValue = 0.0f;
};

} // namespace df
