// The sound backend interface: what the audio system tells the device about each playing voice and the
// listener. Playback state (playing, time, the end of a clip) is kept by the engine, so every backend
// shows the same state; a backend only makes it heard.
#pragma once

#include "platform/audio/audio_clip.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>

namespace df {

using VoiceId = std::uint32_t; // 0 is never a voice

struct VoiceState {
    std::shared_ptr<const AudioClip> clip;
    bool playing = false; // false while paused (or frozen by the time scale)
    bool loop = false;
    float gain = 1.0f;          // 0..1, mute applied
    float pitch = 1.0f;         // playback rate, the time scale applied for sources that follow it
    float time = 0.0f;          // seconds into the clip now; a voice starts from here
    glm::vec3 position{0.0f};   // world, metres
    float spatialBlend = 0.0f;  // 0: flat in both ears, 1: placed in the world
    float minDistance = 1.0f;   // metres within which the voice is at full gain
    float maxDistance = 500.0f; // metres beyond which it fades no further
};

struct ListenerState {
    bool present = false; // no enabled listener on an active object: nothing is heard
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // A voice begins at state.time, changes (gain, pitch, position, pause) or ends.
    virtual void startVoice(VoiceId id, const VoiceState& state) = 0;
    virtual void updateVoice(VoiceId id, const VoiceState& state) = 0;
    virtual void stopVoice(VoiceId id) = 0;
    virtual void setListener(const ListenerState& listener) = 0;
};

} // namespace df
