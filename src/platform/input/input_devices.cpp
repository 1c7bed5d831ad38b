// The input devices' state.
#include "platform/input/input_devices.h"

namespace df {

float InputDevices::gamepadAxis(std::string_view name) const {
    const auto it = gamepadAxes.find(name);
    return it == gamepadAxes.end() ? 0.0f : it->second;
}

} // namespace df
