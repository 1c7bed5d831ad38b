// HideLocationScript: the cover marker's schema.
#include "enemy/hide_location_script.h"

namespace df {

void HideLocationScript::describe(TypeBuilder<HideLocationScript>& type) {
    type.field("IsOccupied", &HideLocationScript::IsOccupied);
}

} // namespace df
