// Audio sources through the null backend: what plays, for how long, how loud and at what rate; one-shots,
// clips at a point and the listener.
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// A clip of `seconds` of silence-free square wave at 8 kHz.
std::shared_ptr<const AudioClip> tone(const std::string& name, float seconds) {
    // One sample per 1/8000 s, so 0.5 s gives 4000 samples. A fraction of a sample is cut off.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 8000.0f));
    // The sign flips every 10 samples, a period of 20, which is 400 Hz at this rate.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 10) % 2 ? 0.5f : -0.5f;
    return AudioClip::fromFloat(name, 8000, 1, std::move(samples));
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        auto backend = std::make_unique<NullAudioBackend>();
        // Taken before the move, since the audio system owns the backend afterwards. The tests use
        // this pointer to see what actually arrived there.
        null = backend.get();
        audio =
            &world.addSystem<AudioSystem>(world, std::move(backend), std::filesystem::path(DF_SOURCE_DIR) / "assets");
        source = &world.createObject("Speaker").addComponent<AudioSource>();
    }
    // Looks the voice up afresh on each call, because playing again replaces it. The result is
    // null when the source has no voice, so tests assert on it before reading its fields.
    const VoiceState* voice() const { return null->voice(audio->voiceOf(*source)); }

    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
    NullAudioBackend* null = nullptr;
    AudioSystem* audio = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlayingANewClipCutsOffThePreviousOne) {
    auto shot = tone("shot", 1.0f);
    auto hit = tone("hit", 1.0f);
    source->setClip(shot);
    source->play();
    world.runFrames(10, 0.02f);
    const VoiceId first = audio->voiceOf(*source);
    ASSERT_NE(null->voice(first), nullptr);
    EXPECT_EQ(null->voice(first)->clip, shot);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f) << "time runs from the frame after play()";

    source->setClip(hit);
    source->play();
    world.step(0.02f);
    // The old id must stop resolving. Together with the count of one this shows that the first
    // voice was replaced and does not play on underneath.
    EXPECT_EQ(null->voice(first), nullptr);
    EXPECT_EQ(null->voiceCount(), 1u);
    ASSERT_NE(voice(), nullptr);
    EXPECT_EQ(voice()->clip, hit);
    EXPECT_NEAR(source->time(), 0.02f, 1e-6f) << "from the start";

    // Playing the same clip again starts it over as a new voice too.
    world.runFrames(5, 0.02f);
    const VoiceId second = audio->voiceOf(*source);
    source->play();
    world.step(0.02f);
    // The clip is the same, so only a changed id can show that it was started over.
    EXPECT_NE(audio->voiceOf(*source), second);
    EXPECT_EQ(null->voiceCount(), 1u);
}

TEST_F(AudioSourceTest, ANonLoopingClipStopsByItselfAfterItsLengthAndALoopWraps) {
    source->setClip(tone("beep", 0.5f));
    source->play();
    world.runSeconds(0.45, 0.02f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NE(voice(), nullptr);
    // Now 0.55 s in total, past the 0.5 s clip. Nobody calls stop(), so the source has to notice
    // the end and rewind by itself.
    world.runSeconds(0.1, 0.02f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    EXPECT_EQ(null->voiceCount(), 0u);

    source->setLoop(true);
    source->play();
    world.runSeconds(1.2, 0.02f);
    EXPECT_TRUE(source->isPlaying());
    // 1.2 s in a 0.5 s loop is two full passes and 0.2 s, give or take one frame.
    EXPECT_NEAR(source->time(), 0.2f, 0.021f);
}

TEST_F(AudioSourceTest, StopAndPause) {
    source->setClip(tone("music", 10.0f));
    source->play();
    // Both clips are far longer than the 0.6 s this test runs, so neither can end by itself and an
    // empty backend at the end is the work of stop().
    source->playOneShot(tone("click", 5.0f));
    world.runFrames(10, 0.02f);
    EXPECT_EQ(null->voiceCount(), 2u);
    source->pause();
    world.runFrames(10, 0.02f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    // A paused source keeps its voice, merely halted, so it can go on from the same place. The 0.2
    // s spent paused are not counted, which is why the time reads 0.4 and not 0.6 later.
    ASSERT_NE(voice(), nullptr);
    EXPECT_FALSE(voice()->playing);
    source->unPause();
    world.runFrames(10, 0.02f);
    EXPECT_NEAR(source->time(), 0.4f, 1e-4f);
    source->stop();
    world.step(0.02f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(null->voiceCount(), 0u) << "stop ends the one-shots too";
}

struct SettingCase {
    float volume;
    float pitch;
    float expectedVolume;
    float expectedPitch;
};

// Takes the parameter interface alone, because AudioSourceTest already derives from Test and
// TestWithParam would bring in a second copy of that base.
class AudioSettingTest : public AudioSourceTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(AudioSettingTest, VolumeAndPitchAreClampedAndReachTheBackend) {
    const SettingCase& c = GetParam();
    source->setClip(tone("beep", 2.0f));
    source->setVolume(c.volume);
    source->setPitch(c.pitch);
    // The getters already return the limited values, before anything plays. The backend is checked
    // separately once frames have run.
    EXPECT_FLOAT_EQ(source->volume(), c.expectedVolume);
    EXPECT_FLOAT_EQ(source->pitch(), c.expectedPitch);
    source->play();
    world.runFrames(10, 0.02f);
    ASSERT_NE(voice(), nullptr);
    EXPECT_FLOAT_EQ(voice()->gain, c.expectedVolume);
    EXPECT_FLOAT_EQ(voice()->pitch, c.expectedPitch);
    EXPECT_NEAR(source->time(), 0.2f * c.expectedPitch, 1e-4f) << "time runs at the pitch";
    source->setMute(true);
    world.step(0.02f);
    // Muting shows as a gain of zero on a voice that still exists; the source is not stopped.
    EXPECT_FLOAT_EQ(voice()->gain, 0.0f);
}

// The values outside the limits are 1.7 and -0.5 for volume, held to 1 and 0, and 5 for pitch,
// held to 3. Even at pitch 3 the test uses only 0.6 s of its 2 s clip.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSettingTest,
                         ::testing::Values(SettingCase{0.4f, 1.0f, 0.4f, 1.0f}, SettingCase{1.7f, 2.0f, 1.0f, 2.0f},
                                           SettingCase{-0.5f, 5.0f, 0.0f, 3.0f}, SettingCase{0.8f, 0.5f, 0.8f, 0.5f}));

TEST_F(AudioSourceTest, SoundRunsInRealTimeUnlessTheSourceFollowsTheTimeScale) {
    AudioSource& slowMotion = world.createObject("World").addComponent<AudioSource>();
    slowMotion.setFollowTimeScale(true);
    source->setClip(tone("click", 2.0f));
    slowMotion.setClip(tone("engine", 2.0f));
    source->play();
    slowMotion.play();
    // Nearly zero but not quite: half a second of real time becomes 0.00000005 s of game time, far
    // below the limit checked for the slowed source.
    world.time().setTimeScale(0.0000001f);
    world.runSeconds(0.5, 0.02f);
    EXPECT_NEAR(source->time(), 0.5f, 0.021f) << "a click under the pause menu plays on";
    EXPECT_LT(slowMotion.time(), 1e-5f);
    EXPECT_TRUE(slowMotion.isPlaying());
    EXPECT_FALSE(null->voice(audio->voiceOf(slowMotion))->playing) << "frozen, not finished";
    world.time().setTimeScale(0.5f);
    // 0.4 s at half speed moves the clip by 0.2 s, and the backend gets the source's pitch of 1
    // times the scale of 0.5.
    world.runSeconds(0.4, 0.02f);
    EXPECT_NEAR(slowMotion.time(), 0.2f, 0.021f);
    EXPECT_FLOAT_EQ(null->voice(audio->voiceOf(slowMotion))->pitch, 0.5f);
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingPlaysAgainWhenPlayOnAwake) {
    source->setClip(tone("preview", 3.0f));
    source->setEnabled(false);
    // play() is never called here: enabling alone starts the clip, as play-on-awake has not been
    // switched off yet.
    source->setEnabled(true);
    world.runFrames(5, 0.02f);
    EXPECT_TRUE(source->isPlaying());
    source->setEnabled(false);
    world.step(0.02f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(null->voiceCount(), 0u);
    source->setPlayOnAwake(false);
    source->setEnabled(true);
    world.step(0.02f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsAndClipsAtAPointEndAfterTheirLength) {
    source->transform().setPosition({1.0f, 2.0f, 3.0f});
    source->setVolume(0.5f);
    source->playOneShot(tone("hit", 0.3f), 0.5f);
    audio->playClipAtPoint(tone("boom", 0.6f), {10.0f, 0.0f, 0.0f}, 0.9f);
    world.step(0.02f);
    EXPECT_EQ(audio->voiceCount(), 2u);
    EXPECT_FALSE(source->isPlaying()) << "a one-shot is not the source's clip";
    // About 0.42 s in all, so the 0.3 s one-shot is over and the 0.6 s clip still sounds. The next
    // 0.3 s outlast that one as well.
    world.runSeconds(0.4, 0.02f);
    EXPECT_EQ(audio->voiceCount(), 1u);
    world.runSeconds(0.3, 0.02f);
    EXPECT_EQ(audio->voiceCount(), 0u);
    EXPECT_EQ(null->voiceCount(), 0u);
}

TEST_F(AudioSourceTest, TheFirstEnabledListenerOnAnActiveObjectHears) {
    world.step(0.02f);
    EXPECT_FALSE(null->listener().present);
    GameObject& camera = world.createObject("Camera");
    camera.transform().setPosition({0.0f, 5.0f, 0.0f});
    AudioListener& first = camera.addComponent<AudioListener>();
    GameObject& manager = world.createObject("SoundManager");
    manager.transform().setPosition({7.0f, 0.0f, 0.0f});
    manager.addComponent<AudioListener>();
    world.step(0.02f);
    EXPECT_EQ(audio->activeListener(), &first);
    EXPECT_EQ(null->listener().position, glm::vec3(0.0f, 5.0f, 0.0f));
    // Deactivating the object is enough to hand hearing over to the second listener, although the
    // first component is still enabled.
    camera.setActive(false);
    world.step(0.02f);
    EXPECT_EQ(null->listener().position, glm::vec3(7.0f, 0.0f, 0.0f));
}

TEST_F(AudioSourceTest, ADestroyedSourceFallsSilent) {
    source->setClip(tone("loop", 1.0f));
    // Looping rules out that the voice ended by itself, so its absence has to come from the
    // destruction.
    source->setLoop(true);
    source->play();
    world.step(0.02f);
    EXPECT_EQ(null->voiceCount(), 1u);
    world.destroy(source->gameObject());
    world.runFrames(2, 0.02f);
    EXPECT_EQ(null->voiceCount(), 0u);
}

TEST_F(AudioSourceTest, ClipsNamedInFilesComeFromTheLibrary) {
    registerAudioTypes(TypeRegistry::global());
    AudioSource& s = world.createObject("Ui").addComponent<AudioSource>();
    const TypeInfo* type = TypeRegistry::global().find("AudioSource");
    ASSERT_NE(type, nullptr);
    type->operation("playClipNamed")->invoke(s, Argument("click"));
    ASSERT_NE(s.clip(), nullptr);
    EXPECT_EQ(s.clip()->name(), "click");
    EXPECT_TRUE(s.isPlaying());
    // Compares pointers, so a library that built the clip anew on each request would fail here.
    EXPECT_EQ(audio->clips().clip("click"), s.clip()) << "made once and kept";
    EXPECT_EQ(audio->clips().clip("no_such_clip"), nullptr);
    EXPECT_EQ(log::count("sound clip \"no_such_clip\" not found: no assets/sound/no_such_clip.json or .wav"), 1);
}

} // namespace
} // namespace df
