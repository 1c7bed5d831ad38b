// LevelModel: a mission's set-up when its level object is activated, the kill and head-shot counts, the
// cut-scene hooks and the first level's aeroplane cut scene.
#include "mission/level_model.h"

#include "mission/cutscene_sound_handler.h"
#include "mission/gameplay_script_handler.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/target_marker.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/device.h"
#include "progress/my_game_constants.h"

#include <algorithm>
#include <string>

namespace df {
namespace {

// Below this much system memory (megabytes) the aeroplane cut scene leaves out its particles.
constexpr int kCutSceneParticlesMemory = 2100;
// The head-shot level: its last kill completes the mission only with the head-shot target met.
constexpr int32_t kHeadshotLevel = 6;
// The levels whose enemies look for the player through its target marker.
constexpr int32_t kTargetMarkerLevels[] = {3, 5};
// A stored "equippedWeapon" from 1 to 7 names the slot of one Weapons value (the value plus 1).
constexpr int kLowestStoredSlot = 1;
constexpr int kHighestStoredSlot = 7;
constexpr int kDefaultEquippedSlot = 7; // what set-up reads when weapon selection stored nothing
constexpr int kLoggedDefaultSlot = 2;   // what the set-up log line reads when nothing is stored

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

WeaponInventory* inventoryOf(const FpsPlayer* player) {
    if (!player) return nullptr;
    GameObject* weapons = player->weaponObject.get();
    return weapons ? weapons->getComponent<WeaponInventory>() : nullptr;
}

void markOwned(WeaponInventory* inventory, int slot) {
    if (Weapon* w = inventory ? inventory->weapon(slot) : nullptr) w->owned = true;
}

std::shared_ptr<const AudioClip> clipNamed(World& world, const std::string& name) {
    if (name.empty()) return nullptr;
    AudioSystem* audio = world.system<AudioSystem>();
    return audio ? audio->clips().clip(name) : nullptr;
}

} // namespace

const char* weaponsName(Weapons weapon) {
    switch (weapon) {
    case Weapons::Knife: return "Knife";
    case Weapons::M1911: return "M1911";
    case Weapons::Shotgun: return "Shotgun";
    case Weapons::MP5: return "MP5";
    case Weapons::AK47: return "AK47";
    case Weapons::M4: return "M4";
    case Weapons::Sniper: return "Sniper";
    }
    return "";
}

LevelModel* LevelModel::instance() { return s_instance.get(); }

void LevelModel::awake() {
    s_instance = this;
    PrefsStore& prefs = world().prefs();
    FpsPlayer* fps = player.get();

    setActive(AiControllerNodes, true);
    if (fps && playerPos) {
        Transform& body = fps->gameObject().transform();
        body.setPosition(playerPos->transform().position());
        body.setRotation(playerPos->transform().rotation());
    }
    setActive(Environment, true);

    WeaponInventory* inventory = inventoryOf(fps);
    if (inventory) {
        for (int slot = 0; slot < inventory->slotCount(); ++slot) {
            if (prefs.getInt(MyGameConstants::weaponKey(slot), 0) == 1) markOwned(inventory, slot);
        }
    }
    if (isSniperlevel) {
        markOwned(inventory, SniperIndex);
        prefs.setInt(MyGameConstants::equippedWeapon, kHighestStoredSlot);
        FirstWeapon = Weapons::Sniper;
    }
    if (haveMachiingun) markOwned(inventory, MGIndex);
    if (haveGernade) {
        markOwned(inventory, GernadesIndex);
        if (Weapon* grenades = inventory ? inventory->weapon(GernadesIndex) : nullptr)
            grenades->ammo = prefs.getInt(MyGameConstants::gernadesQuantity, GernadesValue);
    }

    const int equipped = prefs.getInt(MyGameConstants::equippedWeapon, kDefaultEquippedSlot);
    if (equipped >= kLowestStoredSlot && equipped <= kHighestStoredSlot)
        FirstWeapon = static_cast<Weapons>(equipped - 1);
    log::info("Equiped weapon" + std::to_string(prefs.getInt(MyGameConstants::equippedWeapon, kLoggedDefaultSlot)));

    for (const Handle<GameObject>& model : charachters) setActive(model, false);
    const int character = prefs.getInt(MyGameConstants::characterPrefs, 0);
    if (character >= 0 && character < static_cast<int>(charachters.size())) setActive(charachters[character], true);

    GunSelection();
    setActive(MainFPS, true);

    // The player rig is shared with the sandbox, whose guards need the marker on: here every other level
    // switches it off, so that only these levels' kit NPCs can find the player.
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (mission && fps) {
        const bool marked = std::ranges::find(kTargetMarkerLevels, mission->selectedLevel_Prefs) !=
                            std::end(kTargetMarkerLevels);
        if (auto* marker = fps->gameObject().getComponentInChildren<TargetMarker>(true)) marker->setEnabled(marked);
    }
}

void LevelModel::start() {
    RemainingNoEnemies = TotalNoEnemies;
    UpdateTargets();
}

void LevelModel::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

void LevelModel::GunSelection() {
    WeaponInventory* inventory = inventoryOf(player.get());
    // Each pass steps one weapon down, so the chain ends at the knife after at most seven passes.
    for (;;) {
        const int value = static_cast<int>(FirstWeapon);
        const char* name = weaponsName(FirstWeapon);
        log::info(std::string("gunSlection") + (*name ? name : std::to_string(value)));
        if (FirstWeapon == Weapons::Knife) {
            if (inventory) inventory->firstWeapon = 1;
            return;
        }
        if (value < static_cast<int>(Weapons::M1911) || value > static_cast<int>(Weapons::Sniper)) return;
        const int slot = value + 1;
        const Weapon* weapon = inventory ? inventory->weapon(slot) : nullptr;
        if (weapon && weapon->owned) {
            inventory->firstWeapon = slot;
            return;
        }
        FirstWeapon = static_cast<Weapons>(value - 1);
    }
}

void LevelModel::EnemiesKilled() {
    --RemainingNoEnemies;
    UpdateTargets();
    if (RemainingNoEnemies > 0) return;
    Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) return;
    if (mission->selectedLevel_Prefs == kHeadshotLevel && !Headshot_level) {
        mission->CompanionDied();
    } else {
        mission->AllEnemiesKilled();
    }
}

void LevelModel::Update_Headshots() {
    --TotalHeadshotsEnemies;
    if (TotalHeadshotsEnemies <= 0) Headshot_level = true;
}

void LevelModel::EnemyDown() {
    if (RemainingNoEnemies > 0) --RemainingNoEnemies;
    UpdateTargets();
}

void LevelModel::UpdateTargets() {
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh)
        mission->UpdateTotalKills(TotalNoEnemies, RemainingNoEnemies);
}

void LevelModel::cutSceneInitilized() { setActive(cutSceneObj, true); }

void LevelModel::OnReachedGround() {
    setActive(cutSceneObj, false);
    if (FpsPlayer* fps = player.get()) fps->fadeInFromBlack(1.5f);
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh) mission->showPrimaryObjectives();
}

void LevelModel::AeroplaneScene() { startRoutine(aeroplaneRoutine()); }

void LevelModel::SkipAeroplaneScene() {
    if (!m_aeroplaneRunning) return;
    stopRoutines();
    releaseDiver();
}

void LevelModel::releaseDiver() {
    m_aeroplaneRunning = false;
    setActive(FirstLevelCutScene, false);
    if (Gameplay_Script_Handler* m = Gameplay_Script_Handler::gsh) {
        setActive(m->cutSceneParticles, false);
        setActive(m->ScreenFader, false);
        if (GameObject* diver = m->ParachuteRigidBody.get()) {
            if (auto* body = diver->getComponent<Rigidbody>()) body->setIsKinematic(false);
        }
        setActive(m->gp_4, true);
        setActive(m->skipButton, false);
        GameObject* holder = m->CutsceneAudioHandler.get();
        if (AudioSource* source = holder ? holder->getComponent<AudioSource>() : nullptr) source->stop();
    }
    DiverReleased.invoke();
}

Routine LevelModel::aeroplaneRoutine() {
    // Running from its first step until it ends, however it ends: its last step, the skip control, or its
    // level object switched off at the mission's end, after which a late skip lets no diver go.
    struct Running {
        bool& flag;
        explicit Running(bool& running) : flag(running) { flag = true; }
        ~Running() { flag = false; }
    } running{m_aeroplaneRunning};
    // The mission controller may go with its scene during any wait: look it up again after each.
    auto mission = [] { return Gameplay_Script_Handler::gsh; };
    auto audio = [&]() -> AudioSource* {
        Gameplay_Script_Handler* m = mission();
        GameObject* holder = m ? m->CutsceneAudioHandler.get() : nullptr;
        return holder ? holder->getComponent<AudioSource>() : nullptr;
    };
    auto clip = [&](std::string CutsceneSoundHandler::*which) -> std::shared_ptr<const AudioClip> {
        Gameplay_Script_Handler* m = mission();
        GameObject* holder = m ? m->CutsceneAudioHandler.get() : nullptr;
        const auto* sounds = holder ? holder->getComponent<CutsceneSoundHandler>() : nullptr;
        return sounds ? clipNamed(world(), sounds->*which) : nullptr;
    };

    if (AudioSource* source = audio()) {
        source->setClip(clip(&CutsceneSoundHandler::AeroplaneSound));
        source->play();
    }
    if (Gameplay_Script_Handler* m = mission()) {
        setActive(m->gp_4, false);
        setActive(m->ScreenFader, true);
    }
    co_await waitSeconds(2.0);

    if (Gameplay_Script_Handler* m = mission()) setActive(m->ScreenFader, false);
    setActive(FirstLevelCutScene, true);
    co_await waitSeconds(5.0);

    if (Gameplay_Script_Handler* m = mission()) setActive(m->skipButton, true);
    if (AudioSource* source = audio()) {
        if (auto male = clip(&CutsceneSoundHandler::MaleSound)) source->playOneShot(std::move(male));
    }
    co_await waitSeconds(1.0);
    co_await waitSeconds(1.0);

    if (Device::of(world()).systemMemorySize() >= kCutSceneParticlesMemory) {
        if (Gameplay_Script_Handler* m = mission()) setActive(m->cutSceneParticles, true);
    }
    if (AudioSource* source = audio()) source->play();
    co_await waitSeconds(4.0);

    if (AudioSource* source = audio()) {
        if (auto air = clip(&CutsceneSoundHandler::AirSound)) source->playOneShot(std::move(air));
    }
    if (Gameplay_Script_Handler* m = mission()) {
        setActive(m->cutSceneParticles, false);
        setActive(m->ScreenFader, true);
    }
    co_await waitSeconds(1.0);

    releaseDiver();
}

} // namespace df
