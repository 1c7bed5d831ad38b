// Pose clip sampling and reading.
#include "platform/anim/pose_clip.h"

#include "platform/engine/json_reader.h"
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace df {

using nlohmann::json;

namespace {

// Turns keyframe tracks into poses and builds those tracks from JSON. Sampling finds, for each
// track, the two keys around the time, turns the position between them into a weight, eased or
// straight, and writes the blended turn and offset into the caller's Pose, marking the bone in its
// mask. Reading gathers errors as it goes and hands out a clip only when there are none. Sampling
// relies on what reading enforces: at least one key per track, with strictly rising times from 0
// to 1.
float ease(float u, bool smooth) { return smooth ? u * u * (3.0f - 2.0f * u) : u; }

} // namespace

void Pose::blendTowards(const Pose& other, float weight) {
    // The union of both masks is blended. A bone missing from one pose still holds the identity
    // turn and zero offset set by Pose's constructor, provided nothing wrote to it, so it blends
    // against rest.
    const std::uint32_t both = mask | other.mask;
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        if (!(both & (1u << i))) continue;
        // Cheaper than slerp and as good for the small turns between neighbouring keys.
        rotation[i] = nlerp(rotation[i], other.rotation[i], weight);
        offset[i] = offset[i] + (other.offset[i] - offset[i]) * weight;
    }
    mask = both;
}

void PoseClip::sample(float t, Pose& out) const {
    if (loop) {
        // Keeps the fraction: 2.25 becomes 0.25 and -0.25 becomes 0.75. Exactly 1 becomes 0, so a
        // looping clip shows its start there, while a held clip shows its end.
        t -= std::floor(t);
    } else {
        t = std::clamp(t, 0.0f, 1.0f);
    }
    for (const Track& track : tracks) {
        const auto bone = static_cast<std::size_t>(track.bone);
        const std::vector<Key>& keys = track.keys;
        // Bits are only added and the pose is not reset, so bones without a track keep whatever
        // the caller's pose already held. Pass a fresh Pose to get this clip alone.
        out.mask |= 1u << bone;
        if (keys.size() == 1) {
            out.rotation[bone] = keys[0].rotation;
            out.offset[bone] = keys[0].offset;
            continue;
        }
        // The first key at or after t.
        std::size_t next = 0;
        while (next < keys.size() && keys[next].time < t) ++next;
        const Key* a;
        const Key* b;
        float span;
        float into;
        // Here t lies outside the keys: at or before the first, or after the last.
        if (next == 0 || next == keys.size()) {
            if (!loop) {
                const Key& end = next == 0 ? keys.front() : keys.back();
                out.rotation[bone] = end.rotation;
                out.offset[bone] = end.offset;
                continue;
            }
            // Between the last key and the first one of the next pass.
            a = &keys.back();
            b = &keys.front();
            // The gap runs over the end of the pass. With keys at 0.2 and 0.8 the span is 0.4; t =
            // 0.9 is 0.1 into it (a quarter), and t = 0.1 is 0.3 into it (three quarters).
            span = 1.0f - a->time + b->time;
            into = t >= a->time ? t - a->time : t + 1.0f - a->time;
        } else {
            a = &keys[next - 1];
            b = &keys[next];
            span = b->time - a->time;
            into = t - a->time;
        }
        // The span is zero when a looping track has keys at both 0 and 1. Weight 1 then takes the
        // first key and avoids dividing by zero.
        const float w = span > 0.0f ? ease(std::clamp(into / span, 0.0f, 1.0f), smooth) : 1.0f;
        out.rotation[bone] = nlerp(a->rotation, b->rotation, w);
        out.offset[bone] = a->offset + (b->offset - a->offset) * w;
    }
}

Result<std::shared_ptr<const PoseClip>> readPoseClip(const json& document, const std::string& name,
                                                     const std::string& file) {
    std::vector<LoadError> errors;
    JsonReader r(file, errors);
    auto clip = std::make_shared<PoseClip>();
    clip->name = name;
    if (!r.expectObject(document, "an object with length, loop, interpolation and bones")) return errors;
    r.onlyKeys(document, {"length", "loop", "interpolation", "bones"}, "a pose clip key");
    if (document.contains("length")) {
        auto step = r.at("length");
        if (auto f = r.checked(r.readFloat(document["length"]),
                               rules::number(PoseClip::kMinLength, kMaxSeconds, "seconds"), document["length"]))
            clip->length = *f;
    }
    if (document.contains("loop")) {
        auto step = r.at("loop");
        if (auto b = r.readBool(document["loop"])) clip->loop = *b;
    }
    if (document.contains("interpolation")) {
        auto step = r.at("interpolation");
        const json& v = document["interpolation"];
        if (v == "smooth")
            clip->smooth = true;
        else if (v == "linear")
            clip->smooth = false;
        else
            r.fail("\"smooth\" or \"linear\"", v);
    }
    auto bonesStep = r.at("bones");
    // A missing "bones" becomes a null value, so the object check below reports it like any wrong
    // type.
    const json& bones = document.contains("bones") ? document["bones"] : json();
    if (!r.expectObject(bones, "an object of keyframe lists by bone name")) return errors;
    for (const auto& [boneKey, keys] : bones.items()) {
        auto boneStep = r.at(boneKey);
        const auto bone = boneFromName(boneKey);
        if (!bone) {
            r.fail("a bone name (Hips, Spine, Chest, Neck, Head, LeftUpperArm, LeftLowerArm, LeftHand, "
                   "RightUpperArm, RightLowerArm, RightHand, LeftUpperLeg, LeftLowerLeg, LeftFoot, RightUpperLeg, "
                   "RightLowerLeg, RightFoot)",
                   "\"" + boneKey + "\"");
            continue;
        }
        if (!r.expectArray(keys, "a list of keyframes")) continue;
        if (keys.empty()) {
            r.fail("at least one keyframe", keys);
            continue;
        }
        PoseClip::Track track;
        track.bone = *bone;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto keyStep = r.at(i);
            const json& k = keys[i];
            if (!r.expectObject(k, "a keyframe {\"time\", \"rotation\", \"position\"}")) continue;
            r.onlyKeys(k, {"time", "rotation", "position"}, "a keyframe key");
            PoseClip::Key key;
            {
                auto step = r.at("time");
                const json& v = k.contains("time") ? k["time"] : json();
                if (auto f = r.readFloat(v)) {
                    if (*f < 0.0f || *f > 1.0f)
                        r.fail("a normalised time from 0 to 1", v);
                    else if (!track.keys.empty() && *f <= track.keys.back().time)
                        r.fail("a time after the previous keyframe's", v);
                    key.time = *f;
                }
            }
            if (k.contains("rotation")) {
                auto step = r.at("rotation");
                if (auto e = r.readVec3(k["rotation"])) key.rotation = fromEuler(*e);
            }
            if (k.contains("position")) {
                auto step = r.at("position");
                if (auto p = r.checked(r.readVec3(k["position"]), rules::position(), k["position"])) key.offset = *p;
            }
            // A key with a bad field is still added so that checking can go on; the error check at
            // the end discards the whole clip.
            track.keys.push_back(key);
        }
        clip->tracks.push_back(std::move(track));
    }
    if (!errors.empty()) return errors;
    return std::shared_ptr<const PoseClip>(std::move(clip));
}

Result<std::shared_ptr<const PoseClip>> loadPoseClip(const std::filesystem::path& path, const std::string& name,
                                                     const std::string& file) {
    auto document = readJsonFile(path, file);
    if (!document) return document.errors();
    return readPoseClip(*document, name, file);
}

} // namespace df
