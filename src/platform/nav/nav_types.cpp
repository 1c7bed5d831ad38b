// The navigation's registrations.
#include "platform/nav/nav_types.h"

#include "platform/engine/schema.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"

namespace df {

// Gives the registry both components under string names, so renaming a C++ class leaves its
// registered name alone.
void registerNavTypes(TypeRegistry& registry) {
    registry.component<NavMeshSurface>("NavMeshSurface");
    registry.component<NavMeshAgent>("NavMeshAgent");
}

} // namespace df
