// The player-controls subsystem's schema: the touch-input mapping as scenes name it.
#pragma once

namespace df {

class TypeRegistry;

// Registers "InputControl", its own fields after the command record's (and, first, the kit's player
// types it builds on).
void registerControlsTypes(TypeRegistry& registry);

// Registers "ControlPanel" (the helicopter's on-screen panel and the operations its buttons bind) and
// "GernadeCountHandler" (panel_types.cpp), with the types their fields name.
void registerPanelTypes(TypeRegistry& registry);
// Registers "HeliRotorController" and "HelicopterController" (helicopter_types.cpp), with the types their
// fields name.
void registerHelicopterTypes(TypeRegistry& registry);

} // namespace df
