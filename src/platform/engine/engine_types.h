// The engine's own registrations: the asset kinds and folders of scenes and templates, and the engine's
// component types as modules add them.
#pragma once

namespace df {

class TypeRegistry;

// Call once at start-up (and in tests) before loading files or checking assets; calling again is harmless.
void registerEngineTypes(TypeRegistry& registry);

} // namespace df
