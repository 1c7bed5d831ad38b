// LevelModel: one mission's own set-up on its level object (player start, weapons, character model, kill
// count, head-shot target, the opening cut scene), and the Weapons a mission can start with.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <vector>

namespace df {

class FpsPlayer;

// The first-person weapons a mission can start with. Every value from M1911 up sits in weapon slot
// value + 1 of the player's inventory; the knife sits in slot 1.
enum class Weapons : std::int32_t { Knife = 0, M1911 = 1, Shotgun = 2, MP5 = 3, AK47 = 4, M4 = 5, Sniper = 6 };

// "Knife", "M1911", ..., "Sniper"; "" for a value outside the list.
const char* weaponsName(Weapons weapon);

class LevelModel : public Behaviour {
    DF_TYPE(LevelModel)

public:
    static void describe(TypeBuilder<LevelModel>& type);

    // The level model that was set up last, or null once it is gone.
    static LevelModel* instance();

    Handle<GameObject> playerPos;   // the player takes its position and rotation; its yaw starts the view
    Handle<FpsPlayer> player;       // the player of this level
    Handle<GameObject> MainFPS;     // the first-person rig, activated once the first weapon is chosen
    Handle<GameObject> Environment; // activated in set-up
    Handle<GameObject> Enemies;     // parent of the enemies; activated when the objectives are confirmed
    Weapons FirstWeapon = Weapons::Knife;
    int32_t TotalNoEnemies = 0;        // enemies that count for the kill counter
    int32_t RemainingNoEnemies = 0;    // enemies still alive; TotalNoEnemies when the scene starts
    bool Headshot_level = false;       // the head-shot target is met
    int32_t TotalHeadshotsEnemies = 0; // head shots still needed
    bool isSniperlevel = false;
    int32_t SniperIndex = 7; // weapon slot of the sniper rifle
    bool haveMachiingun = false;
    int32_t MGIndex = 8; // weapon slot of the machine gun
    bool haveGernade = false;
    int32_t GernadesIndex = 9;                   // weapon slot of the grenades
    int32_t GernadesValue = 0;                   // grenades given when no stock is stored
    std::vector<Handle<GameObject>> charachters; // element k is the model of stored character k
    bool hasCutScene = false;
    Handle<GameObject> cutSceneObj;
    Handle<GameObject> FirstLevelCutScene; // the aeroplane cut scene
    Handle<GameObject> CompanionObj;       // may be empty
    Handle<GameObject> AiControllerNodes;  // may be empty
    // Raised once, when the aeroplane lets the diver go (at the cut scene's end, or when it is skipped):
    // the level brings in what falls with the diver.
    Event DiverReleased;

    // One enemy died: the kill counter moves on, and the last death ends the mission (in level 6 by the
    // head-shot target).
    void EnemiesKilled();
    // One enemy died in a mission won otherwise (a charge set, an object broken): the kill counter moves on,
    // never below zero, and the mission goes on.
    void EnemyDown();
    void Update_Headshots();
    // Shows the kill counter through the mission controller.
    void UpdateTargets();
    void cutSceneInitilized();
    // The diver touched down: the cut scene goes, the screen fades in from black and the objectives show.
    void OnReachedGround();
    // The first level's aeroplane cut scene, started by the level content.
    void AeroplaneScene();
    // The cut scene's skip control: while the aeroplane cut scene runs, it ends at once and the diver is let
    // go as at its end. Does nothing otherwise.
    void SkipAeroplaneScene();
    // The aeroplane cut scene is running.
    bool aeroplaneSceneRunning() const { return m_aeroplaneRunning; }
    // Starts with the highest owned weapon at or below FirstWeapon; the knife when none is owned.
    void GunSelection();

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    Routine aeroplaneRoutine();
    // The cut scene's last step: its objects go, the diver's body is left to physics, the controls come
    // back and DiverReleased is raised.
    void releaseDiver();

    bool m_aeroplaneRunning = false;

    static inline Handle<LevelModel> s_instance;
};

} // namespace df
