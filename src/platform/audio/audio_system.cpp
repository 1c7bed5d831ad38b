// Advancing sources and one-shots, and keeping the backend in step with them.
#include "platform/audio/audio_system.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/openal_audio_backend.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// Below this playback rate a voice counts as frozen (the pause time scale is 0.0000001).
constexpr float kFrozenRate = 1e-4f;

// Gives a backend in every case: when OpenAlAudioBackend::open() returns null, or the device asked
// for is Null, the null backend records the voices instead.
std::unique_ptr<AudioBackend> makeBackend(AudioOptions::Device device) {
    if (device == AudioOptions::Device::OpenAl) {
        if (auto openal = OpenAlAudioBackend::open()) return openal;
    }
    return std::make_unique<NullAudioBackend>();
}

} // namespace

AudioSystem::AudioSystem(World& world, AudioOptions options)
    : AudioSystem(world, makeBackend(options.device), std::move(options.assetDir)) {}

// A null backend argument is replaced by the null backend, so m_backend is called without a check
// everywhere else.
AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, std::filesystem::path assetDir)
    : m_world(&world), m_backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()),
      m_clips(std::move(assetDir)) {
    // Sources and listeners made before the system was added join it here.
    for (AudioSource* s : world.findObjectsOfType<AudioSource>(true)) s->system();
    for (AudioListener* l : world.findObjectsOfType<AudioListener>(true)) add(*l);
}

AudioSystem::~AudioSystem() {
    for (const SourceEntry& e : m_sources) {
        if (e.voice) m_backend->stopVoice(e.voice);
        // A source can outlive the system; clearing its pointer keeps a later stop() from calling
        // into a destroyed object.
        if (AudioSource* s = e.source.get()) s->m_system = nullptr;
    }
    for (const OneShot& o : m_oneShots) {
        if (o.started) m_backend->stopVoice(o.voice);
    }
}

void AudioSystem::add(AudioSource& source) {
    for (const SourceEntry& e : m_sources) {
        if (e.source.get() == &source) return;
    }
    // Takes the current count, so joining is not mistaken for a new play(); a source already
    // playing still gets a voice in drawStep() because its voice is 0.
    m_sources.push_back(SourceEntry{source, 0, source.m_playCount});
}

void AudioSystem::add(AudioListener& listener) {
    for (const auto& l : m_listeners) {
        if (l.get() == &listener) return;
    }
    m_listeners.emplace_back(listener);
}

float AudioSystem::rate(bool followTimeScale) const { return followTimeScale ? m_world->time().timeScale() : 1.0f; }

void AudioSystem::playClipAtPoint(std::shared_ptr<const AudioClip> clip, glm::vec3 position, float volume,
                                  float spatialBlend, float pitch, float minDistance, float maxDistance) {
    if (!clip) return;
    OneShot shot;
    // Sources' clips and one-shots draw ids from the same counter, so they do not collide in the
    // backend. It starts at 1, which leaves 0 to mean no voice.
    shot.voice = m_nextVoice++;
    shot.state.clip = std::move(clip);
    shot.state.playing = true;
    shot.state.gain = std::clamp(volume, 0.0f, 1.0f);
    shot.state.pitch = std::clamp(pitch, 0.0f, 3.0f);
    shot.state.position = position;
    shot.state.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    shot.state.minDistance = std::max(minDistance, 0.0f);
    shot.state.maxDistance = std::max(maxDistance, shot.state.minDistance);
    m_oneShots.push_back(std::move(shot));
}

void AudioSystem::addOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    OneShot shot;
    shot.voice = m_nextVoice++;
    shot.owner = source;
    // The handle alone cannot tell an owner that is gone from one that never was; this flag tells
    // them apart.
    shot.owned = true;
    shot.volumeScale = std::max(volumeScale, 0.0f);
    shot.followTimeScale = source.m_followTimeScale;
    // Takes the owner's volume, mute and placement, then replaces what differs: a one-shot has its
    // own clip, starts at 0 and does not loop.
    shot.state = stateOf(source);
    shot.state.clip = std::move(clip);
    shot.state.loop = false;
    shot.state.time = 0.0f;
    shot.state.playing = true;
    // Volume 0.5 with scale 3 would be 1.5 and is held at 1; scale 0.5 gives 0.25.
    shot.state.gain = std::min(shot.state.gain * shot.volumeScale, 1.0f);
    m_oneShots.push_back(std::move(shot));
}

void AudioSystem::stopOneShots(const AudioSource& source) {
    for (OneShot& o : m_oneShots) {
        if (o.owned && o.owner.get() == &source) {
            if (o.started) m_backend->stopVoice(o.voice);
            // Zero marks the entry for the erase below; the vector is not changed while it is
            // walked.
            o.voice = 0;
        }
    }
    m_oneShots.erase(
        std::remove_if(m_oneShots.begin(), m_oneShots.end(), [](const OneShot& o) { return o.voice == 0; }),
        m_oneShots.end());
}

VoiceState AudioSystem::stateOf(const AudioSource& s) const {
    VoiceState v;
    v.clip = s.m_clip;
    const float playback = s.m_pitch * rate(s.m_followTimeScale);
    // Pitch 1 under a time scale of 0.0000001 gives a rate below kFrozenRate when the source
    // follows it, so the voice pauses though the source itself still counts as playing.
    v.playing = s.m_playing && !s.m_paused && playback > kFrozenRate;
    v.loop = s.m_loop;
    // Mute only silences: time goes on, and unmuting is heard at the place reached by then.
    v.gain = s.m_mute ? 0.0f : s.m_volume;
    v.pitch = playback;
    v.time = static_cast<float>(s.m_time);
    v.position = s.transform().position();
    v.spatialBlend = s.m_spatialBlend;
    v.minDistance = s.m_minDistance;
    v.maxDistance = s.m_maxDistance;
    return v;
}

void AudioSystem::inputStep() {
    const float real = m_world->time().unscaledDeltaTime();
    const float scaled = m_world->time().deltaTime();
    for (const SourceEntry& e : m_sources) {
        AudioSource* s = e.source.get();
        if (!s || !s->m_playing || s->m_paused || !s->m_clip) continue;
        const double length = s->m_clip->length();
        s->m_time += static_cast<double>((s->m_followTimeScale ? scaled : real) * s->m_pitch);
        if (s->m_time < length) continue;
        if (s->m_loop && length > 0.0) {
            // Keeps the overshoot instead of going back to 0: a 2 second clip at 4.5 goes on at
            // 0.5. The play count stays, so the looping voice is not restarted.
            s->m_time = std::fmod(s->m_time, length);
        } else {
            // Only the state changes here; drawStep() sees it and stops the voice.
            s->m_playing = false;
            s->m_time = 0.0;
        }
    }
    for (OneShot& o : m_oneShots) {
        if (o.owned && !o.owner) continue; // its source is gone: dropped after the frame
        // An owned one-shot follows its owner's pitch of the moment, one at a point the pitch it
        // was given.
        o.state.time += (o.followTimeScale ? scaled : real) * (o.owned ? o.owner->m_pitch : o.state.pitch);
        if (o.state.time >= o.state.clip->length()) o.state.playing = false;
    }
}

void AudioSystem::drawStep() {
    ListenerState listener;
    if (AudioListener* l = activeListener()) {
        listener.present = true;
        listener.position = l->transform().position();
        listener.rotation = l->transform().rotation();
    }
    m_backend->setListener(listener);

    for (SourceEntry& e : m_sources) {
        AudioSource* s = e.source.get();
        if (!s) {
            if (e.voice) m_backend->stopVoice(e.voice);
            e.voice = 0;
            continue;
        }
        const bool active = s->m_playing && s->m_clip;
        // Checked before activity, so that stop() and play() within one frame still restart the
        // voice. Several play() calls between two frames give one new voice.
        if (e.playCount != s->m_playCount) {
            // A new play(): the old voice is cut off even if the clip is the same.
            if (e.voice) m_backend->stopVoice(e.voice);
            e.voice = 0;
            e.playCount = s->m_playCount;
        }
        // A paused source is still active here and keeps its voice, so it can go on from where it
        // stood.
        if (!active) {
            if (e.voice) m_backend->stopVoice(e.voice);
            e.voice = 0;
            continue;
        }
        const VoiceState state = stateOf(*s);
        if (!e.voice) {
            e.voice = m_nextVoice++;
            m_backend->startVoice(e.voice, state);
        } else {
            m_backend->updateVoice(e.voice, state);
        }
    }
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(), [](const SourceEntry& e) { return !e.source; }),
                    m_sources.end());

    for (OneShot& o : m_oneShots) {
        const bool ownerGone = o.owned && !o.owner;
        if (ownerGone || !o.state.playing) {
            if (o.started) m_backend->stopVoice(o.voice);
            o.voice = 0;
            continue;
        }
        if (o.owned) {
            const AudioSource& s = *o.owner;
            const float time = o.state.time;
            // Set aside because stateOf() fills in the source's own clip, time and looping; the
            // rest is taken afresh so that a one-shot follows its owner's movement and volume.
            std::shared_ptr<const AudioClip> clip = std::move(o.state.clip);
            o.state = stateOf(s);
            o.state.clip = std::move(clip);
            o.state.time = time;
            o.state.loop = false;
            // Pausing the source does not hold its one-shots; only a rate near 0 does.
            o.state.playing = s.m_pitch * rate(s.m_followTimeScale) > kFrozenRate;
            o.state.gain = std::min(o.state.gain * o.volumeScale, 1.0f);
        }
        if (!o.started) {
            m_backend->startVoice(o.voice, o.state);
            o.started = true;
        } else {
            m_backend->updateVoice(o.voice, o.state);
        }
        // Frozen is not finished: the state keeps playing for inputStep.
        o.state.playing = true;
    }
    m_oneShots.erase(
        std::remove_if(m_oneShots.begin(), m_oneShots.end(), [](const OneShot& o) { return o.voice == 0; }),
        m_oneShots.end());
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), [](const auto& l) { return !l; }),
                      m_listeners.end());
}

std::size_t AudioSystem::voiceCount() const {
    std::size_t n = 0;
    for (const SourceEntry& e : m_sources) n += e.voice ? 1 : 0;
    // A one-shot has its id from the moment it is added, but the backend first hears of it in
    // drawStep().
    for (const OneShot& o : m_oneShots) n += o.started ? 1 : 0;
    return n;
}

VoiceId AudioSystem::voiceOf(const AudioSource& source) const {
    for (const SourceEntry& e : m_sources) {
        if (e.source.get() == &source) return e.voice;
    }
    return 0;
}

AudioListener* AudioSystem::activeListener() const {
    for (const auto& l : m_listeners) {
        // Handles of destroyed listeners stay in the list until the end of drawStep(), hence the
        // null check.
        if (AudioListener* listener = l.get(); listener && listener->isActiveAndEnabled()) return listener;
    }
    return nullptr;
}

} // namespace df
