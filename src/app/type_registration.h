// Every type the game's files may name, from every layer: the one list the app and the tests register.
#pragma once

namespace df {
class TypeRegistry;
}

namespace df::app {

// Registers the engine's, the kits' and the game's types; calling it again is harmless.
void registerAllTypes(TypeRegistry& registry);

} // namespace df::app
