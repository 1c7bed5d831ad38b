// The audio system: the world's sound. It owns the backend and the clip library, advances every playing
// source at the start of each frame and tells the backend what to play, where, after the frame.
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/engine/world.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace df {

class AudioListener;
class AudioSource;

struct AudioOptions {
    enum class Device : std::uint8_t { Null, OpenAl };
    // OpenAL falls back to the null backend, after one warning, when no device opens.
    Device device = Device::Null;
    std::filesystem::path assetDir; // clips are found under <assetDir>/sound/
};

class AudioSystem final : public WorldSystem {
public:
    AudioSystem(World& world, AudioOptions options);
    // With a backend of the caller's (a loopback device in tests).
    AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, std::filesystem::path assetDir);
    ~AudioSystem() override;

    AudioBackend& backend() { return *m_backend; }
    AudioClipLibrary& clips() { return m_clips; }

    // Plays a clip once at a fixed point in the world, owned by nobody.
    void playClipAtPoint(std::shared_ptr<const AudioClip> clip, glm::vec3 position, float volume = 1.0f,
                         float spatialBlend = 1.0f, float pitch = 1.0f, float minDistance = 1.0f,
                         float maxDistance = 500.0f);

    // Voices the backend has been told to play: sources' clips and one-shots.
    std::size_t voiceCount() const;
    // The voice playing a source's clip, 0 when none (for tests that look into the backend).
    VoiceId voiceOf(const AudioSource& source) const;
    // The listener that hears, or null.
    AudioListener* activeListener() const;

    // Start of frame: sound time moves on and clips that have played through end.
    void inputStep() override;
    // After the frame: the backend learns what changed.
    void drawStep() override;

private:
    friend class AudioSource;
    friend class AudioListener;

    struct SourceEntry {
        Handle<AudioSource> source;
        VoiceId voice = 0;
        std::uint32_t playCount = 0; // the play() the voice belongs to
    };
    struct OneShot {
        VoiceId voice = 0;
        Handle<AudioSource> owner; // empty for clips at a point
        bool owned = false;
        float volumeScale = 1.0f;
        bool followTimeScale = false;
        bool started = false;
        VoiceState state;
    };

    void add(AudioSource& source);
    void add(AudioListener& listener);
    void stopOneShots(const AudioSource& source);
    void addOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale);
    VoiceState stateOf(const AudioSource& source) const;
    float rate(bool followTimeScale) const;

    World* m_world;
    std::unique_ptr<AudioBackend> m_backend;
    AudioClipLibrary m_clips;
    std::vector<SourceEntry> m_sources;
    std::vector<OneShot> m_oneShots;
    std::vector<Handle<AudioListener>> m_listeners;
    VoiceId m_nextVoice = 1;
};

} // namespace df
