// The sandbox's volume control.
#include "app/sandbox_volume_control.h"

namespace df::app {

// Exposes setVolume as an operation and forwards its value to the source for as long as the handle
// resolves.
void SandboxVolumeControl::describe(TypeBuilder<SandboxVolumeControl>& type) {
    type.field("source", &SandboxVolumeControl::source).op("setVolume", &SandboxVolumeControl::setVolume);
}

void SandboxVolumeControl::setVolume(float volume) {
    if (AudioSource* s = source.get()) s->setVolume(volume);
}

} // namespace df::app
