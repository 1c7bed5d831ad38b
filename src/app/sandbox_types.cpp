// The sandbox scene's behaviours, registered for its file.
#include "app/sandbox_types.h"

#include "app/sandbox_breakable_crate.h"
#include "app/sandbox_hud.h"
#include "app/sandbox_key_trigger.h"
#include "app/sandbox_quit.h"
#include "app/sandbox_range_target.h"
#include "platform/engine/schema.h"

namespace df::app {

// Registers the sandbox behaviours under the names given as strings, each paired with its class.
// registerAllTypes calls it last. A name here must match the one used in scene data, so renaming
// one affects saved scenes.
void registerSandboxTypes(TypeRegistry& registry) {
    registry.component<SandboxKeyTrigger>("SandboxKeyTrigger");
    registry.component<SandboxQuit>("SandboxQuit");
    registry.component<SandboxRangeTarget>("SandboxRangeTarget");
    registry.component<SandboxBreakableCrate>("SandboxBreakableCrate");
    registry.component<SandboxHud>("SandboxHud");
}

} // namespace df::app
