// seeds: assets/anim/*.json
// The bytes as an animator controller under anim/, loaded as an animator loads its "controller" (through the
// world's animation library, its pose clips the shipped ones) and, when it loads, played on a character with
// every bone: parameters of each type set, damped and triggered, states jumped to, the animator's speed
// changed and the animator switched off and on, between frames of play, its clip events calling the
// character's operations.
#include "fuzz_support.h"
#include "json_mutator.h"

#include "app/type_registration.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/avatar.h"
#include "platform/engine/random.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace df;

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr const char* kName = "FuzzController";
// Frames of play, and the frame times they are drawn from (the world caps a frame at a third of a second).
constexpr int kFrames = 24;
constexpr float kFrameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0f, 0.25f, 1.0f};
// Values the game's code sets parameters to, ordinary and extreme.
constexpr float kFloats[] = {0.0f, 0.5f, 1.0f, -1.0f, 0.1f, 2.0f, 100.0f, -1e6f, 3.4e38f};
constexpr int kInts[] = {0, 1, 2, -1, 3, 7, INT_MAX, INT_MIN};
constexpr float kSpeeds[] = {1.0f, 0.0f, 2.0f, 0.5f, 1000.0f};

// anim/ of the shipped assets in the scratch folder, the fuzzed controller beside the shipped ones.
const fs::path& assetDir() {
    static const fs::path dir = [] {
        const fs::path shipped = fs::path(DF_SOURCE_DIR) / "assets" / "anim";
        const fs::path made = fuzz::scratchDir() / "assets";
        fs::create_directories(made / "anim");
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
            fs::create_symlink(entry.path(), made / "anim" / entry.path().filename());
        return made;
    }();
    return dir;
}

std::uint64_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

template <class T, std::size_t N>
T pick(Random& random, const T (&values)[N]) {
    return values[static_cast<std::size_t>(random.range(0, static_cast<int>(N)))];
}

// One change of the kind game code makes between frames.
void poke(Animator& animator, const AnimatorController& controller, Random& random) {
    for (const AnimatorParameter& p : controller.parameters) {
        if (random.range(0, 3) != 0) continue;
        switch (p.type) {
        case ParameterType::Bool: animator.setBool(p.name, random.range(0, 2) == 1); break;
        case ParameterType::Float:
            if (random.range(0, 2) == 0)
                animator.setFloat(p.name, pick(random, kFloats));
            else
                animator.setFloat(p.name, random.range(-2.0f, 2.0f), random.range(0.0f, 0.5f), 1.0f / 60.0f);
            break;
        case ParameterType::Int: animator.setInteger(p.name, pick(random, kInts)); break;
        case ParameterType::Trigger:
            if (random.range(0, 4) == 0)
                animator.resetTrigger(p.name);
            else
                animator.setTrigger(p.name);
            break;
        }
    }
    switch (random.range(0, 12)) {
    case 0: {
        const int states = static_cast<int>(controller.states.size());
        if (states > 0) animator.play(controller.states[static_cast<std::size_t>(random.range(0, states))].name);
        break;
    }
    case 1: animator.setSpeed(pick(random, kSpeeds)); break;
    case 2:
        animator.setKeepStateOnDisable(random.range(0, 2) == 1);
        animator.setEnabled(false);
        animator.setEnabled(true);
        break;
    case 3: animator.setUseUnscaledTime(!animator.useUnscaledTime()); break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    app::registerAllTypes(TypeRegistry::global());
    assetDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    const fs::path file = assetDir() / "anim" / (std::string(kName) + ".json");
    fuzz::writeFile(file, data, size);
    {
        World world;
        AnimLibrary& library = world.addSystem<AnimLibrary>(assetDir());
        if (const auto controller = library.controller(kName)) {
            // A character with every bone, and a clip player beside the animator for events to reach.
            GameObject& character = world.createObject("Character");
            GameObject& hips = world.createObject(std::string(boneName(Bone::Hips)), &character);
            for (std::size_t b = 1; b < kBoneCount; ++b) world.createObject(std::string(boneName(Bone(b))), &hips);
            character.addComponent<Animation>();
            Animator& animator = character.addComponent<Animator>();
            animator.setControllerName(kName);
            DF_FUZZ_CHECK(animator.controller() == controller.get(), "the animator plays the controller it names");
            Random random(hashOf(data, size));
            for (int frame = 0; frame < kFrames; ++frame) {
                poke(animator, *controller, random);
                world.step(pick(random, kFrameTimes));
            }
        }
    }
    std::error_code ignored;
    fs::remove(file, ignored);
    fuzz::forgetLog();
    return 0;
}
