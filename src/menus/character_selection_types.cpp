// Registration of the menu types of this screen (filled in as the screen is built).
#include "menus/menus_types.h"

namespace df {

void registerCharacterSelectionTypes(TypeRegistry&) {}

} // namespace df
