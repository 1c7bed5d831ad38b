// The interface's schemas and its asset kind "sprite".
#pragma once

namespace df {

class TypeRegistry;

// Registers "Canvas", "RectTransform", "Text", "Image", "Button", "Slider" and "TextMesh", and the asset
// kind "sprite" (names from the sprite catalog).
void registerUiTypes(TypeRegistry& registry);

} // namespace df
