// The touch-input kit's schemas, and the check of the input map assets/input.json.
#pragma once

namespace df {

class TypeRegistry;

// Registers "OnScreenJoystick", "TouchButton" and "TouchSwipeArea", and the check of input.json at the top
// of the asset folder (the only file the check accepts there besides build.json).
void registerInputTypes(TypeRegistry& registry);

} // namespace df
