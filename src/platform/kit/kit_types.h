// The first-person kit's schemas: the player, its camera and command record, the weapons and the kit's
// non-player characters.
#pragma once

namespace df {

class TypeRegistry;

// Registers every kit type; each area registers its own below.
void registerKitTypes(TypeRegistry& registry);

// "FpsInput", "FpsPlayer", "FpsCamera" (player_types.cpp).
void registerKitPlayerTypes(TypeRegistry& registry);
// The weapons, the inventory, the object pool (weapon_types.cpp).
void registerKitWeaponTypes(TypeRegistry& registry);
// The kit's NPCs, their body parts, AI, target markers, squads and waypoint movers (npc_types.cpp).
void registerKitNpcTypes(TypeRegistry& registry);

} // namespace df
