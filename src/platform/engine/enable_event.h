// EnableEvent: raises its event each time it becomes enabled on an active object, so a scene can start
// something by showing an object (a cut scene that begins when the level reveals it).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"

namespace df {

class EnableEvent final : public Behaviour {
    DF_TYPE(EnableEvent)

public:
    static void describe(TypeBuilder<EnableEvent>& type);

    Event onEnabled;

    void onEnable() override { onEnabled.invoke(); }
};

} // namespace df
