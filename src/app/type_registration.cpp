// Every type the game's files may name, from every layer.
#include "app/type_registration.h"

#include "app/demo_scene.h"
#include "app/sandbox_types.h"
#include "controls/controls_types.h"
#include "enemy/enemy_types.h"
#include "menus/menus_types.h"
#include "mission/mission_types.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/schema.h"
#include "platform/fx/fx_types.h"
#include "platform/graphics/graphics_types.h"
#include "platform/input/input_types.h"
#include "platform/kit/kit_types.h"
#include "platform/nav/nav_types.h"
#include "platform/physics/physics_types.h"
#include "platform/ui/ui_types.h"
#include "scripting/cutscene_types.h"
#include "scripting/trigger_types.h"
#include "skydive/skydive_types.h"
#include "sound/sound_types.h"

namespace df::app {

// Fills one caller-owned registry by passing it to each layer's own registration function in turn.
// The engine comes first, followed by the other platform layers, then the game's own types, with
// the demo and sandbox types last. It keeps no state itself.
void registerAllTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerAnimTypes(registry);
    registerAudioTypes(registry);
    registerFxTypes(registry);
    registerGraphicsTypes(registry);
    registerPhysicsTypes(registry);
    registerNavTypes(registry);
    registerUiTypes(registry);
    registerInputTypes(registry);
    registerKitTypes(registry);
    // The game's own layers start here. A type added to a layer belongs in that layer's function;
    // a new layer needs its own call in this list, or this function will not register its types.
    registerMissionTypes(registry);
    registerTriggerTypes(registry);
    registerCutsceneTypes(registry);
    registerEnemyTypes(registry);
    registerControlsTypes(registry);
    registerSkydiveTypes(registry);
    registerMenusTypes(registry);
    registerSoundTypes(registry);
    registerDemoTypes(registry);
    registerSandboxTypes(registry);
}

} // namespace df::app
