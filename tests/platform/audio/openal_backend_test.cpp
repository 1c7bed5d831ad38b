// The OpenAL backend rendering into memory through the loopback extension: a playing clip is heard, a
// stopped one is not, and a voice placed to one side is louder in that ear.
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/openal_audio_backend.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace df {
namespace {

// Used for the device and the clips alike, so at normal pitch one rendered frame corresponds to
// one sample of the clip.
constexpr int kRate = 44100;

// The peak of 12000 is about 0.37 of the 16-bit range, loud enough to stand well clear of the
// thresholds and with room left before clipping.
std::shared_ptr<const AudioClip> sine(float seconds, float hz) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265 * hz * static_cast<double>(i) / kRate));
    return AudioClip::fromPcm16("sine", kRate, 1, std::move(samples));
}

struct Loudness {
    double left = 0.0;
    double right = 0.0;
};

// Returns the root mean square per ear. The buffer is interleaved stereo, left first, so it holds
// two floats per frame, while each sum is divided by frames alone.
Loudness render(OpenAlAudioBackend& backend, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
    EXPECT_TRUE(backend.render(out.data(), frames));
    Loudness l;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        l.left += out[i] * out[i];
        l.right += out[i + 1] * out[i + 1];
    }
    l.left = std::sqrt(l.left / frames);
    l.right = std::sqrt(l.right / frames);
    return l;
}

class OpenAlLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        auto backend = OpenAlAudioBackend::openLoopback(kRate);
        // Skipping in SetUp() also keeps the test body from running, so the pointers that are
        // still null are never used.
        if (!backend) GTEST_SKIP() << "this OpenAL has no loopback device to render into memory";
        loopback = backend.get();
        audio = &world.addSystem<AudioSystem>(world, std::move(backend), std::filesystem::path());
        world.createObject("Ears").addComponent<AudioListener>();
    }

    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
    OpenAlAudioBackend* loopback = nullptr;
    AudioSystem* audio = nullptr;
};

TEST_F(OpenAlLoopbackTest, APlayingClipRendersSoundAndAStoppedOneSilence) {
    AudioSource& source = world.createObject("Speaker").addComponent<AudioSource>();
    source.setClip(sine(2.0f, 440.0f));
    world.step(0.02f);
    const Loudness before = render(*loopback, 2048);
    // With nothing playing the output must be exactly zero, so no tolerance is given.
    EXPECT_EQ(before.left + before.right, 0.0);

    source.play();
    // The step hands the change to the backend and render() then pulls the sound. The two clocks
    // are separate: this step is 0.02 s, while 4096 frames are about 0.09 s.
    world.step(0.02f);
    EXPECT_EQ(loopback->sourcesInUse(), 1);
    const Loudness playing = render(*loopback, 4096);
    EXPECT_GT(playing.left, 0.02);
    EXPECT_GT(playing.right, 0.02);

    source.stop();
    world.step(0.02f);
    EXPECT_EQ(loopback->sourcesInUse(), 0);
    render(*loopback, 1024); // the mixer's fade-out
    const Loudness after = render(*loopback, 2048);
    EXPECT_LT(after.left + after.right, 1e-4);
}

TEST_F(OpenAlLoopbackTest, AVoiceToTheRightIsLouderInTheRightEar) {
    AudioSource& source = world.createObject("Speaker").addComponent<AudioSource>();
    source.transform().setPosition({5.0f, 0.0f, 0.0f}); // +X is right of a listener facing +Z
    // Makes the source fully positional, so that its place 5 units to the side counts.
    source.setSpatialBlend(1.0f);
    source.setClip(sine(2.0f, 300.0f));
    source.play();
    world.step(0.02f);
    // Discards the first 1024 frames, about 23 ms, so that the start of the voice does not affect
    // the comparison.
    render(*loopback, 1024);
    const Loudness l = render(*loopback, 4096);
    EXPECT_GT(l.right, l.left * 1.5);
}

} // namespace
} // namespace df
