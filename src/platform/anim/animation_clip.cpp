// Transform clip sampling and reading.
#include "platform/anim/animation_clip.h"

#include "platform/engine/json_reader.h"

#include <algorithm>

namespace df {

using nlohmann::json;

// Reads transform clips from JSON and samples their key lists at a given time. loadAnimationClip
// parses the file and hands the document to readAnimationClip, which reads each curve's keys
// through readKeys while gathering errors in one list; a clip comes back only if that list stays
// empty. Reading insists on strictly increasing key times and a positive length, which the search
// in sample and the player's looping rely on.
glm::vec3 AnimationClip::sample(const std::vector<Key>& keys, float time) {
    if (keys.empty()) return glm::vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two checks above leave the time strictly inside the range, so the search stops at the
    // last key at the latest.
    std::size_t hi = 1;
    while (keys[hi].time < time) ++hi;
    const Key& a = keys[hi - 1];
    const Key& b = keys[hi];
    const float span = b.time - a.time;
    // Keys at 1 s and 3 s sampled at 1.5 s give w = 0.5 / 2 = 0.25.
    const float w = span > 0.0f ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * w;
}

namespace {

// `rule`, when given, is what each key's value must keep: positions and scales have one, Euler angles none.
void readKeys(JsonReader& r, const json& list, std::vector<AnimationClip::Key>& out, float& lastTime,
              const FieldRule<glm::vec3>* rule) {
    if (!r.expectArray(list, "a list of keys {\"time\", \"value\": [x, y, z]}")) return;
    if (list.empty()) r.fail("at least one key", list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto step = r.at(i);
        const json& k = list[i];
        if (!r.expectObject(k, "a key {\"time\", \"value\": [x, y, z]}")) continue;
        r.onlyKeys(k, {"time", "value"}, "a key key");
        AnimationClip::Key key;
        {
            auto t = r.at("time");
            // A missing field is read as JSON null, so it goes through the same checks as a wrong
            // value.
            const json& v = k.contains("time") ? k["time"] : json();
            if (auto f = r.checked(r.readFloat(v), rules::seconds(), v)) {
                // Equal times are refused as well as falling ones. The time is stored even then,
                // so later keys are compared with it.
                if (!out.empty() && *f <= out.back().time) r.fail("a time after the previous key's", v);
                key.time = *f;
            }
        }
        {
            auto t = r.at("value");
            const json& v = k.contains("value") ? k["value"] : json();
            auto value = r.readVec3(v);
            if (rule) value = r.checked(value, *rule, v);
            if (value) key.value = *value;
        }
        // Shared by the curves of a clip, so it ends as the latest key time found in any of them.
        lastTime = std::max(lastTime, key.time);
        // Added even after an error, since reading goes on to gather further errors and the clip
        // is thrown away at the end.
        out.push_back(key);
    }
}

} // namespace

Result<std::shared_ptr<const AnimationClip>> readAnimationClip(const json& document, const std::string& name,
                                                               const std::string& file) {
    std::vector<LoadError> errors;
    JsonReader r(file, errors);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    // Nothing further can be read from a document that is not an object, so this error returns at
    // once.
    if (!r.expectObject(document, "an object with name, length, wrap and curves")) return errors;
    r.onlyKeys(document, {"name", "length", "wrap", "curves"}, "an animation clip key");
    if (document.contains("name")) {
        auto step = r.at("name");
        if (auto n = r.readName(document["name"], "a clip name")) clip->name = *n;
    }
    if (document.contains("wrap")) {
        auto step = r.at("wrap");
        const json& v = document["wrap"];
        if (v == "once")
            clip->wrap = WrapMode::Once;
        else if (v == "loop")
            clip->wrap = WrapMode::Loop;
        else if (v == "clamp")
            clip->wrap = WrapMode::Clamp;
        else
            r.fail("\"once\", \"loop\" or \"clamp\"", v);
    }
    float lastTime = 0.0f;
    {
        auto step = r.at("curves");
        const json& curves = document.contains("curves") ? document["curves"] : json();
        if (r.expectArray(curves, "a list of curves")) {
            for (std::size_t i = 0; i < curves.size(); ++i) {
                auto c = r.at(i);
                const json& cj = curves[i];
                if (!r.expectObject(cj, "a curve {\"path\", \"position\", \"rotation\", \"scale\"}")) continue;
                r.onlyKeys(cj, {"path", "position", "rotation", "scale"}, "a curve key");
                AnimationClip::Curve curve;
                if (cj.contains("path")) {
                    auto p = r.at("path");
                    if (auto s = r.readString(cj["path"])) curve.path = *s;
                }
                if (!cj.contains("position") && !cj.contains("rotation") && !cj.contains("scale"))
                    r.fail("at least one of position, rotation and scale", cj);
                if (cj.contains("position")) {
                    auto p = r.at("position");
                    readKeys(r, cj["position"], curve.position, lastTime, &rules::position());
                }
                if (cj.contains("rotation")) {
                    auto p = r.at("rotation");
                    readKeys(r, cj["rotation"], curve.rotation, lastTime, nullptr);
                }
                if (cj.contains("scale")) {
                    auto p = r.at("scale");
                    readKeys(r, cj["scale"], curve.scale, lastTime, &rules::scale());
                }
                clip->curves.push_back(std::move(curve));
            }
        }
    }
    // The default when the file gives no length: positions ending at 1.5 s and rotations at 2 s
    // make 2 s. A length in the file may be longer, holding the last values, or shorter, leaving
    // later keys unreached.
    clip->length = lastTime;
    if (document.contains("length")) {
        auto step = r.at("length");
        if (auto f = r.readFloat(document["length"])) {
            if (*f <= 0.0f || *f > kMaxSeconds)
                r.fail("a length above 0 and at most " + describeNumber(kMaxSeconds) + " seconds", document["length"]);
            clip->length = *f;
        }
    }
    // Asked only when nothing else failed, because a key that could not be read can also leave the
    // last time at 0 and would raise a misleading second error. A lone key at time 0 with no
    // length ends here.
    if (errors.empty() && clip->length <= 0.0f) r.fail("keys after time 0 or a length", document);
    if (!errors.empty()) return errors;
    return std::shared_ptr<const AnimationClip>(std::move(clip));
}

Result<std::shared_ptr<const AnimationClip>> loadAnimationClip(const std::filesystem::path& path,
                                                               const std::string& name, const std::string& file) {
    auto document = readJsonFile(path, file);
    if (!document) return document.errors();
    return readAnimationClip(*document, name, file);
}

} // namespace df
