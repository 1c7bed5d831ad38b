// The sky-dive types' registration: the follow camera, the shake, the divers, companions and landing.
#pragma once

namespace df {

class TypeRegistry;

void registerSkydiveTypes(TypeRegistry& registry);
// Each part's own types; registerSkydiveTypes calls both.
void registerCameraTypes(TypeRegistry& registry);
void registerDiverTypes(TypeRegistry& registry);

} // namespace df
