// Audio source playback state and its settings.
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"

#include <algorithm>

namespace df {

// Holds what a source should be doing and leaves the sounding to AudioSystem: these methods set
// flags, a time and a play counter, which the system reads in its drawStep(). play() and a jump by
// setTime() raise the counter, and the system answers a changed counter with a fresh voice. The
// system pointer is looked up on first need and kept; finding it also registers the source, so one
// made before its world has a system joins on a later call.
AudioSystem* AudioSource::system() {
    if (!m_system) {
        m_system = world().system<AudioSystem>();
        if (m_system) m_system->add(*this);
    }
    return m_system;
}

void AudioSource::clampSettings() {
    setVolume(m_volume);
    setPitch(m_pitch);
    setSpatialBlend(m_spatialBlend);
    setDistances(m_minDistance, m_maxDistance);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    // Setting the clip already set changes nothing, so it goes on playing.
    if (clip == m_clip) return;
    m_clip = std::move(clip);
    m_clipName = m_clip ? m_clip->name() : std::string();
    m_playing = false;
    m_paused = false;
    m_time = 0.0;
}

void AudioSource::play() {
    system();
    if (!m_clip) return;
    m_playing = true;
    m_paused = false;
    m_time = 0.0;
    ++m_playCount;
}

void AudioSource::stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0.0;
    // Uses the pointer as it stands: a source that never joined has no one-shots to stop.
    if (m_system) m_system->stopOneShots(*this);
}

void AudioSource::pause() {
    if (m_playing) m_paused = true;
}

void AudioSource::unPause() { m_paused = false; }

void AudioSource::setTime(float seconds) {
    const float length = m_clip ? m_clip->length() : 0.0f;
    m_time = std::clamp(seconds, 0.0f, length);
    // The backend only learns a position when a voice starts: a jump starts the voice again.
    if (m_playing) ++m_playCount;
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (AudioSystem* s = system()) s->addOneShot(*this, std::move(clip), volumeScale);
}

void AudioSource::playClipNamed(std::string_view name) {
    AudioSystem* s = system();
    if (!s) return;
    setClip(s->clips().clip(name));
    play();
}

void AudioSource::setVolume(float volume) { m_volume = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::setPitch(float pitch) { m_pitch = std::clamp(pitch, 0.0f, 3.0f); }

void AudioSource::setSpatialBlend(float blend) { m_spatialBlend = std::clamp(blend, 0.0f, 1.0f); }

void AudioSource::setDistances(float minDistance, float maxDistance) {
    m_minDistance = std::max(minDistance, 0.0f);
    // Raised to the minimum just set: (5, 2) becomes 5 and 5.
    m_maxDistance = std::max(maxDistance, m_minDistance);
}

void AudioSource::awake() {
    // The schema binds the members directly, past the setters, so loaded values are brought into
    // range here.
    clampSettings();
    AudioSystem* s = system();
    if (!m_clip && !m_clipName.empty()) {
        if (s) {
            m_clip = s->clips().clip(m_clipName);
        } else {
            log::warning("audio source on \"" + gameObject().name() + "\": no audio system to load the clip \"" +
                         m_clipName + "\" from");
        }
    }
}

void AudioSource::onEnable() {
    if (m_playOnAwake && m_clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

} // namespace df
