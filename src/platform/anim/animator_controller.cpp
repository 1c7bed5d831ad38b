// Animator controller reading.
#include "platform/anim/animator_controller.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/json_reader.h"

#include <algorithm>

namespace df {

using nlohmann::json;

namespace {

// Turns a parsed JSON document into an AnimatorController, gathering every problem it can find
// into one error list instead of stopping at the first. A single reader object walks the document
// and fills the controller in dependency order: parameters, then states, whose blends look
// parameters up, then the entry and the transitions, which look up both. Names become vector
// indices on the way. A broken piece may leave a half-filled controller behind, but the public
// functions hand the controller out only when the error list is empty, and then as a pointer to
// const.
const json kNull;

// Gives a reference in both cases, so nothing is copied; the shared null stands in for a missing
// key or a non-object. The test has to come first because operator[] on a const json requires the
// key to exist. Callers can pass the result straight to a read or expect call and have absence
// handled as a null value.
const json& member(const json& object, const char* key) {
    return object.is_object() && object.contains(key) ? object[key] : kNull;
}

// Words for the error messages of readCondition, spelled as in the file. The switch has no default
// so that a compiler can point out an enumerator added later; the final return serves only values
// outside the enumeration.
const char* typeName(ParameterType type) {
    switch (type) {
    case ParameterType::Bool: return "bool";
    case ParameterType::Float: return "float";
    case ParameterType::Int: return "int";
    case ParameterType::Trigger: return "trigger";
    }
    return "?";
}

// One reader serves one document: the error list and the clip lookup are fixed at construction,
// while the controller being filled is passed from method to method. The order of the calls in
// read matters, because the index lookups see only what has been appended so far.
class ControllerReader {
public:
    ControllerReader(const std::string& file, std::vector<LoadError>& errors, const PoseClipLookup& clips)
        : r(file, errors), m_clips(clips) {}

    void read(const json& doc, AnimatorController& c) {
        // Everything below uses contains and operator[] on the document, so a non-object ends the
        // reading here.
        if (!r.expectObject(doc, "an object with parameters, entry, states and transitions")) return;
        r.onlyKeys(doc, {"parameters", "entry", "states", "transitions"}, "a controller key");
        // Must run before the states: readBlend resolves its parameter against c.parameters, and
        // so does readCondition later.
        readParameters(member(doc, "parameters"), c);
        {
            auto step = r.at("states");
            const json& states = member(doc, "states");
            if (r.expectArray(states, "a list of states") && states.empty()) r.fail("at least one state", states);
            // Asked again because the test above is false both for a good list and for a value
            // that is no list; only an array may be indexed. An empty array is reported above and
            // the loop then does nothing.
            if (states.is_array()) {
                for (std::size_t i = 0; i < states.size(); ++i) {
                    auto s = r.at(i);
                    readState(states[i], c);
                }
            }
        }
        // Without this key entryState keeps its default 0, the first state of the file. An unknown
        // name is reported and the index goes back to 0, so -1 is not left in the field.
        if (doc.contains("entry")) {
            auto step = r.at("entry");
            if (auto n = r.readName(doc["entry"], "a state name")) {
                c.entryState = c.stateIndex(*n);
                if (c.entryState < 0) {
                    r.fail("the name of a state of this controller", doc["entry"]);
                    c.entryState = 0;
                }
            }
        }
        if (doc.contains("transitions")) {
            auto step = r.at("transitions");
            const json& list = doc["transitions"];
            if (r.expectArray(list, "a list of transitions")) {
                // Two lists keep the promise that any-state transitions come first, while each
                // group stays in file order. For example A to B, any to C, B to A, any to D is
                // stored as any to C, any to D, A to B, B to A.
                std::vector<AnimatorTransition> fromAny;
                std::vector<AnimatorTransition> fromState;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    auto t = r.at(i);
                    AnimatorTransition transition;
                    // A rejected transition is left out, which also keeps one with an unknown
                    // source, whose index is -1 as well, from being filed as an any-state
                    // transition.
                    if (!readTransition(list[i], c, transition)) continue;
                    (transition.from < 0 ? fromAny : fromState).push_back(std::move(transition));
                }
                c.transitions = std::move(fromAny);
                c.transitions.insert(c.transitions.end(), fromState.begin(), fromState.end());
            }
        }
    }

private:
    void readParameters(const json& params, AnimatorController& c) {
        if (params.is_null()) return;
        auto step = r.at("parameters");
        if (!r.expectObject(params, "an object of parameters by name")) return;
        // A json object iterates in key order, not file order, so indices follow the sorted names:
        // "speed" written before "attack" still gets index 1 and "attack" 0. Refer to parameters
        // by name or by a looked-up index, not by their place in the file.
        for (const auto& [name, def] : params.items()) {
            auto p = r.at(name);
            if (!r.expectObject(def, "a parameter {\"type\", \"default\"}")) continue;
            r.onlyKeys(def, {"type", "default"}, "a parameter key");
            AnimatorParameter parameter;
            parameter.name = name;
            {
                auto t = r.at("type");
                const json& type = member(def, "type");
                if (type == "bool")
                    parameter.type = ParameterType::Bool;
                else if (type == "float")
                    parameter.type = ParameterType::Float;
                else if (type == "int")
                    parameter.type = ParameterType::Int;
                else if (type == "trigger")
                    parameter.type = ParameterType::Trigger;
                else
                    r.fail("\"bool\", \"float\", \"int\" or \"trigger\"", type);
            }
            // Relies on the type read just above: it decides which of the default fields is
            // filled, and the others keep their initial values. A trigger accepts no default at
            // all.
            if (def.contains("default")) {
                auto d = r.at("default");
                const json& v = def["default"];
                switch (parameter.type) {
                case ParameterType::Bool:
                    if (auto b = r.readBool(v)) parameter.defaultBool = *b;
                    break;
                case ParameterType::Float:
                    if (auto f = r.readFloat(v)) parameter.defaultFloat = *f;
                    break;
                case ParameterType::Int:
                    if (auto n = r.readInt(v)) parameter.defaultInt = *n;
                    break;
                case ParameterType::Trigger: r.fail("no default (a trigger starts unset)", v); break;
                }
            }
            // The two vectors grow together, entry for entry, since parameterIndex trusts the
            // hashes only when the sizes agree. The hash is taken first because the next line
            // moves the name away.
            c.parameterHashes.push_back(AnimatorController::hashName(parameter.name));
            c.parameters.push_back(std::move(parameter));
        }
    }

    // Gives null after any failure, with the problem already reported, so callers only need to
    // skip a null result.
    std::shared_ptr<const PoseClip> clip(const json& v) {
        auto n = r.readName(v, "the name of a pose clip under anim/clips/");
        if (!n) return nullptr;
        // A name is a file of that folder, never a path out of it: the check and the library look alike.
        if (!isAssetName(*n)) {
            r.fail("the name of a pose clip under anim/clips/", v);
            return nullptr;
        }
        // Calling an empty std::function throws, so a reader given no lookup treats each clip name
        // as not found.
        auto found = m_clips ? m_clips(*n) : nullptr;
        if (!found) r.fail("the name of a pose clip under anim/clips/", v);
        return found;
    }

    // Apart from a value that is no object, a state is appended even when parts of it failed. Its
    // name can then still be found by the entry and the transitions, which avoids follow-up errors
    // about a state that is in the file.
    void readState(const json& s, AnimatorController& c) {
        if (!r.expectObject(s, "a state {\"name\", \"clip\" or \"blend\", ...}")) return;
        r.onlyKeys(s, {"name", "clip", "blend", "speed", "loop", "events"}, "a state key");
        AnimatorState state;
        {
            auto step = r.at("name");
            if (auto n = r.readName(member(s, "name"), "a state name")) {
                // The word is reserved because readTransition maps "any" to -1 before it looks at
                // state names; a state called that could not be named as a source.
                if (*n == "any")
                    r.fail("a state name other than \"any\" (it names every state in transitions)", s["name"]);
                else if (c.stateIndex(*n) >= 0)
                    r.fail("a state name not used before", s["name"]);
                state.name = *n;
            }
        }
        const bool hasClip = s.contains("clip");
        const bool hasBlend = s.contains("blend");
        // Equal flags mean both keys or neither. In that case no clip is read and the state goes
        // on with an empty clip list, which the loop default below allows for.
        if (hasClip == hasBlend) {
            r.fail("exactly one of \"clip\" and \"blend\"", hasClip ? "both" : "neither");
        } else if (hasClip) {
            auto step = r.at("clip");
            if (auto found = clip(s["clip"])) state.clips.push_back({found, 0.0f});
        } else {
            auto step = r.at("blend");
            readBlend(s["blend"], c, state);
        }
        // The first clip decides for the whole blend unless the file has its own "loop", so this
        // has to follow the clip reading and precede the override. Clips in the list are never
        // null, as both places that append check the pointer.
        state.loop = state.clips.empty() ? true : state.clips.front().clip->loop;
        if (s.contains("speed")) {
            auto step = r.at("speed");
            if (auto f = r.checked(r.readFloat(s["speed"]), rules::number(0.0f, AnimatorState::kMaxSpeed), s["speed"]))
                state.speed = *f;
        }
        if (s.contains("loop")) {
            auto step = r.at("loop");
            if (auto b = r.readBool(s["loop"])) state.loop = *b;
        }
        if (s.contains("events")) {
            auto step = r.at("events");
            const json& events = s["events"];
            if (r.expectArray(events, "a list of clip events")) {
                for (std::size_t i = 0; i < events.size(); ++i) {
                    auto e = r.at(i);
                    readEvent(events[i], state);
                }
                // Files may list events in any order, but ClipEvent lists are kept by time. The
                // stable sort preserves file order among equal times: A at 0.5, B at 0.2, C at 0.5
                // becomes B, A, C.
                std::stable_sort(state.events.begin(), state.events.end(),
                                 [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
            }
        }
        c.states.push_back(std::move(state));
    }

    void readBlend(const json& b, const AnimatorController& c, AnimatorState& state) {
        if (!r.expectObject(b, "a blend {\"parameter\", \"clips\"}")) return;
        r.onlyKeys(b, {"parameter", "clips"}, "a blend key");
        {
            auto step = r.at("parameter");
            if (auto n = r.readName(member(b, "parameter"), "a float parameter name")) {
                state.blendParameter = c.parameterIndex(*n);
                // The index is tested before it is used on the vector. A parameter that exists
                // with another type is put back to -1 too, so that a kept index always means a
                // float parameter.
                if (state.blendParameter < 0 || c.parameters[state.blendParameter].type != ParameterType::Float) {
                    r.fail("the name of a float parameter of this controller", b["parameter"]);
                    state.blendParameter = -1;
                }
            }
        }
        auto step = r.at("clips");
        const json& clips = member(b, "clips");
        if (!r.expectArray(clips, "a list of {\"clip\", \"threshold\"}")) return;
        if (clips.empty()) r.fail("at least one clip", clips);
        for (std::size_t i = 0; i < clips.size(); ++i) {
            auto e = r.at(i);
            const json& p = clips[i];
            if (!r.expectObject(p, "a blend point {\"clip\", \"threshold\"}")) continue;
            r.onlyKeys(p, {"clip", "threshold"}, "a blend point key");
            BlendPoint point;
            {
                auto s = r.at("clip");
                point.clip = clip(member(p, "clip"));
            }
            {
                auto s = r.at("threshold");
                if (auto f = r.readFloat(member(p, "threshold"))) {
                    // Thresholds must rise strictly: 0, 1.5, 1.5 is refused at the third point.
                    // The comparison is with the last point kept, since a point without a clip is
                    // not appended and does not count.
                    if (!state.clips.empty() && *f <= state.clips.back().threshold)
                        r.fail("a threshold above the previous clip's", p["threshold"]);
                    point.threshold = *f;
                }
            }
            if (point.clip) state.clips.push_back(point);
        }
    }

    void readEvent(const json& e, AnimatorState& state) {
        if (!r.expectObject(e, "an event {\"time\", \"function\", \"argument\"}")) return;
        r.onlyKeys(e, {"time", "function", "argument"}, "an event key");
        ClipEvent event;
        {
            auto step = r.at("time");
            const json& v = member(e, "time");
            if (auto f = r.readFloat(v)) {
                if (*f < 0.0f || *f > 1.0f) r.fail("a normalised time from 0 to 1", v);
                event.time = *f;
            }
        }
        {
            auto step = r.at("function");
            if (auto n = r.readName(member(e, "function"), "the name of an operation")) event.function = *n;
        }
        if (e.contains("argument")) {
            auto step = r.at("argument");
            const json& a = e["argument"];
            // An operation takes an int or a float: a number beyond both is refused, never cut down.
            if (a.is_boolean()) {
                event.argument = Argument(a.get<bool>());
            } else if (a.is_number_integer()) {
                if (auto n = r.readInt(a)) event.argument = Argument(*n);
            } else if (a.is_number()) {
                if (auto f = r.readFloat(a)) event.argument = Argument(*f);
            } else if (a.is_string()) {
                event.argument = Argument(a.get<std::string>());
            } else {
                r.fail("a bool, a number or a string", a);
            }
        }
        state.events.push_back(std::move(event));
    }

    // Checks the comparison against the parameter's type, so a condition that comes back true has
    // a mode that fits. Int conditions fill `integer`, float ones `threshold`, while bool and
    // trigger conditions carry everything in the mode. On false the contents of `out` are not to
    // be used.
    bool readCondition(const json& k, const AnimatorController& c, AnimatorCondition& out) {
        if (!r.expectObject(k, "a condition {\"parameter\", and \"is\", \"greater\", \"less\", \"equals\" or "
                               "\"notEquals\"}"))
            return false;
        r.onlyKeys(k, {"parameter", "is", "greater", "less", "equals", "notEquals"}, "a condition key");
        const AnimatorParameter* parameter = nullptr;
        {
            auto step = r.at("parameter");
            if (auto n = r.readName(member(k, "parameter"), "a parameter name")) {
                out.parameter = c.parameterIndex(*n);
                if (out.parameter < 0)
                    r.fail("the name of a parameter of this controller", k["parameter"]);
                else
                    parameter = &c.parameters[out.parameter];
            }
        }
        if (!parameter) return false;
        const char* modes[] = {"is", "greater", "less", "equals", "notEquals"};
        const char* given = nullptr;
        int count = 0;
        // With exactly one comparison present, `given` names it; with several it holds the last in
        // the order of `modes`. A condition with "is" and "less" counts 2 and is refused below
        // unless the parameter is a trigger, which refuses even one.
        for (const char* m : modes) {
            if (k.contains(m)) {
                given = m;
                ++count;
            }
        }
        const std::string type = typeName(parameter->type);
        if (parameter->type == ParameterType::Trigger) {
            if (count != 0) {
                auto step = r.at(given);
                r.fail("no comparison (a trigger condition holds while the trigger is set)", k[given]);
                return false;
            }
            out.mode = ConditionMode::Trigger;
            return true;
        }
        if (count != 1) {
            r.fail("exactly one of \"is\", \"greater\", \"less\", \"equals\", \"notEquals\" for the " + type +
                       " parameter \"" + parameter->name + "\"",
                   count == 0 ? "none" : "several");
            return false;
        }
        auto step = r.at(given);
        const json& v = k[given];
        const std::string mode = given;
        if (parameter->type == ParameterType::Bool) {
            if (mode != "is") {
                r.fail("\"is\": true or false for the bool parameter \"" + parameter->name + "\"", "\"" + mode + "\"");
                return false;
            }
            auto b = r.readBool(v);
            if (!b) return false;
            out.mode = *b ? ConditionMode::IsTrue : ConditionMode::IsFalse;
            return true;
        }
        // Bool has been dealt with above, so "is" fits neither remaining type. Floats also lose
        // the equality tests, which would hold only on an exact match of the stored value; ints
        // are compared exactly and keep them.
        if (mode == "is" || (parameter->type == ParameterType::Float && (mode == "equals" || mode == "notEquals"))) {
            r.fail(std::string(parameter->type == ParameterType::Float
                                   ? "\"greater\" or \"less\""
                                   : "\"greater\", \"less\", \"equals\" or \"notEquals\"") +
                       " for the " + type + " parameter \"" + parameter->name + "\"",
                   "\"" + mode + "\"");
            return false;
        }
        if (parameter->type == ParameterType::Int) {
            auto n = r.readInt(v);
            if (!n) return false;
            out.integer = *n;
        } else {
            auto f = r.readFloat(v);
            if (!f) return false;
            out.threshold = *f;
        }
        // The last arm can only be "notEquals": "is" was refused above and the other three are
        // tested here. For a float only the first two arms can be reached.
        out.mode = mode == "greater"  ? ConditionMode::Greater
                   : mode == "less"   ? ConditionMode::Less
                   : mode == "equals" ? ConditionMode::Equals
                                      : ConditionMode::NotEquals;
        return true;
    }

    bool readTransition(const json& t, const AnimatorController& c, AnimatorTransition& out) {
        if (!r.expectObject(t, "a transition {\"from\", \"to\", \"conditions\", \"exitTime\", \"duration\"}"))
            return false;
        r.onlyKeys(t, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, "a transition key");
        // Remembered so that success can be judged by this transition's own errors, whatever
        // earlier parts of the document reported. Reading goes on after a failure to report the
        // rest of the transition as well.
        const std::size_t before = r.errorCount();
        {
            auto step = r.at("from");
            if (auto n = r.readName(member(t, "from"), "a state name or \"any\"")) {
                out.from = *n == "any" ? -1 : c.stateIndex(*n);
                if (*n != "any" && out.from < 0) r.fail("the name of a state of this controller or \"any\"", t["from"]);
            }
        }
        {
            auto step = r.at("to");
            if (auto n = r.readName(member(t, "to"), "a state name")) {
                out.to = c.stateIndex(*n);
                if (out.to < 0) r.fail("the name of a state of this controller", t["to"]);
            }
        }
        if (t.contains("conditions")) {
            auto step = r.at("conditions");
            const json& list = t["conditions"];
            if (r.expectArray(list, "a list of conditions")) {
                for (std::size_t i = 0; i < list.size(); ++i) {
                    auto k = r.at(i);
                    AnimatorCondition condition;
                    if (readCondition(list[i], c, condition)) out.conditions.push_back(condition);
                }
            }
        }
        if (t.contains("exitTime")) {
            auto step = r.at("exitTime");
            if (auto f = r.readFloat(t["exitTime"])) {
                // There is no upper limit, because the time counts passes of the clip: 2.25 means
                // a quarter into the third pass.
                if (*f < 0.0f) r.fail("a normalised exit time of 0 or more", t["exitTime"]);
                out.hasExitTime = true;
                out.exitTime = *f;
            }
        }
        if (t.contains("duration")) {
            auto step = r.at("duration");
            if (auto f = r.checked(r.readFloat(t["duration"]), rules::seconds(), t["duration"])) out.duration = *f;
        }
        if (t.contains("canTransitionToSelf")) {
            auto step = r.at("canTransitionToSelf");
            if (auto b = r.readBool(t["canTransitionToSelf"])) out.canTransitionToSelf = *b;
        }
        // Asked only when nothing else failed; otherwise a transition whose sole condition was
        // rejected would also be reported as having none.
        if (r.errorCount() == before && !out.hasExitTime && out.conditions.empty())
            r.fail("conditions or an exit time (a transition without either would fire every frame)", t);
        return r.errorCount() == before;
    }

    JsonReader r;
    // Held by reference, so the lookup passed to the constructor must outlive the reader;
    // readAnimatorController keeps both within one call.
    const PoseClipLookup& m_clips;
};

} // namespace

std::uint32_t AnimatorController::hashName(std::string_view name) {
    std::uint32_t h = 2166136261u; // FNV-1a
    // The cast makes bytes above 127 hash alike whether char is signed or not; a negative char
    // would otherwise be widened with its upper bits set. The unsigned product wraps by
    // definition.
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Gives -1 for an unknown name. The hash only rules entries out quickly; the name comparison still
// decides, so colliding hashes do no harm. Only the sizes are compared to choose this path: three
// parameters with no hashes are searched by name, but code that renames a parameter must refresh
// its hash too, or the lookup misses it.
int AnimatorController::parameterIndex(std::string_view n) const {
    if (parameterHashes.size() == parameters.size()) {
        const std::uint32_t h = hashName(n);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (parameterHashes[i] == h && parameters[i].name == n) return static_cast<int>(i);
        }
        return -1;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

// Gives the first match or -1. It is also called while states are still being read, where it sees
// just the earlier ones; readState uses that to refuse a repeated name.
int AnimatorController::stateIndex(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

Result<std::shared_ptr<const AnimatorController>> readAnimatorController(const json& document, const std::string& name,
                                                                         const std::string& file,
                                                                         const PoseClipLookup& clips) {
    std::vector<LoadError> errors;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = name;
    ControllerReader reader(file, errors, clips);
    reader.read(document, *controller);
    // Any error at all discards the controller and returns the whole list, which is why the reader
    // may leave placeholders such as index 0 or -1 after a failure.
    if (!errors.empty()) return errors;
    return std::shared_ptr<const AnimatorController>(std::move(controller));
}

Result<std::shared_ptr<const AnimatorController>> loadAnimatorController(const std::filesystem::path& path,
                                                                         const std::string& name,
                                                                         const std::string& file,
                                                                         const PoseClipLookup& clips) {
    // `path` is what gets opened, while `file` is the label handed on to both reading steps. If
    // the document cannot be read, its errors are passed on and no controller is built.
    auto document = readJsonFile(path, file);
    if (!document) return document.errors();
    return readAnimatorController(*document, name, file, clips);
}

} // namespace df
