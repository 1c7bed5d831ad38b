// Transform clips for the clip animation player: keyframed local position, rotation and scale of the
// player's object and its children, found by path, over time in seconds.
#pragma once

#include "platform/engine/load_error.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace df {

// What a clip does at its end: stop playing (its last pose stays), start over, or keep playing its last
// pose until stopped.
enum class WrapMode : std::uint8_t { Once, Loop, Clamp };

struct AnimationClip {
    struct Key {
        float time = 0.0f; // seconds
        glm::vec3 value{0.0f};
    };
    // Straight interpolation between keys, held before the first and after the last.
    static glm::vec3 sample(const std::vector<Key>& keys, float time);

    struct Curve {
        std::string path;          // below the player's object, "a/b"; empty for the object itself
        std::vector<Key> position; // local, metres
        std::vector<Key> rotation; // local Euler angles, degrees: they interpolate as numbers, so 0 to 360 spins
        std::vector<Key> scale;    // local
    };

    std::string name;    // the name play() takes
    float length = 0.0f; // seconds; the last key's time when a file does not say
    WrapMode wrap = WrapMode::Once;
    std::vector<Curve> curves;
};

// Reads a clip: {"name", "length", "wrap": "once"|"loop"|"clamp", "curves": [{"path", "position": [{"time",
// "value": [x, y, z]}], "rotation": [...], "scale": [...]}]}. `name` is used when the file gives none.
Result<std::shared_ptr<const AnimationClip>> readAnimationClip(const nlohmann::json& document, const std::string& name,
                                                               const std::string& file);
Result<std::shared_ptr<const AnimationClip>> loadAnimationClip(const std::filesystem::path& path,
                                                               const std::string& name, const std::string& file);

} // namespace df
