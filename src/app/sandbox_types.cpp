// The sandbox scene's behaviours, registered for its file.
#include "app/sandbox_types.h"

#include "app/sandbox_key_trigger.h"
#include "app/sandbox_orbit_camera.h"
#include "app/sandbox_quit.h"
#include "app/sandbox_stick_mover.h"
#include "app/sandbox_volume_control.h"
#include "platform/engine/schema.h"

namespace df::app {

void registerSandboxTypes(TypeRegistry& registry) {
    registry.component<SandboxKeyTrigger>("SandboxKeyTrigger");
    registry.component<SandboxStickMover>("SandboxStickMover");
    registry.component<SandboxVolumeControl>("SandboxVolumeControl");
    registry.component<SandboxOrbitCamera>("SandboxOrbitCamera");
    registry.component<SandboxQuit>("SandboxQuit");
}

} // namespace df::app
