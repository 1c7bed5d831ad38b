// Animator controllers: the parameters, states, transitions and clip events of a character's animation,
// read from assets/anim/<name>.json and shared by every animator that uses them.
#pragma once

#include "platform/anim/pose_clip.h"
#include "platform/engine/load_error.h"
#include "platform/engine/schema.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df {

enum class ParameterType : std::uint8_t { Bool, Float, Int, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode : std::uint8_t { IsTrue, IsFalse, Greater, Less, Equals, NotEquals, Trigger };

struct AnimatorCondition {
    int parameter = 0; // index into the controller's parameters
    ConditionMode mode = ConditionMode::IsTrue;
    float threshold = 0.0f; // compared with float parameters
    int integer = 0;        // compared with int parameters, exactly
};

// An operation called on the object's components when the clip passes `time`.
struct ClipEvent {
    float time = 0.0f; // normalised, 0..1
    std::string function;
    Argument argument;
};

// One clip, or a one-dimensional blend of clips along a float parameter.
struct BlendPoint {
    std::shared_ptr<const PoseClip> clip;
    float threshold = 0.0f;
};

struct AnimatorState {
    // The fastest a file may have a state or an animator play, times the clip's own pace.
    static constexpr float kMaxSpeed = 100.0f;

    std::string name;
    std::vector<BlendPoint> clips; // one for a plain state; by threshold for a blend
    int blendParameter = -1;       // a float parameter for blends, -1 for a plain state
    float speed = 1.0f;
    bool loop = true;
    std::vector<ClipEvent> events; // by time
    // Seconds of one pass at speed 1: the first clip's length (blended clips share the pass).
    float length() const { return clips.empty() ? 1.0f : clips.front().clip->length; }
};

struct AnimatorTransition {
    int from = -1; // state index, -1 for any state
    int to = 0;
    std::vector<AnimatorCondition> conditions; // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalised time of the source state at which it may leave
    float duration = 0.1f;            // seconds of blending
    bool canTransitionToSelf = false; // any-state transitions only
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    // A hash of each parameter's name, so that the per-frame lookups by name compare numbers first; the
    // reader fills it, and lookups fall back to names when it does not match the parameters.
    std::vector<std::uint32_t> parameterHashes;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions; // any-state ones first, then in file order
    int entryState = 0;

    int parameterIndex(std::string_view name) const;
    static std::uint32_t hashName(std::string_view name);
    int stateIndex(std::string_view name) const;
};

// Finds a pose clip by name; null when there is none (the reader then reports it).
using PoseClipLookup = std::function<std::shared_ptr<const PoseClip>(const std::string& name)>;

// Reads a controller:
// {"parameters": {"<name>": {"type": "bool"|"float"|"int"|"trigger", "default": v}},
//  "entry": "<state>",
//  "states": [{"name", "clip" | "blend": {"parameter", "clips": [{"clip", "threshold"}]}, "speed", "loop",
//              "events": [{"time", "function", "argument"}]}],
//  "transitions": [{"from": "<state>"|"any", "to", "conditions": [{"parameter", "is"|"greater"|"less"|
//                   "equals"|"notEquals": v}], "exitTime", "duration", "canTransitionToSelf"}]}
Result<std::shared_ptr<const AnimatorController>> readAnimatorController(const nlohmann::json& document,
                                                                         const std::string& name,
                                                                         const std::string& file,
                                                                         const PoseClipLookup& clips);
Result<std::shared_ptr<const AnimatorController>> loadAnimatorController(const std::filesystem::path& path,
                                                                         const std::string& name,
                                                                         const std::string& file,
                                                                         const PoseClipLookup& clips);

} // namespace df
