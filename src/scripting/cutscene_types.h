// The level's cut-scene and objective pieces as scenes name them: "cutscenebomb", "BreakableObject" and
// "AnimationEventHandler".
#pragma once

namespace df {

class TypeRegistry;

// Registers the three types with their fields and operations (and the kit, effect and physics types their
// fields name).
void registerCutsceneTypes(TypeRegistry& registry);

} // namespace df
