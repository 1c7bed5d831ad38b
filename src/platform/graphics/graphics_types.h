// The drawable scene's schemas and the asset kind "texture".
#pragma once

namespace df {

class TypeRegistry;

// Registers the record "Material", the components "MeshRenderer", "Camera", "Light" and
// "RenderSettings", and the asset kind "texture" (the procedural texture names).
void registerGraphicsTypes(TypeRegistry& registry);

} // namespace df
