// The enemy subsystem's schema: the soldier with its configuration records, the registry, and the
// grenade, cover, alert and hit-location components as scenes and templates name them.
#pragma once

namespace df {

class TypeRegistry;

// Registers every enemy type (and the engine and kit types their fields name); calling it again is harmless.
void registerEnemyTypes(TypeRegistry& registry);

} // namespace df
