// Cost of sound at start and per frame: synthesising every shipped recipe (the start-up budget is
// 300 ms in all), and the audio system's frame with many sources playing on the null backend.
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_SynthesiseAllRecipes(benchmark::State& state) {
    df::log::setEcho(false);
    std::size_t clips = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        // Built anew in each pass and destroyed at its end, so construction and teardown are timed
        // along with the synthesis.
        df::AudioClipLibrary library{std::filesystem::path(DF_ASSET_DIR)};
        clips = library.loadAll();
        // Reset each pass, so the counter reports one pass's total rather than the sum of all
        // five.
        seconds = 0.0;
        for (const std::string& name : library.names()) seconds += library.clip(name)->length();
        benchmark::DoNotOptimize(clips);
    }
    state.counters["clips"] = static_cast<double>(clips);
    state.counters["seconds_of_sound"] = seconds;
    // Rate plus invert gives elapsed time over iterations * 0.3: five passes in 0.75 s give 0.75 /
    // 1.5 = 0.5, half the budget.
    state.counters["share_of_300ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.3,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SynthesiseAllRecipes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AudioFrame(benchmark::State& state) {
    df::log::setEcho(false);
    const int n = static_cast<int>(state.range(0));
    df::World world;
    df::AudioSystem& audio = world.addSystem<df::AudioSystem>(world, df::AudioOptions{.assetDir = DF_ASSET_DIR});
    // Fetched once; every source below is given this same clip.
    const auto clip = audio.clips().clip("helicopter_engine");
    for (int i = 0; i < n; ++i) {
        df::AudioSource& s = world.createObject("speaker").addComponent<df::AudioSource>();
        s.setClip(clip);
        // Looping keeps the sources from running out, so late iterations carry the same load as
        // early ones.
        s.setLoop(true);
        s.setSpatialBlend(1.0f);
        s.play();
    }
    // One untimed frame first, keeping the new objects' first-frame work out of the figure.
    world.step(1.0f / 60.0f);
    for (auto _ : state) world.step(1.0f / 60.0f);
    // Inverted rate again: 1000 frames in 0.05 s give 0.05 / 0.001 = 50 microseconds each.
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioFrame)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
