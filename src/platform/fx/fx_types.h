// Registration of the effect components.
#pragma once

namespace df {

class TypeRegistry;

// Registers "ParticleSystem" with its settings and its play, stop, clear and emit operations. Calling
// again is harmless.
void registerFxTypes(TypeRegistry& registry);

} // namespace df
