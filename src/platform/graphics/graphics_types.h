// The drawable scene's schemas and the asset kind "texture".
#pragma once

namespace df {

class TypeRegistry;

// Registers the record "Material", the components "MeshRenderer", "ModelRenderer", "ModelPart", "Camera",
// "Light" and "RenderSettings", the asset kinds "texture" (the procedural texture names) and "model" (files
// under models/), and the check of the models/ folder.
void registerGraphicsTypes(TypeRegistry& registry);

} // namespace df
