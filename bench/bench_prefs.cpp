// Cost of reading a stored int from a store of 200 keys, and of the end-of-frame commit of a frame
// with five writes on a real file (median and 99th percentile over every commit, against the frame).
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 200;
constexpr double kFrameBudget60HzUs = 16'667.0;

// Key names shaped like the game's: "Weapons<slot>textureNo<k>".
std::vector<std::string> gameLikeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back("Weapons" + std::to_string(i / 10) + "textureNo" + std::to_string(i % 10));
    }
    return keys;
}

// Reads cycling over all 200 keys, so that neither the hash nor the bucket stays hot by accident.
void BM_PrefsReadIntOf200Keys(benchmark::State& state) {
    df::log::setEcho(false);
    auto store = df::PrefsStore::inMemory();
    const std::vector<std::string> keys = gameLikeKeys();
    for (int i = 0; i < kKeys; ++i) {
        store->setInt(keys[static_cast<std::size_t>(i)], i);
    }
    std::vector<std::string_view> order(keys.begin(), keys.end());
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getInt(order[next]));
        next = next + 1 == order.size() ? 0 : next + 1;
    }
    state.counters["ns_per_read"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrefsReadIntOf200Keys);

// The same key every time, as a per-frame read of the cash balance does.
void BM_PrefsReadIntSameKey(benchmark::State& state) {
    df::log::setEcho(false);
    auto store = df::PrefsStore::inMemory();
    for (const std::string& key : gameLikeKeys()) {
        store->setInt(key, 1);
    }
    store->setInt("cashEarned", 1250);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getInt("cashEarned"));
    }
}
BENCHMARK(BM_PrefsReadIntSameKey);

// endFrame() alone, for a frame that bought an item: five writes, committed in one transaction on a
// file store (WAL, synchronous=FULL) in the temp directory. Every commit is timed, so the reported
// median and 99th percentile are over single commits, not over averages.
void BM_PrefsEndFrameFiveWrites(benchmark::State& state) {
    df::log::setEcho(false);
    const fs::path dir = fs::temp_directory_path() / ("dropfront-bench-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<double> commitUs;
    {
        auto opened = df::PrefsStore::open(dir / "progress.db");
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        df::PrefsStore& store = *opened.store;
        for (const std::string& key : gameLikeKeys()) {
            store.setInt(key, 0);
        }
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            store.beginFrame();
            store.setInt("Weapons" + std::to_string(frame % 20), 1);
            store.setInt("cashEarned", 100'000 - frame);
            store.setInt("totalCoinsEarned", frame);
            store.setFloat("savedVolume", static_cast<float>(frame % 100) / 100.0f);
            store.setString("equippedWeapon", "Weapons" + std::to_string(frame % 7));
            const auto start = std::chrono::steady_clock::now();
            store.endFrame();
            const auto end = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(end - start).count();
            state.SetIterationTime(seconds);
            commitUs.push_back(seconds * 1e6);
        }
    }
    fs::remove_all(dir);
    if (commitUs.empty()) {
        return;
    }
    std::sort(commitUs.begin(), commitUs.end());
    const auto at = [&](double q) { return commitUs[static_cast<std::size_t>(q * static_cast<double>(commitUs.size() - 1))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = commitUs.back();
    state.counters["p99_of_60Hz_frame"] = at(0.99) / kFrameBudget60HzUs;
}
BENCHMARK(BM_PrefsEndFrameFiveWrites)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
