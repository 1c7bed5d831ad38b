// HideLocationScript: the marker that makes a level object usable as cover for the enemy soldiers, and its
// reservation by the enemy whose last successful cover search chose it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

namespace df {

class HideLocationScript : public Behaviour {
    DF_TYPE(HideLocationScript)

public:
    static void describe(TypeBuilder<HideLocationScript>& type);

    // Reserved by one enemy from its successful search until that enemy's next search; it stays reserved
    // after the enemy dies.
    bool IsOccupied = false;
};

} // namespace df
