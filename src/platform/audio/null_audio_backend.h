// The null sound backend, for headless runs and tests: it plays nothing and keeps what it was told about
// every voice and the listener.
#pragma once

#include "platform/audio/audio_backend.h"

#include <map>

namespace df {

class NullAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }

    void startVoice(VoiceId id, const VoiceState& state) override { m_voices[id] = state; }
    void updateVoice(VoiceId id, const VoiceState& state) override;
    void stopVoice(VoiceId id) override { m_voices.erase(id); }
    void setListener(const ListenerState& listener) override { m_listener = listener; }

    // Null for a voice that was never started or has stopped; otherwise as of the last frame.
    const VoiceState* voice(VoiceId id) const;
    std::size_t voiceCount() const { return m_voices.size(); }
    const ListenerState& listener() const { return m_listener; }

private:
    std::map<VoiceId, VoiceState> m_voices;
    ListenerState m_listener;
};

} // namespace df
