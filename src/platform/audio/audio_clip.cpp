// Audio clip storage and WAV reading and writing.
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace df {

// Holds sound as interleaved samples in one of two formats and converts it from and to WAV bytes.
// Loading reads the whole file into memory, then the parser walks its chunks, checks the format
// and passes decoded samples to one of the two factories. 16-bit PCM stays as it is, while other
// accepted widths become floats. Writing goes the other way: samples are converted to 16-bit,
// placed behind a fixed header and saved. The factories return clips as pointers to const, so they
// can be shared without being changed.
std::shared_ptr<const AudioClip> AudioClip::fromFloat(std::string name, int sampleRate, int channels,
                                                      std::vector<float> samples) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_format = Format::Float32;
    clip->m_sampleRate = sampleRate;
    // Clamped before the division below, so a channel count of 0 cannot divide by zero. Seven
    // samples in stereo give 3 frames, and the resize drops the seventh.
    clip->m_channels = std::clamp(channels, 1, 2);
    clip->m_frames = samples.size() / static_cast<std::size_t>(clip->m_channels);
    samples.resize(clip->m_frames * static_cast<std::size_t>(clip->m_channels));
    clip->m_float = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::fromPcm16(std::string name, int sampleRate, int channels,
                                                      std::vector<std::int16_t> samples) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_format = Format::Pcm16;
    clip->m_sampleRate = sampleRate;
    clip->m_channels = std::clamp(channels, 1, 2);
    clip->m_frames = samples.size() / static_cast<std::size_t>(clip->m_channels);
    samples.resize(clip->m_frames * static_cast<std::size_t>(clip->m_channels));
    clip->m_pcm16 = std::move(samples);
    return clip;
}

float AudioClip::sample(std::size_t frame, int channel) const {
    // In stereo, frame 3 of channel 1 is index 7. Nothing is range-checked, so the caller must
    // keep frame below frames() and channel below channels().
    const std::size_t i = frame * static_cast<std::size_t>(m_channels) + static_cast<std::size_t>(channel);
    return m_format == Format::Float32 ? m_float[i] : static_cast<float>(m_pcm16[i]) / 32768.0f;
}

std::vector<std::int16_t> AudioClip::toPcm16() const {
    if (m_format == Format::Pcm16) return m_pcm16;
    std::vector<std::int16_t> out(m_float.size());
    // Clamping comes first because 1.5 would scale beyond the 16-bit range. Full scale maps to
    // 32767 and -32767, so -32768 is not produced here.
    for (std::size_t i = 0; i < m_float.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(m_float[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

namespace {

// Assembled byte by byte, so the result depends neither on the host's byte order nor on the
// pointer's alignment.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

Result<std::shared_ptr<const AudioClip>> readWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                                 const std::string& file) {
    const auto fail = [&](std::string expected, std::string found) {
        return Result<std::shared_ptr<const AudioClip>>(LoadError{file, "", std::move(expected), std::move(found)});
    };
    // The size test must come first, as the comparisons read up to byte 12.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("a RIFF WAVE file", "other data");
    std::size_t at = 12;
    int format = 0, channels = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // Each pass needs a full 8-byte chunk header, which also keeps the subtraction for the
    // available size from wrapping. Chunks of other kinds are skipped, and fmt and data may come
    // in either order because decoding waits until the loop ends.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        // A chunk may claim more bytes than the file holds; only those present are used, so a
        // cut-off data chunk still yields its leading samples.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = static_cast<int>(le32(chunk + 12));
            bits = le16(chunk + 22);
            if (format == 0xFFFE && available >= 40) format = le16(chunk + 8 + 24); // extensible: the sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.data() + body;
            dataSize = available;
        }
        // RIFF chunks are padded to even length: a 5-byte body starting at 20 puts the next header
        // at 26.
        at = body + size + (size & 1);
    }
    if (!format) return fail("a fmt chunk", "none");
    if (!data) return fail("a data chunk", "none");
    if (channels < 1 || channels > 2) return fail("1 or 2 channels", std::to_string(channels));
    if (rate <= 0) return fail("a sample rate above 0", std::to_string(rate));
    const bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat)
        return fail("8, 16, 24 or 32-bit PCM or 32-bit float samples",
                    "format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
    // The format check above leaves only widths of 1 to 4 bytes, so the division is by a nonzero
    // value; leftover bytes short of a whole sample are ignored.
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    const std::size_t count = dataSize / width;
    if (format == 1 && bits == 16) {
        std::vector<std::int16_t> samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(le16(data + 2 * i));
        return AudioClip::fromPcm16(name, rate, channels, std::move(samples));
    }
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * width;
        if (isFloat) {
            const std::uint32_t raw = le32(p);
            float f;
            std::memcpy(&f, &raw, sizeof f);
            // Infinities and NaN become silence, so they cannot spread through later mixing.
            samples[i] = std::isfinite(f) ? f : 0.0f;
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            samples[i] = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word so that their sign bit lands in bit 31.
            // Bytes 00 00 40 give 0x40000000, which scales to 0.5.
            const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                             static_cast<std::uint32_t>(p[1]) << 16 |
                                                             static_cast<std::uint32_t>(p[2]) << 24);
            samples[i] = static_cast<float>(v) / 2147483648.0f;
        } else {
            samples[i] = static_cast<float>(static_cast<std::int32_t>(le32(p))) / 2147483648.0f;
        }
    }
    return AudioClip::fromFloat(name, rate, channels, std::move(samples));
}

Result<std::shared_ptr<const AudioClip>> loadWav(const std::filesystem::path& path, const std::string& name,
                                                 const std::string& file) {
    // Opened at the end so that tellg gives the file's size; the seek back to 0 must come before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return LoadError{file, "", "a readable file", "none"};
    // In one read: a music track is megabytes, too many to take a character at a time.
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return LoadError{file, "", "a readable file", "one that cannot be read"};
    return readWav(bytes, name, file);
}

std::vector<std::uint8_t> encodeWav16(const AudioClip& clip) {
    const std::vector<std::int16_t> samples = clip.toPcm16();
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto channels = static_cast<std::uint16_t>(clip.channels());
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate());
    std::vector<std::uint8_t> out;
    // The header is 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's header.
    out.reserve(44 + dataBytes);
    const auto tag = [&](const char(&text)[5]) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
    };
    tag("RIFF");
    // Counts everything after this field: 100 stereo frames make 400 data bytes, so 436 here and
    // 444 in the whole file. No pad byte is needed, as 16-bit data has an even length.
    put32(out, 36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    // Bytes per second: 44100 Hz in stereo gives 176400.
    put32(out, rate * channels * 2);
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    tag("data");
    put32(out, dataBytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

bool writeWav16(const std::filesystem::path& path, const AudioClip& clip) {
    const std::vector<std::uint8_t> bytes = encodeWav16(clip);
    std::ofstream out(path, std::ios::binary);
    // If the file did not open, this write does nothing and the stream stays failed, so the
    // function returns false.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace df
