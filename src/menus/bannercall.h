// Bannercall: the advertising banner shows while the object it sits on is active.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df {

class Bannercall : public Behaviour {
    DF_TYPE(Bannercall)

public:
    static void describe(TypeBuilder<Bannercall>& type);

    void onEnable() override;
    void onDisable() override;
};

} // namespace df
