// A display for tests that open a window: the session's own, or a private Xvfb started once.
#pragma once

#include <string>

namespace df::test {

// True when a window can be opened. With $DISPLAY unset it starts one private Xvfb (killed when the
// process exits), points DISPLAY at it and selects Mesa's software renderer. False with the reason
// (no Xvfb installed, it would not start). Thread-safe; the work happens once per process.
bool displayAvailable(std::string* reason);

} // namespace df::test
