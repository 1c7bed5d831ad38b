// The sound subsystem's schema: the sound manager as scenes name it.
#pragma once

namespace df {

class TypeRegistry;

// Registers "SoundManager_Script" with its fields and operations (and, first, the audio and interface
// types its fields name).
void registerSoundTypes(TypeRegistry& registry);

} // namespace df
