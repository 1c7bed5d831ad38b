// The level's trigger volumes as scenes name them: "DestinationTriggered", "LevelFail", "maptrigger",
// "enabletrigger", "arrowdisable", "EdgeClimbTriggerActivate" and "Checkpoint".
#pragma once

namespace df {

class TypeRegistry;

// Registers the seven trigger types with their fields and operations (and the mission and physics types
// their fields name).
void registerTriggerTypes(TypeRegistry& registry);

} // namespace df
