// The world's animation assets: controllers (anim/<name>.json), pose clips (anim/clips/<name>.json) and
// transform clips (anim/animations/<name>.json) under an asset folder, loaded on first use and kept.
#pragma once

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/pose_clip.h"
#include "platform/engine/world.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace df {

// Added to a world (world.addSystem<AnimLibrary>(assetDir)) so that animators and animation players
// find the assets their fields name. A file that fails to load is reported once, with every error, and
// reads as missing from then on.
class AnimLibrary : public WorldSystem {
public:
    explicit AnimLibrary(std::filesystem::path assetDir) : m_assetDir(std::move(assetDir)) {}

    const std::filesystem::path& assetDir() const { return m_assetDir; }

    // Null (after logging why) when missing or broken.
    std::shared_ptr<const AnimatorController> controller(std::string_view name);
    std::shared_ptr<const PoseClip> poseClip(std::string_view name);
    std::shared_ptr<const AnimationClip> animationClip(std::string_view name);

    // Lets go of every loaded asset that nothing but the library holds any more (the next request loads it
    // again); a name that failed to load stays known as missing, so it is not reported twice. How many went.
    std::size_t releaseUnused();

private:
    template <class T, class Load>
    std::shared_ptr<const T> get(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache,
                                 std::string_view name, const char* folder, const char* what, Load&& load);

    std::filesystem::path m_assetDir;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m_controllers;
    std::map<std::string, std::shared_ptr<const PoseClip>, std::less<>> m_poseClips;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_animationClips;
};

// The file of an animation asset under the asset folder ("anim/clips/walk.json"), and how errors name it.
std::filesystem::path animAssetPath(std::string_view folder, std::string_view name);
std::string animDisplayName(const std::filesystem::path& assetDir, const std::filesystem::path& relative);

} // namespace df
