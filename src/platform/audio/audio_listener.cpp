// The audio listener joining the world's audio system.
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"

namespace df {

void AudioListener::awake() {
    if (AudioSystem* s = world().system<AudioSystem>()) s->add(*this);
}

} // namespace df
