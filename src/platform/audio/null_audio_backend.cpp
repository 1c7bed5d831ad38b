// The null sound backend's record of voices.
#include "platform/audio/null_audio_backend.h"

namespace df {

void NullAudioBackend::updateVoice(VoiceId id, const VoiceState& state) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) return;
    it->second = state;
}

const VoiceState* NullAudioBackend::voice(VoiceId id) const {
    auto it = m_voices.find(id);
    return it == m_voices.end() ? nullptr : &it->second;
}

} // namespace df
