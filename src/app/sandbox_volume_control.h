// The sandbox's volume control: an operation a slider's change event binds to, setting a sound
// source's volume (the yard's music).
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df::app {

class SandboxVolumeControl : public Behaviour {
    DF_TYPE(SandboxVolumeControl)
public:
    static void describe(TypeBuilder<SandboxVolumeControl>& type);

    // 0 silent .. 1 full; the source clamps it. Nothing happens once the source is gone.
    void setVolume(float volume);

    Handle<AudioSource> source;
};

} // namespace df::app
