// OpenAL devices, contexts, buffers and sources, each wrapped once, and the voice-to-source mapping.
#include "platform/audio/openal_audio_backend.h"

#include "platform/engine/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <map>
#include <vector>

namespace df {

namespace {

// Plays voices through OpenAL: each voice id borrows one AL source from a fixed pool, and a clip
// is uploaded to one buffer that its voices share. open() and openLoopback() create a device and
// context and hand them to Impl::setUp(), which fills the pool. startVoice() then takes a free
// source, updateVoice() refreshes it and stopVoice() gives it back. AL calls act on the current
// context, so the methods that use AL make theirs current first. Teardown runs from sources to
// buffers to context to device.
struct DeviceClose {
    void operator()(ALCdevice* device) const { alcCloseDevice(device); }
};
struct ContextDestroy {
    void operator()(ALCcontext* context) const {
        // The current context is released first, because OpenAL does not let a current context be
        // destroyed.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
};

// One AL buffer or source name, deleted with its owner.
template <void (*Delete)(ALsizei, const ALuint*)>
class AlName {
public:
    AlName() = default;
    explicit AlName(ALuint id) : m_id(id) {}
    // The moved-from object is left with 0, so the name is deleted only once.
    AlName(AlName&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
    AlName& operator=(AlName&& other) noexcept {
        std::swap(m_id, other.m_id);
        return *this;
    }
    AlName(const AlName&) = delete;
    AlName& operator=(const AlName&) = delete;
    ~AlName() {
        if (m_id) Delete(1, &m_id);
    }
    ALuint id() const { return m_id; }

private:
    ALuint m_id = 0;
};

void deleteBuffers(ALsizei n, const ALuint* ids) { alDeleteBuffers(n, ids); }
void deleteSources(ALsizei n, const ALuint* ids) { alDeleteSources(n, ids); }
using AlBuffer = AlName<deleteBuffers>;
using AlSource = AlName<deleteSources>;

// The game's frame is left-handed (+Z forward); OpenAL's is right-handed.
void toAl(const glm::vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Flipping one axis changes handedness: (1, 2, 3) becomes (1, 2, -3).
    out[2] = -v.z;
}

} // namespace

struct OpenAlAudioBackend::Impl {
    // Declared first so that they go last, after every buffer and source.
    std::unique_ptr<ALCdevice, DeviceClose> device;
    // Comes after the device in this list, so it is destroyed before the device is closed.
    std::unique_ptr<ALCcontext, ContextDestroy> context;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool floatBuffers = false;

    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        AlBuffer name;
    };
    struct Voice {
        int source;                            // index into sources
        std::shared_ptr<const AudioClip> clip; // keeps the buffer's clip alive while it plays
    };
    // Keyed by address, which a new clip can get again after an old one is freed; bufferFor()
    // therefore also checks through the weak pointer that the remembered clip is alive.
    std::map<const AudioClip*, Buffer> buffers;
    std::vector<AlSource> sources;
    // An index is either here or held by one voice.
    std::vector<int> freeSources;
    std::map<VoiceId, Voice> voices;
    bool warnedFull = false;

    // Each backend has its own context while the current one is shared by the process, so another
    // backend may have switched it.
    bool current() const { return alcGetCurrentContext() == context.get() || alcMakeContextCurrent(context.get()); }

    bool setUp() {
        if (!context || !alcMakeContextCurrent(context.get())) return false;
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        for (int i = 0; i < kMaxSources; ++i) {
            ALuint id = 0;
            alGenSources(1, &id);
            // A device may give fewer sources than asked for; the pool is then as large as it
            // allows, and only an empty one counts as failure.
            if (alGetError() != AL_NO_ERROR || !id) break;
            sources.emplace_back(id);
        }
        // Pushed from the last to the first so that back() hands out 0 first: three sources give
        // 2, 1, 0.
        for (int i = static_cast<int>(sources.size()) - 1; i >= 0; --i) freeSources.push_back(i);
        return !sources.empty();
    }

    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end() && !it->second.clip.expired()) return it->second.name.id();
        // Clips that are gone left their buffers behind; no voice plays them any more.
        for (auto b = buffers.begin(); b != buffers.end();)
            b = b->second.clip.expired() ? buffers.erase(b) : std::next(b);
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR || !id) return 0;
        // Owned from here on, so a failed upload deletes the buffer on return.
        AlBuffer name(id);
        const bool stereo = clip->channels() == 2;
        if (clip->format() == AudioClip::Format::Float32 && floatBuffers) {
            const auto samples = clip->floatSamples();
            alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
                         static_cast<ALsizei>(samples.size_bytes()), clip->sampleRate());
        } else {
            const std::vector<std::int16_t> samples = clip->toPcm16();
            alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                         static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip->sampleRate());
        }
        if (alGetError() != AL_NO_ERROR) {
            log::error("openal: could not upload the clip \"" + clip->name() + "\"");
            return 0;
        }
        buffers[clip.get()] = Buffer{clip, std::move(name)};
        return id;
    }

    void apply(ALuint source, const VoiceState& s) {
        alSourcef(source, AL_GAIN, std::clamp(s.gain, 0.0f, 1.0f));
        // OpenAL wants a rate above 0; a frozen voice is paused instead.
        alSourcef(source, AL_PITCH, std::max(s.pitch, 0.01f));
        alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        // There is no partial blend: 0.4 plays flat, 0.5 is fully placed.
        if (s.spatialBlend < 0.5f) {
            // Position 0 relative to the listener keeps the sound at the listener wherever it
            // moves.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        } else {
            ALfloat p[3];
            toAl(s.position, p);
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(source, AL_POSITION, p);
            // With the inverse clamped model the gain beyond this distance is minimum / distance:
            // minimum 1 and distance 4 give 0.25. Past the maximum it stays level, 0.002 for a
            // maximum of 500, and does not reach 0.
            alSourcef(source, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.01f));
            alSourcef(source, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));
            alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        }
    }
};

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

OpenAlAudioBackend::~OpenAlAudioBackend() {
    if (!m_impl) return;
    m_impl->current();
    for (AlSource& s : m_impl->sources) {
        alSourceStop(s.id());
        // OpenAL refuses to delete a buffer still attached to a source, so all are detached before
        // the buffers go.
        alSourcei(s.id(), AL_BUFFER, 0);
    }
    m_impl->voices.clear();
    m_impl->sources.clear();
    m_impl->buffers.clear();
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::open() {
    // A machine without sound says so once, however many worlds ask.
    static bool s_warned = false;
    const auto warnOnce = [](const char* text) {
        if (!s_warned) log::warning(text);
        s_warned = true;
    };
    auto impl = std::make_unique<Impl>();
    impl->device.reset(alcOpenDevice(nullptr));
    if (!impl->device) {
        warnOnce("openal: no sound device opens; sound goes to the null backend");
        return nullptr;
    }
    impl->context.reset(alcCreateContext(impl->device.get(), nullptr));
    if (!impl->setUp()) {
        warnOnce("openal: the sound device gives no usable context; sound goes to the null backend");
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::openLoopback(int sampleRate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        log::warning("openal: no ALC_SOFT_loopback extension");
        return nullptr;
    }
    // Extension functions are fetched by name at run time, and a name may give null.
    auto openLoop =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !supported || !render) {
        log::warning("openal: the loopback functions are missing");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device.reset(openLoop(nullptr));
    if (!impl->device || !supported(impl->device.get(), sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        log::warning("openal: no loopback device renders stereo float samples");
        return nullptr;
    }
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate, 0};
    impl->context.reset(alcCreateContext(impl->device.get(), attributes));
    impl->renderSamples = render;
    if (!impl->setUp()) {
        log::warning("openal: the loopback device gives no usable context");
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

void OpenAlAudioBackend::startVoice(VoiceId id, const VoiceState& state) {
    Impl& m = *m_impl;
    if (!state.clip || !m.current()) return;
    stopVoice(id);
    if (m.freeSources.empty()) {
        if (!m.warnedFull) log::warning("openal: more voices than sources; the newest are not heard");
        m.warnedFull = true;
        // No voice is recorded, so later updates and stops for this id do nothing, and it stays
        // unheard even when a source comes free.
        return;
    }
    const ALuint buffer = m.bufferFor(state.clip);
    // Checked before a source is taken, so a failed upload costs no pool entry.
    if (!buffer) return;
    const int index = m.freeSources.back();
    m.freeSources.pop_back();
    const ALuint source = m.sources[static_cast<std::size_t>(index)].id();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    m.apply(source, state);
    // The only place a time is sent: afterwards OpenAL keeps its own position.
    alSourcef(source, AL_SEC_OFFSET, std::clamp(state.time, 0.0f, state.clip->length()));
    alSourcePlay(source);
    // Played first and then paused, because only a playing source can enter AL_PAUSED, the state
    // from which updateVoice() resumes.
    if (!state.playing) alSourcePause(source);
    m.voices[id] = Impl::Voice{index, state.clip};
}

void OpenAlAudioBackend::updateVoice(VoiceId id, const VoiceState& state) {
    Impl& m = *m_impl;
    auto it = m.voices.find(id);
    if (it == m.voices.end() || !m.current()) return;
    const ALuint source = m.sources[static_cast<std::size_t>(it->second.source)].id();
    m.apply(source, state);
    ALint now = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &now);
    // A source that ran to its end is AL_STOPPED and is not started again here; its voice lasts
    // until stopVoice().
    if (state.playing && now == AL_PAUSED) alSourcePlay(source);
    if (!state.playing && now == AL_PLAYING) alSourcePause(source);
}

void OpenAlAudioBackend::stopVoice(VoiceId id) {
    Impl& m = *m_impl;
    auto it = m.voices.find(id);
    if (it == m.voices.end()) return;
    if (m.current()) {
        const ALuint source = m.sources[static_cast<std::size_t>(it->second.source)].id();
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    // Given back even when the context cannot be made current, or the pool would shrink.
    m.freeSources.push_back(it->second.source);
    m.voices.erase(it);
}

void OpenAlAudioBackend::setListener(const ListenerState& listener) {
    if (!m_impl->current()) return;
    // Without a listener the gain of 0 silences everything while the voices go on running.
    alListenerf(AL_GAIN, listener.present ? 1.0f : 0.0f);
    if (!listener.present) return;
    ALfloat p[3];
    toAl(listener.position, p);
    alListenerfv(AL_POSITION, p);
    ALfloat orientation[6];
    // Forward, then up, as AL_ORIENTATION expects: no rotation gives (0, 0, -1) and (0, 1, 0).
    toAl(listener.rotation * glm::vec3(0.0f, 0.0f, 1.0f), orientation);
    toAl(listener.rotation * glm::vec3(0.0f, 1.0f, 0.0f), orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

bool OpenAlAudioBackend::render(float* out, int frames) {
    if (!m_impl->renderSamples || !m_impl->current()) return false;
    // The loopback context renders stereo floats, so out needs room for 2 * frames values.
    m_impl->renderSamples(m_impl->device.get(), out, frames);
    return true;
}

bool OpenAlAudioBackend::isLoopback() const { return m_impl->renderSamples != nullptr; }

int OpenAlAudioBackend::sourcesInUse() const { return static_cast<int>(m_impl->voices.size()); }

// Can count buffers of clips already gone, which are dropped when bufferFor() next makes a new
// buffer.
std::size_t OpenAlAudioBackend::bufferCount() const { return m_impl->buffers.size(); }

} // namespace df
