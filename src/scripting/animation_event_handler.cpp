// The dialogue animations' end event.
#include "scripting/animation_event_handler.h"

#include "platform/engine/game_object.h"

#include <vector>

namespace df {

void AnimationEventHandler::DialogueAnimationCompleted() {
    // A child's own hooks may reparent things: walk a copy of the list as it stood.
    const std::vector<Transform*> children = transform().children();
    for (Transform* child : children) child->gameObject().setActive(true);
}

} // namespace df
