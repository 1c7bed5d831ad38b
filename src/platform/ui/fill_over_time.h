// FillOverTime: fills its object's filled image from empty to full over a few real seconds each time the
// object shows: a loading bar that moves while the next screen loads behind it.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df {

class FillOverTime : public Behaviour {
    DF_TYPE(FillOverTime)

public:
    static void describe(TypeBuilder<FillOverTime>& type);

    float seconds = 5.0f; // real seconds from empty to full; 0 fills at once

    void onEnable() override;
    void update() override;

private:
    void apply();

    float m_elapsed = 0.0f;
};

} // namespace df
