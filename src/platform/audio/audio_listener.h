// The audio listener: the ears of the scene, usually on the camera or the sound manager's object.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df {

// The first enabled listener on an active object (in creation order) hears; with none, nothing is heard.
class AudioListener : public Behaviour {
    DF_TYPE(AudioListener)

public:
    static void describe(TypeBuilder<AudioListener>& type);

    void awake() override;
};

} // namespace df
