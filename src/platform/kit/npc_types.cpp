// The kit NPCs' registrations.
#include "platform/kit/kit_types.h"

#include "platform/engine/schema.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/squad_leader.h"
#include "platform/kit/target_marker.h"
#include "platform/kit/waypoint_mover.h"

namespace df {

// The engine's and the audio's asset kinds (templates, clips) are registered first.
void registerKitNpcTypes(TypeRegistry& registry) {
    registry.component<TargetMarker>("TargetMarker");
    registry.component<KitNpc>("KitNpc");
    registry.component<NpcBodyPart>("NpcBodyPart");
    registry.component<NpcAi>("NpcAi");
    registry.component<SquadLeader>("SquadLeader");
    registry.component<WaypointMover>("WaypointMover");
}

} // namespace df
