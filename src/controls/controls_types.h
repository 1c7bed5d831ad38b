// The player-controls subsystem's schema: the touch-input mapping as scenes name it.
#pragma once

namespace df {

class TypeRegistry;

// Registers "InputControl", its own fields after the command record's (and, first, the kit's player
// types it builds on).
void registerControlsTypes(TypeRegistry& registry);

} // namespace df
