// The OpenAL sound backend: a buffer per clip, a pool of sources for the playing voices, positions and
// distance fading in the world, the listener's pose. It can also render into memory (loopback) where
// the OpenAL implementation offers it, for checking real output without a sound device.
#pragma once

#include "platform/audio/audio_backend.h"

#include <memory>

namespace df {

class OpenAlAudioBackend final : public AudioBackend {
public:
    // Voices beyond this many at once are not heard (their state is still kept by the engine).
    static constexpr int kMaxSources = 32;

    // The default output device; null, after logging why, when none opens.
    static std::unique_ptr<OpenAlAudioBackend> open();
    // A device that renders stereo float frames at `sampleRate` into memory through render(); null, after
    // logging why, where the implementation has no loopback extension.
    static std::unique_ptr<OpenAlAudioBackend> openLoopback(int sampleRate = 44100);

    ~OpenAlAudioBackend() override;

    const char* name() const override { return "openal"; }
    void startVoice(VoiceId id, const VoiceState& state) override;
    void updateVoice(VoiceId id, const VoiceState& state) override;
    void stopVoice(VoiceId id) override;
    void setListener(const ListenerState& listener) override;

    // Loopback devices only: mixes the next `frames` stereo frames (two floats each) into `out`.
    bool render(float* out, int frames);
    bool isLoopback() const;
    // Sources playing or paused now.
    int sourcesInUse() const;
    // Clip buffers uploaded and still alive.
    std::size_t bufferCount() const;

    struct Impl;

private:
    explicit OpenAlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace df
