// The mission types' fields, and the operations that controls, scene events and level content bind.
#include "mission/mission_types.h"

#include "mission/cutscene_sound_handler.h"
#include "mission/gameplay_hud.h"
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "mission/stats_value_script_on_lev_complete.h"
#include "mission/time_script.h"
#include "platform/anim/anim_types.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/schema.h"
#include "platform/graphics/graphics_types.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_types.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

namespace df {

// Binds the names that scenes and level content use to C++ members of the mission's components. A
// describe() lists one type on its TypeBuilder: field() pairs a name with a data member, op()
// pairs one with a method, enumField() adds a table of value names and asset() adds an asset kind.
// registerMissionTypes then enters the components in the registry under their own names, after the
// platform types. No game logic runs here; the strings are the contract with the content, and the
// member pointers are the C++ side of it.
void Gameplay_Script_Handler::describe(TypeBuilder<Gameplay_Script_Handler>& type) {
    using G = Gameplay_Script_Handler;
    // Each string is the key for content and each pointer the member behind it, so renaming a
    // member touches only the pointer, while changing a string cuts off content that uses the old
    // spelling. Some of these members are also read directly by other mission parts:
    // TimeScript::start compares selectedLevel_Prefs with 6 to decide whether the countdown is
    // shown, and TimeScript::delayedLevelFail passes timeUpReason to failMission while the count
    // is exactly zero.
    type.field("selectedLevel_Prefs", &G::selectedLevel_Prefs)
        .field("unlockedLevel_Prefs", &G::unlockedLevel_Prefs)
        .field("objective_dailoug", &G::objective_dailoug)
        .field("objectives", &G::objectives)
        .field("showingPrimaryObjectives", &G::showingPrimaryObjectives)
        .field("objectiveTexts", &G::objectiveTexts)
        .field("gp_1", &G::gp_1)
        .field("gp_2", &G::gp_2)
        .field("gp_3", &G::gp_3)
        .field("gp_4", &G::gp_4)
        .field("loadingScreenObject", &G::loadingScreenObject)
        .field("pause_dailoug", &G::pause_dailoug)
        .field("level_fail", &G::level_fail)
        .field("level_complete", &G::level_complete)
        .field("totalLevels", &G::totalLevels)
        .field("LevelRewards", &G::LevelRewards)
        .field("LevelRewardCash", &G::LevelRewardCash)
        .field("level_complete_or_fail_event", &G::level_complete_or_fail_event)
        .field("level_complete_test", &G::level_complete_test)
        .field("level_fail_test", &G::level_fail_test)
        .field("rate_us_dialoug", &G::rate_us_dialoug)
        .field("TargetsKilled", &G::TargetsKilled)
        .field("MiniMap", &G::MiniMap)
        .field("LevelFailReason", &G::LevelFailReason)
        .field("ParachuteRigidBody", &G::ParachuteRigidBody)
        .field("ScreenFader", &G::ScreenFader)
        .field("CrossHair", &G::CrossHair)
        .field("AmmoCounter", &G::AmmoCounter)
        .field("AmmoCounterBg", &G::AmmoCounterBg)
        .field("CutsceneAudioHandler", &G::CutsceneAudioHandler)
        .field("ConversationDialogue", &G::ConversationDialogue)
        .field("cutSceneParticles", &G::cutSceneParticles)
        .field("skipButton", &G::skipButton)
        .field("allowMouseInput", &G::allowMouseInput)
        .field("ChestBox", &G::ChestBox)
        .field("ChestBoxAnim", &G::ChestBoxAnim)
        .field("ChestBoxOpenButton", &G::ChestBoxOpenButton)
        .field("TapToOpen", &G::TapToOpen)
        .field("ClaimButton", &G::ClaimButton)
        .field("Sunshine", &G::Sunshine)
        .field("Swoosh", &G::Swoosh)
        .field("Reload", &G::Reload)
        .field("ChestBoxBase", &G::ChestBoxBase)
        .field("ChestBoxHead", &G::ChestBoxHead)
        .field("ChestBoxItems", &G::ChestBoxItems)
        .field("DiverInTrigger", &G::DiverInTrigger)
        .field("BoostImage", &G::BoostImage)
        .field("SimpleImage", &G::SimpleImage)
        .field("rateUsAddress", &G::rateUsAddress)
        .field("killedReason", &G::killedReason)
        .field("timeUpReason", &G::timeUpReason)
        // Controls and scene events.
        .op("pause_game_play", &G::pause_game_play)
        .op("resume_game_play", &G::resume_game_play)
        .op("restart_game_play", &G::restart_game_play)
        .op("home", &G::home)
        .op("Ok_dailoug_pressed", &G::Ok_dailoug_pressed)
        .op("rateUSButton", &G::rateUSButton)
        .op("not_now_rate", &G::not_now_rate)
        .op("ScreenColorUp", &G::ScreenColorUp)
        .op("ScreenColorDown", &G::ScreenColorDown)
        .op("ShootingFun", &G::ShootingFun)
        .op("showSecondaryObjectives", &G::showSecondaryObjectives)
        .op("NextButtonNewForChest", &G::NextButtonNewForChest)
        .op("next_button_pressed", &G::next_button_pressed)
        .op("ChestBoxOpener", &G::ChestBoxOpener)
        // Called by level content, the kit and the other mission parts.
        .op("showPrimaryObjectives", &G::showPrimaryObjectives)
        .op("hide_all_game_play_buttons", &G::hide_all_game_play_buttons)
        .op("show_all_game_play_buttons", &G::show_all_game_play_buttons)
        .op("AllEnemiesKilled", &G::AllEnemiesKilled)
        .op("PlayerDied", &G::PlayerDied)
        .op("CompanionDied", &G::CompanionDied)
        .op("level_complete_dailoug", &G::level_complete_dailoug)
        .op("level_fail_dailoug", &G::level_fail_dailoug)
        .op("failMission", &G::failMission)
        .op("chestBoxHandler", &G::chestBoxHandler);
}

// Exposes the set-up of one level and the operations that its content calls. The statistics panel
// reaches the same object through the mission controller's currentLevel(), so what is set here
// also feeds that panel.
void LevelModel::describe(TypeBuilder<LevelModel>& type) {
    // The spelling of keys such as "haveMachiingun", "charachters" and "cutSceneInitilized" counts
    // as it stands, because content has to match it letter for letter. FirstWeapon is bound by
    // name: "AK47" stands for Weapons::AK47, so reordering the enum leaves content valid, but a
    // weapon added to the enum has no name here until it gets a row. TotalNoEnemies is more than a
    // counter for the level: the statistics panel prints it as the kill count and draws its head
    // shot figure from it.
    type.field("playerPos", &LevelModel::playerPos)
        .field("player", &LevelModel::player)
        .field("MainFPS", &LevelModel::MainFPS)
        .field("Environment", &LevelModel::Environment)
        .field("Enemies", &LevelModel::Enemies)
        .enumField("FirstWeapon", &LevelModel::FirstWeapon,
                   {{"Knife", Weapons::Knife},
                    {"M1911", Weapons::M1911},
                    {"Shotgun", Weapons::Shotgun},
                    {"MP5", Weapons::MP5},
                    {"AK47", Weapons::AK47},
                    {"M4", Weapons::M4},
                    {"Sniper", Weapons::Sniper}})
        .field("TotalNoEnemies", &LevelModel::TotalNoEnemies)
        .field("RemainingNoEnemies", &LevelModel::RemainingNoEnemies)
        .field("Headshot_level", &LevelModel::Headshot_level)
        .field("TotalHeadshotsEnemies", &LevelModel::TotalHeadshotsEnemies)
        .field("isSniperlevel", &LevelModel::isSniperlevel)
        .field("SniperIndex", &LevelModel::SniperIndex)
        .field("haveMachiingun", &LevelModel::haveMachiingun)
        .field("MGIndex", &LevelModel::MGIndex)
        .field("haveGernade", &LevelModel::haveGernade)
        .field("GernadesIndex", &LevelModel::GernadesIndex)
        .field("GernadesValue", &LevelModel::GernadesValue)
        .field("charachters", &LevelModel::charachters)
        .field("hasCutScene", &LevelModel::hasCutScene)
        .field("cutSceneObj", &LevelModel::cutSceneObj)
        .field("FirstLevelCutScene", &LevelModel::FirstLevelCutScene)
        .field("CompanionObj", &LevelModel::CompanionObj)
        .field("AiControllerNodes", &LevelModel::AiControllerNodes)
        .field("DiverReleased", &LevelModel::DiverReleased)
        .op("EnemiesKilled", &LevelModel::EnemiesKilled)
        .op("EnemyDown", &LevelModel::EnemyDown)
        .op("Update_Headshots", &LevelModel::Update_Headshots)
        .op("UpdateTargets", &LevelModel::UpdateTargets)
        .op("cutSceneInitilized", &LevelModel::cutSceneInitilized)
        .op("OnReachedGround", &LevelModel::OnReachedGround)
        .op("AeroplaneScene", &LevelModel::AeroplaneScene)
        .op("SkipAeroplaneScene", &LevelModel::SkipAeroplaneScene)
        .op("GunSelection", &LevelModel::GunSelection);
}

// Lists the cut-scene sounds as assets rather than plain fields, so each binding also carries the
// kind of asset it refers to.
void CutsceneSoundHandler::describe(TypeBuilder<CutsceneSoundHandler>& type) {
    // "clip" is an asset kind, in the same role as "anim" and "animation" in the animation
    // components' schemas. The kind has to match the one the sounds are registered under, not the
    // member's name.
    type.asset("AeroplaneSound", &CutsceneSoundHandler::AeroplaneSound, "clip")
        .asset("MaleSound", &CutsceneSoundHandler::MaleSound, "clip")
        .asset("AirSound", &CutsceneSoundHandler::AirSound, "clip");
}

// The single entry point for the mission's schema. It registers the platform groups itself, so a
// caller does not have to know which of them the mission's fields depend on.
void registerMissionTypes(TypeRegistry& registry) {
    // The platform groups come before the mission components because the fields below name their
    // types, such as the Text and Image handles of the statistics panel. A mission field of a type
    // from another group needs that group's call added here.
    registerGraphicsTypes(registry);
    registerAudioTypes(registry);
    registerAnimTypes(registry);
    registerUiTypes(registry);
    registerKitTypes(registry);
    // The string is the name by which scenes ask for the component. It is given separately from
    // the C++ type, so renaming the class does not have to change existing scenes.
    registry.component<Gameplay_Script_Handler>("Gameplay_Script_Handler");
    registry.component<LevelModel>("LevelModel");
    registry.component<CutsceneSoundHandler>("CutsceneSoundHandler");
    // TimeScript and StatsValueScriptOnLevComplete have their describe() beside their own code,
    // not in the tables above. A new field or operation goes there; a new component also needs a
    // line here.
    registry.component<TimeScript>("TimeScript");
    registry.component<StatsValueScriptOnLevComplete>("StatsValueScriptOnLevComplete");
    registry.component<GameplayHud>("GameplayHud");
}

} // namespace df
