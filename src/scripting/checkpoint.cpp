// Checkpoint: the log line and the event.
#include "scripting/checkpoint.h"

#include "platform/engine/log.h"

namespace df {

void Checkpoint::onTriggerEnter(Collider&) {
    log::info("Activate");
    if (!CheckpointActivated.empty()) CheckpointActivated.invoke();
}

} // namespace df
