// The base of the on-screen controls the touch-input kit reads: they make themselves known to the kit
// while they are enabled.
#pragma once

#include "platform/ui/selectable.h"

namespace df {

class OnScreenControl : public Selectable {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace df
