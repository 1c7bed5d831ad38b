// Loading and caching animation assets by name.
#include "platform/anim/anim_library.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/log.h"

namespace df {

// Finds animation assets by name, loads them on first request and shares them afterwards. The
// three public lookups differ only in cache, folder and loader and all go through get, which also
// remembers failures as null entries. Controllers fetch their pose clips through the same library,
// and releaseUnused relies on the reference counts this sharing produces.
std::filesystem::path animAssetPath(std::string_view folder, std::string_view name) {
    return std::filesystem::path(folder) / (std::string(name) + ".json");
}

std::string animDisplayName(const std::filesystem::path& assetDir, const std::filesystem::path& relative) {
    return assetDisplayName(assetDir, relative);
}

template <class T, class Load>
std::shared_ptr<const T> AnimLibrary::get(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache,
                                          std::string_view name, const char* folder, const char* what, Load&& load) {
    // A null entry is a hit too: a name that failed before returns null here without touching the
    // disk or logging again.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<const T> found;
    const std::filesystem::path relative = animAssetPath(folder, name);
    const std::string display = animDisplayName(m_assetDir, relative);
    // The name is checked before the path built from it is used on the disk.
    if (!isAssetName(name)) {
        log::error(std::string(what) + " \"" + std::string(name) + "\": not a usable asset name");
    } else if (std::error_code ec; !std::filesystem::is_regular_file(m_assetDir / relative, ec)) {
        log::error(std::string(what) + " \"" + std::string(name) + "\" not found: no " + display);
    } else {
        auto loaded = load(m_assetDir / relative, std::string(name), display);
        if (loaded) {
            found = *loaded;
        } else {
            for (const LoadError& e : loaded.errors()) log::error(e.message());
        }
    }
    // Stored even when null, which is what limits a failure to one report.
    cache.emplace(std::string(name), found);
    return found;
}

std::shared_ptr<const PoseClip> AnimLibrary::poseClip(std::string_view name) {
    return get(m_poseClips, name, "anim/clips", "pose clip", loadPoseClip);
}

std::shared_ptr<const AnimationClip> AnimLibrary::animationClip(std::string_view name) {
    return get(m_animationClips, name, "anim/animations", "animation clip", loadAnimationClip);
}

std::shared_ptr<const AnimatorController> AnimLibrary::controller(std::string_view name) {
    return get(m_controllers, name, "anim", "animator controller",
               [this](const std::filesystem::path& path, const std::string& n, const std::string& display) {
                   // Clips come from the pose clip cache, so controllers naming the same clip
                   // share one object.
                   return loadAnimatorController(path, n, display,
                                                 [this](const std::string& clip) { return poseClip(clip); });
               });
}

namespace {

template <class T>
std::size_t releaseUnusedIn(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache) {
    // A count of 1 means the map holds the only reference. Null entries fail the first test and
    // stay.
    return std::erase_if(cache, [](const auto& entry) { return entry.second && entry.second.use_count() == 1; });
}

} // namespace

std::size_t AnimLibrary::releaseUnused() {
    // Controllers first: each holds its pose clips, which are unused only once it has gone.
    std::size_t released = releaseUnusedIn(m_controllers);
    released += releaseUnusedIn(m_poseClips);
    released += releaseUnusedIn(m_animationClips);
    // An unused controller that alone held two pose clips counts as 3: itself first, then both
    // clips.
    return released;
}

} // namespace df
