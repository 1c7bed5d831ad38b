// The navigation's schemas.
#pragma once

namespace df {

class TypeRegistry;

// Registers "NavMeshSurface" and "NavMeshAgent" with their fields and operations.
void registerNavTypes(TypeRegistry& registry);

} // namespace df
