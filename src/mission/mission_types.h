// The mission subsystem's schema: the mission controller, level set-up, the cut-scene sounds, the mission
// timer and the level-complete statistics as scenes name them.
#pragma once

namespace df {

class TypeRegistry;

// Registers "Gameplay_Script_Handler", "LevelModel", "CutsceneSoundHandler", "TimeScript" and
// "StatsValueScriptOnLevComplete" and "GameplayHud" with their fields and operations (and the kit, audio, animation and
// interface types their fields name).
void registerMissionTypes(TypeRegistry& registry);

} // namespace df
