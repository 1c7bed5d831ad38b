// Registration of the animation components, the asset kinds their fields name and the checks of the
// files under assets/anim/.
#pragma once

namespace df {

class TypeRegistry;

// Registers "Animator" and "Animation", the asset kinds "anim" (controllers) and "animation" (transform
// clips), and the checkers of anim/, anim/clips/ and anim/animations/. Calling again is harmless.
void registerAnimTypes(TypeRegistry& registry);

} // namespace df
