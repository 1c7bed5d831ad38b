// Audio clips: PCM sound in memory (16-bit or float, mono or stereo, any sample rate), and reading and
// writing them as WAV files.
#pragma once

#include "platform/engine/load_error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace df {

class AudioClip {
public:
    enum class Format : std::uint8_t { Pcm16, Float32 };

    // Samples are interleaved by channel; a trailing partial frame is dropped.
    static std::shared_ptr<const AudioClip> fromFloat(std::string name, int sampleRate, int channels,
                                                      std::vector<float> samples);
    static std::shared_ptr<const AudioClip> fromPcm16(std::string name, int sampleRate, int channels,
                                                      std::vector<std::int16_t> samples);

    const std::string& name() const { return m_name; }
    Format format() const { return m_format; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::size_t frames() const { return m_frames; }
    // Seconds at pitch 1.
    float length() const {
        return m_sampleRate > 0 ? static_cast<float>(m_frames) / static_cast<float>(m_sampleRate) : 0.0f;
    }

    // Only the one that matches format() holds samples.
    std::span<const float> floatSamples() const { return m_float; }
    std::span<const std::int16_t> pcm16Samples() const { return m_pcm16; }
    // One sample in [-1, 1], whatever the format.
    float sample(std::size_t frame, int channel) const;
    // Every sample as 16-bit, converting float samples (clamped) when needed.
    std::vector<std::int16_t> toPcm16() const;

private:
    AudioClip() = default;

    std::string m_name;
    Format m_format = Format::Float32;
    int m_sampleRate = 0;
    int m_channels = 1;
    std::size_t m_frames = 0;
    std::vector<float> m_float;
    std::vector<std::int16_t> m_pcm16;
};

// Reads a RIFF WAVE file of 8, 16, 24 or 32-bit integer PCM, or 32-bit float, with one or two channels.
Result<std::shared_ptr<const AudioClip>> loadWav(const std::filesystem::path& path, const std::string& name,
                                                 const std::string& file);
Result<std::shared_ptr<const AudioClip>> readWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                                 const std::string& file);
// The clip as a 16-bit PCM WAV file.
std::vector<std::uint8_t> encodeWav16(const AudioClip& clip);
bool writeWav16(const std::filesystem::path& path, const AudioClip& clip);

} // namespace df
