// A display for tests that open a window: the session's own, or a private Xvfb started once.
#pragma once

#include "platform/render/window.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace df::test {

// True when a window can be opened. With $DISPLAY unset it starts one private Xvfb (killed when the
// process exits), points DISPLAY at it and selects Mesa's software renderer. False with the reason
// (no Xvfb installed, it would not start). Thread-safe; the work happens once per process.
bool displayAvailable(std::string* reason);

// A hidden window of that size without vertical sync on the display above; null with the reason when
// there is no display or no window opens.
std::unique_ptr<Window> openHiddenWindow(glm::ivec2 size, std::string& reason);

} // namespace df::test
