// Sound recipes: every shipped one synthesises to a clip of its length that is neither silent nor
// clipping (loops without a jump at the seam); broken recipes are refused at their pointer; WAV files.
#include "platform/audio/sound_recipe.h"

#include "platform/audio/audio_clip_library.h"
#include "platform/audio/sound_synth.h"
#include "platform/engine/asset_catalog.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(DF_SOURCE_DIR) / "assets";

// Every clip the game asks for by name.
const char* const kGameClips[] = {
    "menu_music",        "gameplay_music",   "click",       "level_complete",
    "level_fail",        "enemy_death",      "shot_pistol", "shot_rifle",
    "shot_shotgun",      "shot_sniper",      "knife_swish", "hit",
    "grenade_explosion", "aeroplane_engine", "wind",        "male_voice",
    "helicopter_engine", "head_shot",        "reload",      "swoosh",
    "crossbow_shot",     "bolt_impact",      "transmitter_break",
};

// The file path is built from the parameter, so a name added to kGameClips needs a JSON file of
// that name under sound/ or its instance fails.
class ShippedRecipeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedRecipeTest, SynthesisesToItsLengthNeitherSilentNorClipping) {
    const std::string name = GetParam();
    const fs::path relative = fs::path("sound") / (name + ".json");
    auto recipe = loadSoundRecipe(kAssets / relative, name, assetDisplayName(kAssets, relative));
    ASSERT_TRUE(recipe.ok()) << describe(recipe.errors());
    const auto clip = synthesize(*recipe);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(clip->channels(), 1);
    // Frames are the duration times the rate, rounded to the nearest whole: 0.05 s at 44100 Hz
    // gives 2205. Truncating would come out one short whenever the float product lands just below
    // a whole number.
    EXPECT_EQ(clip->frames(),
              static_cast<std::size_t>(std::lround(recipe->duration() * static_cast<float>(recipe->sampleRate))));
    EXPECT_GT(clip->length(), 0.03f);
    // Music is told apart by its name alone, so a new music clip needs "music" in its name to be
    // held to looping and to a length of 20 to 40 seconds.
    if (name.find("music") != std::string::npos) {
        EXPECT_TRUE(recipe->loop);
        EXPECT_GE(clip->length(), 20.0f);
        EXPECT_LE(clip->length(), 40.0f);
    }

    const auto samples = clip->floatSamples();
    double sum = 0.0;
    float peak = 0.0f;
    float largestStep = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_TRUE(std::isfinite(samples[i]));
        // Widening the first factor makes both the product and the sum double. A clip of 30 s at
        // 44100 Hz adds up over 1.3 million squares, enough for a float sum to lose the small
        // ones.
        sum += static_cast<double>(samples[i]) * samples[i];
        peak = std::max(peak, std::fabs(samples[i]));
        // The first sample has no predecessor, so steps are counted from the second. The largest
        // one is the measure for the loop seam below.
        if (i > 0) largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 1]));
    }
    // RMS catches what the peak can't: a clip with one spike among zeros reaches its peak but
    // holds almost no energy. A sine with a peak of 0.5 has an RMS of about 0.35, far above the
    // 0.02 floor.
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    EXPECT_GT(rms, 0.02) << "silent";
    EXPECT_NEAR(peak, recipe->peak, 1e-4f);
    EXPECT_LT(peak, 1.0f) << "clipping";
    if (recipe->loop) {
        // In a loop the last sample is followed by the first, so their difference is one more step
        // of the waveform and may be no larger than the steepest step inside. With a largest step
        // of 0.2, a clip that ends at 0.3 and starts at -0.1 fails with 0.4.
        const float seam = std::fabs(samples.front() - samples.back());
        EXPECT_LE(seam, largestStep) << "the loop jumps where it wraps";
    } else {
        // A last sample far from zero would be heard as a click when playback stops, so it has to
        // be under 1 percent of full scale.
        EXPECT_LT(std::fabs(samples.back()), 0.01f) << "a one-shot ends quietly";
    }
}

// The lambda makes the clip name the suffix of the test name. GoogleTest takes only letters,
// digits and underscores there and needs the names to differ, which limits what kGameClips can
// hold.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedRecipeTest, ::testing::ValuesIn(kGameClips),
                         [](const auto& info) { return std::string(info.param); });

TEST(SoundLibraryTest, EveryFileUnderSoundIsAClipTheGameUses) {
    log::setEcho(false);
    AudioClipLibrary library(kAssets);
    std::vector<std::string> expected(std::begin(kGameClips), std::end(kGameClips));
    // Vector equality depends on order, so the table is sorted to match what names() returns. The
    // comparison works both ways: a file missing from the table fails it, and so does a table
    // entry without a file.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(library.names(), expected);
}

TEST(SoundSynthTest, TheSameRecipeGivesTheSameSamples) {
    auto recipe = loadSoundRecipe(kAssets / "sound/grenade_explosion.json", "boom", "boom.json");
    ASSERT_TRUE(recipe.ok());
    const auto a = synthesize(*recipe);
    const auto b = synthesize(*recipe);
    // Lengths are settled first because the three-iterator std::equal reads as many samples from
    // the second clip as the first has and would run past a shorter one. The samples are then
    // compared exactly, with no tolerance.
    ASSERT_EQ(a->frames(), b->frames());
    EXPECT_TRUE(std::equal(a->floatSamples().begin(), a->floatSamples().end(), b->floatSamples().begin()));
    recipe->seed += 1;
    const auto c = synthesize(*recipe);
    EXPECT_FALSE(std::equal(a->floatSamples().begin(), a->floatSamples().end(), c->floatSamples().begin()))
        << "the noise follows the seed";
}

// However quiet the voices, the mix is brought to the recipe's peak with finite samples.
TEST(SoundSynthTest, AVeryQuietRecipeIsNormalisedToItsPeak) {
    // The first two volumes are below the smallest normal float, about 1.2e-38. Bringing a mix of
    // 1e-40 to a peak of 0.5 takes a gain of 5e39, beyond the float maximum of about 3.4e38, so a
    // gain held in one float would be infinite. With 1e-30 the gain is 5e29 and still fits.
    for (const char* volume : {"1e-45", "1e-40", "1e-30"}) {
        SCOPED_TRACE(volume);
        auto recipe = readSoundRecipe(json::parse(std::string(R"({"length": 0.05, "peak": 0.5, "layers": [)") +
                                                  R"({"wave": "square", "frequency": 440, "volume": )" + volume +
                                                  R"(, "filter": {"type": "lowpass", "cutoff": 900}}]})"),
                                      "quiet", "assets/sound/quiet.json");
        ASSERT_TRUE(recipe.ok()) << describe(recipe.errors());
        const auto clip = synthesize(*recipe);
        float peak = 0.0f;
        for (float s : clip->floatSamples()) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_NEAR(peak, 0.5f, 1e-4f);
    }
}

// Tuning starts from A4 at 440 Hz, with a factor of 2^(1/12) for a semitone. C4 lies nine
// semitones lower, 440 * 2^(-9/12) = 261.626, and A1 three octaves lower, 440 / 8 = 55.
TEST(SoundSynthTest, NoteNamesGiveEqualTemperedFrequencies) {
    EXPECT_FLOAT_EQ(noteFrequency("A4"), 440.0f);
    EXPECT_NEAR(noteFrequency("C4"), 261.626f, 0.01f);
    EXPECT_FLOAT_EQ(noteFrequency("A#3"), noteFrequency("Bb3"));
    EXPECT_NEAR(noteFrequency("A1"), 55.0f, 1e-3f);
    // Zero is the answer for text that is no note: a letter outside A to G, a missing octave, an
    // octave of two digits, a small letter, or nothing.
    for (const char* bad : {"H2", "A", "C#", "C10", "c4", ""}) EXPECT_EQ(noteFrequency(bad), 0.0f) << bad;
}

struct BrokenRecipe {
    const char* name;
    const char* json;
    const char* location;
};

class BrokenRecipeTest : public ::testing::TestWithParam<BrokenRecipe> {};

TEST_P(BrokenRecipeTest, IsRefusedWithTheErrorAtItsPointer) {
    const BrokenRecipe& c = GetParam();
    auto result = readSoundRecipe(json::parse(c.json), "bad", "assets/sound/bad.json");
    // Stops here if the recipe is accepted, since front() on an empty error list is undefined.
    // Errors after the first are left unchecked.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errors().front().location, c.location) << describe(result.errors());
}

// How deep the pointer goes depends on the fault. A bad note is reported at the whole pattern
// string, a missing filter type at the absent key, missing vowels at the layer, and a recipe with
// neither layers nor music at the empty pointer, which means the whole document.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRecipeTest,
    ::testing::Values(
        BrokenRecipe{"UnknownWave", R"({"layers": [{"wave": "pulse", "length": 0.1}]})", "/layers/0/wave"},
        BrokenRecipe{"UnknownKey", R"({"layers": [{"wave": "sine", "lenght": 0.1}]})", "/layers/0/lenght"},
        BrokenRecipe{"BadNote", R"({"music": {"tracks": [{"pattern": "C3:1 X9:1"}]}})", "/music/tracks/0/pattern"},
        BrokenRecipe{"NoteWithoutBeats", R"({"music": {"tracks": [{"pattern": "C3"}]}})", "/music/tracks/0/pattern"},
        BrokenRecipe{"VowelsOnASine", R"({"layers": [{"wave": "sine", "vowels": "a:0.1", "length": 0.1}]})",
                     "/layers/0/vowels"},
        BrokenRecipe{"VoiceWithoutVowels", R"({"layers": [{"wave": "voice", "length": 0.1}]})", "/layers/0"},
        BrokenRecipe{"SustainAboveOne", R"({"layers": [{"envelope": {"sustain": 2}, "length": 0.1}]})",
                     "/layers/0/envelope/sustain"},
        BrokenRecipe{"FilterWithoutType", R"({"layers": [{"filter": {"cutoff": 300}, "length": 0.1}]})",
                     "/layers/0/filter/type"},
        BrokenRecipe{"Nothing", R"({"length": 1})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavTest, A16BitFileReadsBackAsWritten) {
    // The two channels are interleaved, so frame f holds samples 2f and 2f + 1. The 1000 sine
    // values and 2 values out of range make 1002 samples, or 501 frames.
    std::vector<float> samples;
    samples.reserve(1002);
    for (int i = 0; i < 1000; ++i) samples.push_back(std::sin(static_cast<float>(i) * 0.05f) * 0.7f);
    samples.push_back(1.5f); // clamps on the way to 16 bits
    samples.push_back(-1.5f);
    const auto clip = AudioClip::fromFloat("tone", 11025, 2, samples);
    auto back = readWav(encodeWav16(*clip), "tone", "tone.wav");
    ASSERT_TRUE(back.ok()) << describe(back.errors());
    const AudioClip& b = **back;
    EXPECT_EQ(b.format(), AudioClip::Format::Pcm16);
    EXPECT_EQ(b.sampleRate(), 11025);
    EXPECT_EQ(b.channels(), 2);
    ASSERT_EQ(b.frames(), 501u);
    EXPECT_FLOAT_EQ(b.length(), 501.0f / 11025.0f);
    // One 16-bit step is 1/32768, so 1/16000 allows about two steps of rounding. The loop stops
    // before frame 500, whose samples were clamped and no longer match the input.
    for (std::size_t f = 0; f < 500; ++f) EXPECT_NEAR(b.sample(f, 1), samples[2 * f + 1], 1.0f / 16000.0f);
    EXPECT_NEAR(b.sample(500, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(b.sample(500, 1), -1.0f, 1e-4f);

    std::vector<std::uint8_t> truncated = encodeWav16(*clip);
    // Twenty bytes hold the 12-byte RIFF header and the 8-byte header of one chunk but none of
    // that chunk's body.
    truncated.resize(20);
    auto bad = readWav(truncated, "tone", "tone.wav");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.errors().front().expected, "a fmt chunk");
}

TEST(WavTest, AFileLoadsAsItsBytesRead) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::path(::testing::TempDir()) / ("df_wav_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.5f;
    const auto clip = AudioClip::fromFloat("hum", 44100, 1, samples);
    ASSERT_TRUE(writeWav16(dir / "hum.wav", *clip));
    auto loaded = loadWav(dir / "hum.wav", "hum", "sound/hum.wav");
    auto read = readWav(encodeWav16(*clip), "hum", "sound/hum.wav");
    ASSERT_TRUE(loaded.ok()) << describe(loaded.errors());
    ASSERT_TRUE(read.ok());
    const auto a = (*loaded)->pcm16Samples();
    const auto b = (*read)->pcm16Samples();
    // The four-iterator form compares lengths as well, so a short read from disk fails too.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));

    // Opening and closing the stream leaves a file of zero bytes. It exists, unlike missing.wav
    // below, so the two loads fail for different reasons.
    std::ofstream(dir / "empty.wav").close();
    auto empty = loadWav(dir / "empty.wav", "empty", "sound/empty.wav");
    ASSERT_FALSE(empty.ok());
    // The error carries the display name passed as the last argument, not the temporary path the
    // file was read from.
    EXPECT_EQ(empty.errors().front().file, "sound/empty.wav");
    EXPECT_FALSE(loadWav(dir / "missing.wav", "missing", "sound/missing.wav").ok());
    fs::remove_all(dir);
}

} // namespace
} // namespace df
