// The menus' schema: the main menu, the character and weapon selections and the store, as scenes name them.
#pragma once

namespace df {

class TypeRegistry;

// Registers every menu type below, with the types their fields name.
void registerMenusTypes(TypeRegistry& registry);

// "SplashVideo", "Bannercall" and "Menus_Script_Handler" (main_menu_types.cpp).
void registerMainMenuTypes(TypeRegistry& registry);
// "RobotSelectionHandler" (character_selection_types.cpp).
void registerCharacterSelectionTypes(TypeRegistry& registry);
// "WeaponSelectionScript" (weapon_selection_types.cpp).
void registerWeaponSelectionTypes(TypeRegistry& registry);
// "StoreHandlerScript" (store_types.cpp).
void registerStoreTypes(TypeRegistry& registry);

} // namespace df
