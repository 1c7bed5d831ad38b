// The sandbox scene's behaviours, registered for its file.
#pragma once

namespace df {
class TypeRegistry;
} // namespace df

namespace df::app {

void registerSandboxTypes(TypeRegistry& registry);

} // namespace df::app
