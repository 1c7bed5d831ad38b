// seeds: assets/sound/*.json
// Sound recipes as the game reads them: the bytes as sound/fuzz.json, loaded as the clip library loads a
// recipe, and a recipe that loads synthesised as the game does at start, when it is small enough to stay
// fast (above the cap it is tried again at the lowest rate a recipe may ask for, then left unsynthesised).
#include "fuzz_support.h"
#include "platform/audio/sound_recipe.h"
#include "platform/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Samples of the clip, and samples rendered over all notes and layers, beyond which an input is not
// synthesised: each input stays within a few milliseconds.
constexpr double kMaxFrames = 1 << 15;
constexpr double kMaxWork = 1 << 19;

// An upper bound on the samples synthesising `recipe` renders: every layer and every note the music can
// repeat over the clip's whole length.
double workOf(const df::SoundRecipe& recipe) {
    const double frames = std::max(1.0, static_cast<double>(recipe.duration()) * recipe.sampleRate);
    double sources = static_cast<double>(recipe.layers.size());
    const double beats = recipe.duration() * recipe.music.tempo / 60.0;
    for (const df::Track& t : recipe.music.tracks) {
        if (t.patternBeats <= 0.0f) continue;
        double perPattern = 0.0;
        for (const df::Note& n : t.notes)
            perPattern += static_cast<double>(std::max<std::size_t>(1, n.frequencies.size()));
        sources += std::ceil(beats / t.patternBeats) * perPattern;
    }
    return frames > kMaxFrames ? HUGE_VAL : frames * (1.0 + sources);
}

void checkClip(const df::SoundRecipe& recipe, const df::AudioClip& clip) {
    const double frames = std::max(1.0, std::round(static_cast<double>(recipe.duration()) * recipe.sampleRate));
    DF_FUZZ_CHECK(clip.sampleRate() == recipe.sampleRate && clip.channels() == 1, "a mono clip at the recipe's rate");
    DF_FUZZ_CHECK(std::abs(static_cast<double>(clip.frames()) - frames) <= 1.0,
                  std::to_string(clip.frames()) + " frames for " + std::to_string(recipe.duration()) + " s");
    float loudest = 0.0f;
    for (float s : clip.floatSamples()) {
        DF_FUZZ_CHECK(std::isfinite(s), "every sample is a finite number");
        loudest = std::max(loudest, std::fabs(s));
    }
    // Normalised: the loudest sample is the recipe's peak (or the clip is silent).
    DF_FUZZ_CHECK(loudest == 0.0f || std::fabs(loudest - recipe.peak) <= 1e-4f * recipe.peak,
                  "the loudest sample " + std::to_string(loudest) + " is the peak " + std::to_string(recipe.peak));
}

void synthesiseChecked(const df::SoundRecipe& recipe) {
    const auto clip = df::synthesize(recipe);
    DF_FUZZ_CHECK(clip != nullptr, "synthesis gives a clip");
    checkClip(recipe, *clip);
    // The same recipe always gives the same samples.
    const auto again = df::synthesize(recipe);
    DF_FUZZ_CHECK(std::equal(clip->floatSamples().begin(), clip->floatSamples().end(), again->floatSamples().begin(),
                             again->floatSamples().end()),
                  "synthesis is deterministic");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    df::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = df::fuzz::scratchDir() / "fuzz.json";
    df::fuzz::writeFile(file, data, size);
    auto recipe = df::loadSoundRecipe(file, "fuzz", "sound/fuzz.json");
    if (!recipe) {
        DF_FUZZ_CHECK(!recipe.errors().empty(), "a refused recipe says why");
        df::fuzz::forgetLog();
        return 0;
    }
    DF_FUZZ_CHECK(recipe->duration() > 0.0f, "a recipe that loads lasts some time");
    if (workOf(*recipe) <= kMaxWork) {
        synthesiseChecked(*recipe);
    } else {
        df::SoundRecipe slow = *recipe;
        slow.sampleRate = 8000;
        if (workOf(slow) <= kMaxWork) synthesiseChecked(slow);
    }
    df::fuzz::forgetLog();
    return 0;
}
