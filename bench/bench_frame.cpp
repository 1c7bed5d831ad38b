// Cost of the frame's per-frame step over N behaviours, against a plain loop of virtual calls over a
// contiguous array measured in the same run, and the cost of resuming N timed routines.
#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The work each behaviour does: one add, so the figure is the engine's overhead per behaviour.
struct Counter : df::Behaviour {
    std::uint64_t ticks = 0;
    void update() override { ++ticks; }
};

// The no-engine baseline: the same virtual call on objects laid out one after another.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct PlainCounter : PlainBase {
    std::uint64_t ticks = 0;
    void update() override { ++ticks; }
};

void perBehaviour(benchmark::State& state, std::size_t n) {
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The per-frame step alone: the world runs a whole frame, but with nothing else in it the frame is the
// update walk plus fixed bookkeeping (routines, starts, destruction) that does not grow with N.
void BM_FrameUpdateStep(benchmark::State& state) {
    df::log::setEcho(false);
    const auto n = static_cast<std::size_t>(state.range(0));
    df::World world;
    for (std::size_t i = 0; i < n; ++i) world.createObject("b").addComponent<Counter>();
    world.step(0.0f); // starts everything
    for (auto _ : state) world.step(0.0f); // no physics steps: a frame of zero time
    perBehaviour(state, n);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<PlainCounter> objects(n);
    std::vector<PlainBase*> pointers;
    for (auto& o : objects) pointers.push_back(&o);
    for (auto _ : state) {
        for (PlainBase* p : pointers) p->update();
        benchmark::ClobberMemory();
    }
    perBehaviour(state, n);
}

struct Sleeper : df::Behaviour {
    std::uint64_t resumes = 0;
    df::Routine loop() {
        for (;;) {
            co_await df::nextFrame();
            ++resumes;
        }
    }
};

void BM_ResumeRoutines(benchmark::State& state) {
    df::log::setEcho(false);
    const auto n = static_cast<std::size_t>(state.range(0));
    df::World world;
    for (std::size_t i = 0; i < n; ++i) {
        auto& s = world.createObject("r").addComponent<Sleeper>();
        s.startRoutine(s.loop());
    }
    for (auto _ : state) world.step(0.0f);
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_FrameUpdateStep)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainVirtualLoop)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ResumeRoutines)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
