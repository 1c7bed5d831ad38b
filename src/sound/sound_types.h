// The sound subsystem's schema: the sound manager as scenes name it.
#pragma once

namespace df {

class TypeRegistry;

// Registers "SoundManager_Script" with its fields and operations and "ClickSound" (and, first, the audio
// and interface types their fields name).
void registerSoundTypes(TypeRegistry& registry);

} // namespace df
