// The first-person kit's schemas, each area's in its own file.
#include "platform/kit/kit_types.h"

namespace df {

void registerKitTypes(TypeRegistry& registry) {
    registerKitPlayerTypes(registry);
    registerKitWeaponTypes(registry);
    registerKitNpcTypes(registry);
}

} // namespace df
