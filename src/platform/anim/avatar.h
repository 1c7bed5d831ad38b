// Body bones of a humanoid figure and the avatar: which transform under a model is which bone, with the
// pose the model was built in, so that clips turn bones relative to how the model was made.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace df {

enum class Bone : std::uint8_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};
inline constexpr std::size_t kBoneCount = 17;

// The name a model's transform carries to be found as this bone ("LeftUpperArm"), and back.
std::string_view boneName(Bone bone);
std::optional<Bone> boneFromName(std::string_view name);

class Avatar {
public:
    struct Binding {
        Handle<GameObject> object;
        glm::vec3 restPosition{0.0f};                   // local position when bound
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f}; // local rotation when bound
    };

    // Finds every bone by its name under `root` (root included, depth-first, inactive objects too) and
    // records the pose the model is in now as its rest pose.
    static Avatar build(Transform& root);

    // Binds one bone explicitly, its current local pose as the rest pose.
    void setBone(Bone bone, GameObject& object);
    void clearBone(Bone bone) { m_bones[static_cast<std::size_t>(bone)] = {}; }

    // Null when the bone is not bound or its object is gone.
    Transform* boneTransform(Bone bone) const;
    const Binding& binding(Bone bone) const { return m_bones[static_cast<std::size_t>(bone)]; }
    // Bones bound to live objects.
    std::size_t boundCount() const;
    bool empty() const { return boundCount() == 0; }

private:
    std::array<Binding, kBoneCount> m_bones{};
};

} // namespace df
