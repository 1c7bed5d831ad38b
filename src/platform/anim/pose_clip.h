// Pose clips: keyframed bone rotations (and hip-style position offsets) over normalised time, the clips
// the animator plays on primitive-built characters; and the pose they produce.
#pragma once

#include "platform/anim/avatar.h"
#include "platform/engine/load_error.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace df {

// Each bone's turn and offset relative to its rest pose; bones outside `mask` stay at rest.
struct Pose {
    std::array<glm::quat, kBoneCount> rotation;
    std::array<glm::vec3, kBoneCount> offset; // metres, in the parent's space
    std::uint32_t mask = 0;                   // bit i: bone i is posed

    Pose() {
        rotation.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        offset.fill(glm::vec3(0.0f));
    }
    // Blends towards `other` by weight (0: this pose, 1: the other); a bone posed in only one of them
    // blends against rest.
    void blendTowards(const Pose& other, float weight);
};

class PoseClip {
public:
    struct Key {
        float time = 0.0f; // normalised, 0..1
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 offset{0.0f}; // metres
    };
    struct Track {
        Bone bone = Bone::Hips;
        std::vector<Key> keys; // by time
    };

    // The shortest pass a file may give: an animator steps a clip by the frame's time over its length.
    static constexpr float kMinLength = 0.001f;

    std::string name;
    float length = 1.0f; // seconds per pass at speed 1; from kMinLength to kMaxSeconds in files
    bool loop = true;    // the default for states that do not say
    bool smooth = true;  // eased (smoothstep) between keys rather than straight
    std::vector<Track> tracks;

    // The pose at normalised time t: wrapped into one pass when looping, held at the ends otherwise.
    void sample(float t, Pose& out) const;
};

// Reads a clip from its JSON: {"length", "loop", "interpolation": "smooth"|"linear",
// "bones": {"<Bone>": [{"time", "rotation": [x, y, z] degrees, "position": [x, y, z] metres}, ...]}}.
Result<std::shared_ptr<const PoseClip>> readPoseClip(const nlohmann::json& document, const std::string& name,
                                                     const std::string& file);
Result<std::shared_ptr<const PoseClip>> loadPoseClip(const std::filesystem::path& path, const std::string& name,
                                                     const std::string& file);

} // namespace df
