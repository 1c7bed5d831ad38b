// Animation components' schemas and the checks of animation assets.
#include "platform/anim/anim_types.h"

#include "platform/anim/anim_library.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/engine/json_reader.h"
#include "platform/engine/schema.h"

namespace df {

// Declares what content can set and call on the two animation components, and checks the animation
// files on disk. registerAnimTypes ties both together: it registers the asset kinds that the
// asset() fields name, installs a checker for each of the three animation folders and then adds
// the components. The checkers run the same loaders as AnimLibrary but keep only the errors.
void Animator::describe(TypeBuilder<Animator>& type) {
    type.asset("controller", &Animator::m_controllerName, "anim")
        .field("speed", &Animator::m_speed, rules::number(0.0f, AnimatorState::kMaxSpeed))
        .field("useUnscaledTime", &Animator::m_useUnscaledTime)
        .field("keepStateOnDisable", &Animator::m_keepStateOnDisable)
        .op("setTrigger", &Animator::setTrigger)
        .op("resetTrigger", &Animator::resetTrigger)
        .op("setBoolTrue", &Animator::setBoolTrue)
        .op("setBoolFalse", &Animator::setBoolFalse)
        .op("play", &Animator::play);
}

void Animation::describe(TypeBuilder<Animation>& type) {
    // play is overloaded, so the cast picks the version that takes a clip name; a bare
    // &Animation::play would be ambiguous.
    type.asset("clips", &Animation::m_clipAssets, "animation")
        .field("clip", &Animation::m_defaultClip)
        .field("playAutomatically", &Animation::m_playAutomatically)
        .op("play", static_cast<bool (Animation::*)(std::string_view)>(&Animation::play))
        .op("stop", &Animation::stop);
}

namespace {

// Every file of a folder must be <name>.json and load without errors.
template <class Load>
AssetCatalog::FileChecker jsonAssets(const char* what, Load load) {
    // The checker outlives this call, so it captures by value. For what that copies only the
    // pointer, which is why callers pass string literals.
    return [what, load](AssetCheck& check, const std::filesystem::path& relative) {
        const std::string display = check.displayName(relative);
        if (relative.extension() != ".json") {
            check.add({display, "", std::string(what) + " file <name>.json", jsonQuote(relative.filename().string())});
            return;
        }
        // The stem is the asset's name: "anim/clips/walk.json" is loaded as "walk".
        check.add(load(check.assetDir(), relative, relative.stem().string(), display));
    };
}

template <class T>
std::vector<LoadError> errorsOf(const Result<T>& result) {
    return result.errors();
}

} // namespace

void registerAnimTypes(TypeRegistry& registry) {
    AssetCatalog& assets = registry.assets();
    // These kind names must equal the ones given to asset() in the describe() functions above.
    assets.addKind("anim", AssetCatalog::filesIn("anim", ".json"));
    assets.addKind("animation", AssetCatalog::filesIn("anim/animations", ".json"));

    assets.addFolder(
        "anim",
        jsonAssets("an animator controller", [](const std::filesystem::path& dir, const std::filesystem::path& relative,
                                                const std::string& name, const std::string& display) {
            // Clips are checked in their own folder; here only that they load.
            return errorsOf(loadAnimatorController(dir / relative, name, display, [&](const std::string& clip) {
                std::error_code ec;
                // Null tells the controller loader that the clip does not exist. The error_code
                // overload keeps a file system error from throwing, so that also counts as absent.
                if (!std::filesystem::is_regular_file(dir / animAssetPath("anim/clips", clip), ec))
                    return std::shared_ptr<const PoseClip>();
                auto loaded = loadPoseClip(dir / animAssetPath("anim/clips", clip), clip, display);
                // A clip that exists but does not load is replaced by an empty one, so the
                // controller is not blamed for it; the "anim/clips" checker reports the clip's own
                // errors.
                return loaded ? *loaded : std::make_shared<const PoseClip>();
            }));
        }));
    assets.addFolder("anim/clips", jsonAssets("a pose clip", [](const std::filesystem::path& dir,
                                                                const std::filesystem::path& relative,
                                                                const std::string& name, const std::string& display) {
                         return errorsOf(loadPoseClip(dir / relative, name, display));
                     }));
    assets.addFolder(
        "anim/animations",
        jsonAssets("an animation clip", [](const std::filesystem::path& dir, const std::filesystem::path& relative,
                                           const std::string& name, const std::string& display) {
            // Transform clips name no other asset files through a callback, so unlike controllers
            // they are checked on their own.
            return errorsOf(loadAnimationClip(dir / relative, name, display));
        }));

    registry.component<Animator>("Animator");
    registry.component<Animation>("Animation");
}

} // namespace df
