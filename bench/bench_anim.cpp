// Cost of animating characters: 200 primitive-built soldiers on the shipped controller, each frame
// setting their state flags the way the enemy AI does and posing all 17 bones, as a share of the frame
// budget.
#include "platform/anim/anim_library.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

using df::Bone;

df::GameObject& makeSoldier(df::World& world, int index) {
    df::GameObject& root = world.createObject("Soldier" + std::to_string(index));
    const auto bone = [&](Bone b, df::GameObject& under) -> df::GameObject& {
        df::GameObject& o = world.createObject(std::string(df::boneName(b)), &under);
        o.transform().setLocalPosition({0.0f, 0.2f, 0.0f});
        return o;
    };
    df::GameObject& hips = bone(Bone::Hips, root);
    df::GameObject& chest = bone(Bone::Chest, bone(Bone::Spine, hips));
    bone(Bone::Head, bone(Bone::Neck, chest));
    bone(Bone::LeftHand, bone(Bone::LeftLowerArm, bone(Bone::LeftUpperArm, chest)));
    bone(Bone::RightHand, bone(Bone::RightLowerArm, bone(Bone::RightUpperArm, chest)));
    bone(Bone::LeftFoot, bone(Bone::LeftLowerLeg, bone(Bone::LeftUpperLeg, hips)));
    bone(Bone::RightFoot, bone(Bone::RightLowerLeg, bone(Bone::RightUpperLeg, hips)));
    return root;
}

constexpr std::array<const char*, 6> kFlags = {"IsRun", "IsShooting", "IsHited", "IsIdel", "IsWalk", "IsGernade"};

// The enemy's SetAnimatorState: clear the six flags, set one.
void setState(df::Animator& a, const char* flag) {
    for (const char* f : kFlags) a.setBool(f, false);
    a.setBool(flag, true);
}

void BM_AnimatorsPerFrame(benchmark::State& state) {
    df::log::setEcho(false);
    const int n = static_cast<int>(state.range(0));
    const bool changing = state.range(1) != 0;
    df::World world;
    world.addSystem<df::AnimLibrary>(std::filesystem::path(DF_ASSET_DIR));
    std::vector<df::Animator*> animators;
    for (int i = 0; i < n; ++i) {
        df::Animator& a = makeSoldier(world, i).addComponent<df::Animator>();
        a.setControllerName("Soldier");
        animators.push_back(&a);
    }
    const std::array<const char*, 4> moves = {"IsWalk", "IsRun", "IsShooting", "IsIdel"};
    for (int i = 0; i < n; ++i) setState(*animators[i], moves[static_cast<std::size_t>(i) % moves.size()]);
    world.runFrames(30, 1.0f / 60.0f);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        if (changing) {
            // Every soldier changes state once a second, staggered: a few are blending in any frame.
            for (int i = 0; i < n; ++i) {
                const std::uint64_t phase = frame + static_cast<std::uint64_t>(i) * 7;
                setState(*animators[i], moves[(phase / 60) % moves.size()]);
            }
        }
        world.step(1.0f / 60.0f);
        ++frame;
    }
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_budget_share_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (1.0 / 60.0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// range(0): animators; range(1): 1 when game code sets the six state flags of every soldier each frame.
BENCHMARK(BM_AnimatorsPerFrame)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
