// Bone names and avatar binding.
#include "platform/anim/avatar.h"

#include "platform/engine/transform.h"

namespace df {

namespace {

// Maps Bone values to names and ties a model's transforms to them. The table is indexed by a
// bone's numeric value, so its order must match the enum. Building walks the hierarchy from the
// root, looks up each object's name and stores a handle with the current local pose as rest. Later
// lookups go through that handle, so they give null once the object is gone.
constexpr std::array<std::string_view, kBoneCount> kBoneNames = {
    "Hips",         "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot",
};

void bindByName(Avatar& avatar, Transform& at) {
    if (auto bone = boneFromName(at.gameObject().name())) {
        // The first match depth-first wins, so a prop named like a bone deeper down does not steal it.
        if (!avatar.binding(*bone).object) avatar.setBone(*bone, at.gameObject());
    }
    for (Transform* child : at.children()) bindByName(avatar, *child);
}

} // namespace

std::string_view boneName(Bone bone) { return kBoneNames[static_cast<std::size_t>(bone)]; }

// Exact, case-sensitive match: "Head" gives bone 4, "head" gives nullopt.
std::optional<Bone> boneFromName(std::string_view name) {
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        if (kBoneNames[i] == name) return static_cast<Bone>(i);
    }
    return std::nullopt;
}

Avatar Avatar::build(Transform& root) {
    Avatar avatar;
    bindByName(avatar, root);
    return avatar;
}

void Avatar::setBone(Bone bone, GameObject& object) {
    // Binding again overwrites both object and rest pose, so call this while the model stands in
    // its rest pose.
    Binding& b = m_bones[static_cast<std::size_t>(bone)];
    b.object = object;
    b.restPosition = object.transform().localPosition();
    b.restRotation = object.transform().localRotation();
}

Transform* Avatar::boneTransform(Bone bone) const {
    GameObject* object = m_bones[static_cast<std::size_t>(bone)].object.get();
    return object ? &object->transform() : nullptr;
}

std::size_t Avatar::boundCount() const {
    std::size_t n = 0;
    for (const Binding& b : m_bones) n += b.object ? 1 : 0;
    return n;
}

} // namespace df
