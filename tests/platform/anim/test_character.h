// A primitive-built character for animation tests: a root with the standard bone hierarchy under it
// (Hips > Spine > Chest > Neck > Head, arms under Chest, legs under Hips).
#pragma once

#include "platform/anim/avatar.h"
#include "platform/engine/world.h"

namespace df::test {

// Creates one object for each bone and returns the root, which is not a bone itself. Objects are
// named by boneName(), so paths such as "Hips/Spine/Chest/LeftUpperArm" resolve from the root.
// Offsets are relative to the parent: the head is at 1.0 + 0.15 + 0.2 + 0.2 + 0.1 = 1.65 above the
// root.
inline GameObject& makeCharacter(World& world, const std::string& name, GameObject* parent = nullptr) {
    GameObject& root = world.createObject(name, parent);
    const auto bone = [&](Bone b, GameObject& under, glm::vec3 offset) -> GameObject& {
        GameObject& o = world.createObject(std::string(boneName(b)), &under);
        o.transform().setLocalPosition(offset);
        return o;
    };
    GameObject& hips = bone(Bone::Hips, root, {0.0f, 1.0f, 0.0f});
    GameObject& spine = bone(Bone::Spine, hips, {0.0f, 0.15f, 0.0f});
    GameObject& chest = bone(Bone::Chest, spine, {0.0f, 0.2f, 0.0f});
    GameObject& neck = bone(Bone::Neck, chest, {0.0f, 0.2f, 0.0f});
    bone(Bone::Head, neck, {0.0f, 0.1f, 0.0f});
    // Row 0 is the left side and each row runs outwards from the body; the loop below relies on
    // both.
    const Bone arms[2][3] = {{Bone::LeftUpperArm, Bone::LeftLowerArm, Bone::LeftHand},
                             {Bone::RightUpperArm, Bone::RightLowerArm, Bone::RightHand}};
    const Bone legs[2][3] = {{Bone::LeftUpperLeg, Bone::LeftLowerLeg, Bone::LeftFoot},
                             {Bone::RightUpperLeg, Bone::RightLowerLeg, Bone::RightFoot}};
    for (int side = 0; side < 2; ++side) {
        // Left is -X. The limbs hang straight down, which puts the feet 0.05 above the root and
        // the hands at 0.95.
        const float x = side == 0 ? -1.0f : 1.0f;
        GameObject& upperArm = bone(arms[side][0], chest, {0.2f * x, 0.15f, 0.0f});
        GameObject& lowerArm = bone(arms[side][1], upperArm, {0.0f, -0.3f, 0.0f});
        bone(arms[side][2], lowerArm, {0.0f, -0.25f, 0.0f});
        GameObject& upperLeg = bone(legs[side][0], hips, {0.1f * x, -0.05f, 0.0f});
        GameObject& lowerLeg = bone(legs[side][1], upperLeg, {0.0f, -0.45f, 0.0f});
        bone(legs[side][2], lowerLeg, {0.0f, -0.45f, 0.0f});
    }
    return root;
}

} // namespace df::test
