// The sandbox's way out.
#include "app/sandbox_quit.h"

#include "platform/services/device.h"

namespace df::app {

void SandboxQuit::describe(TypeBuilder<SandboxQuit>& type) { type.op("quit", &SandboxQuit::quit); }

void SandboxQuit::quit() { Device::of(world()).quit(); }

} // namespace df::app
