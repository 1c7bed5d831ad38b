// seeds: assets/anim/clips/*.json assets/anim/animations/*.json
// The bytes as a pose clip (anim/clips/) and as a transform clip (anim/animations/), each loaded through the
// world's animation library as the animator and the clip player load theirs. A pose clip that loads is
// sampled at times inside, at the ends of and outside its pass, blended, and played by an animator state on a
// character with every bone; a transform clip that loads is sampled the same way and played, then cross-faded
// against itself under a second name, by a clip player over objects at the paths its curves name.
#include "fuzz_support.h"
#include "json_mutator.h"

#include "app/type_registration.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/avatar.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace df;

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr const char* kName = "FuzzClip";
// Normalised times for pose clips, seconds for transform clips: before, at and after the ends as well.
constexpr float kTimes[] = {0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 1.5f, -0.5f, 7.3f, 1e6f, -1e30f};
constexpr int kFrames = 12;
constexpr float kFrameTime = 1.0f / 30.0f;
// Objects made for a transform clip's paths: enough for every shipped clip, few enough to stay quick.
constexpr std::size_t kMaxCurves = 64;
constexpr std::size_t kMaxDepth = 8;

const fs::path& assetDir() {
    static const fs::path dir = [] {
        const fs::path shipped = fs::path(DF_SOURCE_DIR) / "assets" / "anim";
        const fs::path made = fuzz::scratchDir() / "assets";
        for (const char* folder : {"clips", "animations"}) {
            fs::create_directories(made / "anim" / folder);
            for (const fs::directory_entry& entry : fs::directory_iterator(shipped / folder))
                fs::create_symlink(entry.path(), made / "anim" / folder / entry.path().filename());
        }
        return made;
    }();
    return dir;
}

// The input under the folder for as long as the guard lives.
struct InputFile {
    fs::path path;
    InputFile(const char* folder, const std::uint8_t* data, std::size_t size)
        : path(assetDir() / "anim" / folder / (std::string(kName) + ".json")) {
        fuzz::writeFile(path, data, size);
    }
    ~InputFile() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
};

void playPoseClip(const std::uint8_t* data, std::size_t size) {
    InputFile file("clips", data, size);
    World world;
    AnimLibrary& library = world.addSystem<AnimLibrary>(assetDir());
    const std::shared_ptr<const PoseClip> clip = library.poseClip(kName);
    if (!clip) return;
    DF_FUZZ_CHECK(clip->length > 0.0f, "a pose clip lasts some time");
    for (float t : kTimes) {
        Pose pose;
        clip->sample(t, pose);
        Pose other;
        clip->sample(t + 0.3f, other);
        pose.blendTowards(other, 0.4f);
    }
    // A one-state controller playing the clip, as a controller file's state names it.
    auto controller = std::make_shared<AnimatorController>();
    controller->name = kName;
    AnimatorState state;
    state.name = "Play";
    state.clips.push_back({clip, 0.0f});
    state.loop = clip->loop;
    controller->states.push_back(std::move(state));
    GameObject& character = world.createObject("Character");
    GameObject& hips = world.createObject(std::string(boneName(Bone::Hips)), &character);
    for (std::size_t b = 1; b < kBoneCount; ++b) world.createObject(std::string(boneName(Bone(b))), &hips);
    Animator& animator = character.addComponent<Animator>();
    animator.setController(controller);
    for (int frame = 0; frame < kFrames; ++frame) world.step(kFrameTime);
}

// The object at `path` below `root`, made (with the objects on the way) when missing.
void makePath(World& world, GameObject& root, std::string_view path) {
    GameObject* at = &root;
    for (std::size_t depth = 0; depth < kMaxDepth && !path.empty(); ++depth) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) return; // no object has an empty name: the clip player finds nothing there
        Transform* child = at->transform().find(name);
        at = child ? &child->gameObject() : &world.createObject(std::string(name), at);
    }
}

void playAnimationClip(const std::uint8_t* data, std::size_t size) {
    InputFile file("animations", data, size);
    World world;
    AnimLibrary& library = world.addSystem<AnimLibrary>(assetDir());
    const std::shared_ptr<const AnimationClip> clip = library.animationClip(kName);
    if (!clip) return;
    DF_FUZZ_CHECK(clip->length > 0.0f, "a transform clip lasts some time");
    for (const AnimationClip::Curve& curve : clip->curves) {
        for (float t : kTimes) {
            AnimationClip::sample(curve.position, t * clip->length);
            AnimationClip::sample(curve.rotation, t * clip->length);
            AnimationClip::sample(curve.scale, t * clip->length);
        }
    }
    GameObject& root = world.createObject("Animated");
    for (std::size_t i = 0; i < std::min(clip->curves.size(), kMaxCurves); ++i)
        makePath(world, root, clip->curves[i].path);
    Animation& player = root.addComponent<Animation>();
    player.addClip(clip);
    player.addClip(clip, "Again");
    DF_FUZZ_CHECK(player.play(clip->name), "a clip added under its own name plays");
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame == kFrames / 2) player.crossFade("Again", 0.1f);
        world.step(kFrameTime);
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
    playPoseClip(data, size);
    fuzz::forgetLog();
    playAnimationClip(data, size);
    fuzz::forgetLog();
    return 0;
}
