// The menus' registration, one function per screen.
#include "menus/menus_types.h"

namespace df {

void registerMenusTypes(TypeRegistry& registry) {
    registerMainMenuTypes(registry);
    registerCharacterSelectionTypes(registry);
    registerWeaponSelectionTypes(registry);
    registerStoreTypes(registry);
}

} // namespace df
