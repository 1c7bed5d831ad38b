// Animator parameters, transitions, state time, clip events and posing.
#include "platform/anim/animator.h"

#include "platform/anim/anim_library.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// Runs a state machine over named parameters and turns it into bone poses and clip events. Each
// advance picks a transition from the state as the last step left it, moves the time of the
// current state and, during a blend, of the next, queues the events passed, poses the avatar's
// bones and lastly invokes the events. State times count passes rather than seconds, so 1.5 is
// halfway through the second pass. Values in m_values share their indices with the controller's
// parameters, which is why changing the controller goes through restart.
const std::string kNoName;

const char* typeWord(ParameterType type) {
    switch (type) {
    case ParameterType::Bool: return "a bool";
    case ParameterType::Float: return "a float";
    case ParameterType::Int: return "an int";
    case ParameterType::Trigger: return "a trigger";
    }
    return "?";
}

// More passes than this in one step are not worth replaying event by event (a huge step or speed).
constexpr int kMaxEventPasses = 4;
// Seconds of rounding that still count as the end of a blend (ten frames of 0.02 s end a 0.2 s blend).
constexpr float kBlendSlack = 1e-5f;

// The critically damped spring of smoothDamp (angular frequency 2 / smoothTime) stepped by its exact
// solution, so that one long step and many short ones end in the same place.
float criticallyDamped(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    const float omega = 2.0f / std::max(smoothTime, 0.0001f);
    const float offset = current - target;
    // Taken before the velocity is overwritten, as both results need the old one. From 0 towards 1
    // at rest with smoothTime 0.2 and a step of 0.1: omega 10, offset -1, slope -10, decay 0.368,
    // so the velocity becomes 3.68 and the value 1 - 2 * 0.368 = 0.264.
    const float slope = velocity + omega * offset;
    const float decay = std::exp(-omega * deltaTime);
    velocity = (velocity - omega * slope * deltaTime) * decay;
    return target + (offset + slope * deltaTime) * decay;
}

} // namespace

// Offers the event to each live component whose type has an operation of that name, so several may
// answer one event. Operations whose onObject() is true are passed over. False means none
// answered, which the animator reports.
bool dispatchClipEvent(GameObject& object, const ClipEvent& event) {
    bool found = false;
    // By index: an operation may add components to the object.
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.component(i);
        if (c.destroyed()) continue;
        const TypeInfo* type = c.typeInfo();
        const OperationInfo* op = type ? type->operation(event.function) : nullptr;
        if (!op || op->onObject()) continue;
        op->invoke(c, event.argument);
        found = true;
    }
    return found;
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    restart();
}

// Puts parameters and times back to the controller's defaults. With no controller, or one without
// states, the current state stays -1, which advance takes as nothing to do. The avatar and the
// list of warnings already given are kept.
void Animator::restart() {
    m_values.clear();
    m_current = -1;
    m_next = -1;
    m_time = 0.0;
    m_nextTime = 0.0;
    m_blendElapsed = 0.0f;
    m_pending.clear();
    if (!m_controller) return;
    m_values.resize(m_controller->parameters.size());
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const AnimatorParameter& p = m_controller->parameters[i];
        Value& v = m_values[i];
        v.flag = p.type == ParameterType::Bool && p.defaultBool;
        v.integer = p.defaultInt;
        // An int is mirrored as a float here and in setInteger because samplePose reads the float
        // side of its blend parameter.
        v.number = p.type == ParameterType::Int ? static_cast<float>(p.defaultInt) : p.defaultFloat;
    }
    if (!m_controller->states.empty())
        m_current = std::clamp(m_controller->entryState, 0, static_cast<int>(m_controller->states.size()) - 1);
}

void Animator::warnOnce(const std::string& key, const std::string& text) const {
    if (std::find(m_warned.begin(), m_warned.end(), key) != m_warned.end()) return;
    m_warned.push_back(key);
    log::warning(text);
}

// Looks a parameter up by name and insists on its type. On a mismatch or an unknown name it warns
// and returns -1; setters then do nothing and getters give false or 0. Warnings are keyed by name,
// so a call repeated each frame logs once.
int Animator::parameter(std::string_view name, ParameterType type) const {
    const int index = m_controller ? m_controller->parameterIndex(name) : -1;
    if (index >= 0 && m_controller->parameters[static_cast<std::size_t>(index)].type == type) return index;
    const std::string who = "animator \"" + gameObject().name() + "\": ";
    if (index < 0) {
        warnOnce(std::string(name), who + "no parameter \"" + std::string(name) + "\"");
    } else {
        const ParameterType actual = m_controller->parameters[static_cast<std::size_t>(index)].type;
        warnOnce(std::string(name),
                 who + "parameter \"" + std::string(name) + "\" is " + typeWord(actual) + ", not " + typeWord(type));
    }
    return -1;
}

void Animator::setBool(std::string_view name, bool value) {
    const int i = parameter(name, ParameterType::Bool);
    if (i >= 0) m_values[static_cast<std::size_t>(i)].flag = value;
}

bool Animator::getBool(std::string_view name) const {
    const int i = parameter(name, ParameterType::Bool);
    return i >= 0 && m_values[static_cast<std::size_t>(i)].flag;
}

void Animator::setFloat(std::string_view name, float value) {
    const int i = parameter(name, ParameterType::Float);
    if (i < 0) return;
    Value& v = m_values[static_cast<std::size_t>(i)];
    v.number = value;
    // A direct set drops the motion of earlier damped calls, so the next damped call starts from
    // rest.
    v.velocity = 0.0f;
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const int i = parameter(name, ParameterType::Float);
    if (i < 0) return;
    Value& v = m_values[static_cast<std::size_t>(i)];
    v.number = criticallyDamped(v.number, value, v.velocity, dampTime, deltaTime);
}

float Animator::getFloat(std::string_view name) const {
    const int i = parameter(name, ParameterType::Float);
    return i >= 0 ? m_values[static_cast<std::size_t>(i)].number : 0.0f;
}

void Animator::setInteger(std::string_view name, int value) {
    const int i = parameter(name, ParameterType::Int);
    if (i < 0) return;
    Value& v = m_values[static_cast<std::size_t>(i)];
    v.integer = value;
    v.number = static_cast<float>(value);
}

int Animator::getInteger(std::string_view name) const {
    const int i = parameter(name, ParameterType::Int);
    return i >= 0 ? m_values[static_cast<std::size_t>(i)].integer : 0;
}

void Animator::setTrigger(std::string_view name) {
    const int i = parameter(name, ParameterType::Trigger);
    if (i >= 0) m_values[static_cast<std::size_t>(i)].flag = true;
}

void Animator::resetTrigger(std::string_view name) {
    const int i = parameter(name, ParameterType::Trigger);
    if (i >= 0) m_values[static_cast<std::size_t>(i)].flag = false;
}

bool Animator::hasParameter(std::string_view name) const {
    return m_controller && m_controller->parameterIndex(name) >= 0;
}

const std::string& Animator::currentStateName() const {
    return m_current >= 0 ? m_controller->states[static_cast<std::size_t>(m_current)].name : kNoName;
}

const std::string& Animator::nextStateName() const {
    return m_next >= 0 ? m_controller->states[static_cast<std::size_t>(m_next)].name : kNoName;
}

// Jumps at once, dropping a blend under way; parameters and set triggers are untouched. Playing
// the current state again restarts it from 0.
void Animator::play(std::string_view stateName) {
    const int index = m_controller ? m_controller->stateIndex(stateName) : -1;
    if (index < 0) {
        warnOnce("state:" + std::string(stateName),
                 "animator \"" + gameObject().name() + "\": no state \"" + std::string(stateName) + "\"");
        return;
    }
    m_current = index;
    m_next = -1;
    m_time = 0.0;
    m_blendElapsed = 0.0f;
}

const Avatar& Animator::avatar() {
    ensureAvatar();
    return m_avatar;
}

void Animator::ensureAvatar() {
    if (m_avatarBuilt) return;
    // Set whatever the build yields, so the hierarchy is not searched again for an avatar without
    // bones. setAvatar sets it too, which keeps a given avatar from being built over.
    m_avatarBuilt = true;
    m_avatar = Avatar::build(transform());
}

void Animator::setAvatar(const Avatar& avatar) {
    m_avatar = avatar;
    m_avatarBuilt = true;
}

void Animator::takeOverAvatar(Animator& other) {
    if (&other == this) return;
    setAvatar(other.avatar());
    // The empty avatar also counts as built, so the other animator does not look up the bones
    // again and compete for them.
    other.setAvatar(Avatar{});
}

Transform* Animator::boneTransform(Bone bone) {
    ensureAvatar();
    return m_avatar.boneTransform(bone);
}

void Animator::setControllerName(std::string name) {
    m_controllerName = std::move(name);
    if (awakened()) loadNamedController();
}

void Animator::loadNamedController() {
    if (m_controllerName.empty()) return;
    if (AnimLibrary* library = world().system<AnimLibrary>()) {
        setController(library->controller(m_controllerName));
    } else {
        log::warning("animator \"" + gameObject().name() + "\": no animation library to load the controller \"" +
                     m_controllerName + "\" from");
    }
}

void Animator::awake() {
    if (!m_controller) loadNamedController();
    ensureAvatar();
}

void Animator::onEnable() {
    // The first enable must not restart, or a play() or a parameter set before it would be lost.
    if (m_enabledBefore && !m_keepStateOnDisable) restart();
    m_enabledBefore = true;
}

void Animator::lateUpdate() {
    const Time& time = world().time();
    advance(m_useUnscaledTime ? time.unscaledDeltaTime() : time.deltaTime());
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = m_values[static_cast<std::size_t>(c.parameter)];
        // Int parameters compare as ints: a float holds them exactly only up to 2^24.
        const bool integer = m_controller->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Int;
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::IsTrue:
        case ConditionMode::Trigger: holds = v.flag; break;
        case ConditionMode::IsFalse: holds = !v.flag; break;
        case ConditionMode::Greater: holds = integer ? v.integer > c.integer : v.number > c.threshold; break;
        case ConditionMode::Less: holds = integer ? v.integer < c.integer : v.number < c.threshold; break;
        case ConditionMode::Equals: holds = v.integer == c.integer; break;
        case ConditionMode::NotEquals: holds = v.integer != c.integer; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::evaluateTransitions() {
    // A blend runs to its end before the next transition is chosen; parameters and triggers wait for it.
    if (m_next >= 0 || m_current < 0) return;
    for (const AnimatorTransition& t : m_controller->transitions) {
        if (t.from >= 0 && t.from != m_current) continue;
        // A negative `from` matches from any state. Without this check such a transition would
        // start its own target over as long as its conditions hold.
        if (t.from < 0 && t.to == m_current && !t.canTransitionToSelf) continue;
        // Compared with a time that keeps counting over loops: an exit time of 0.75 is met at 0.75
        // and still at 1.2, not once per pass.
        if (t.hasExitTime && m_time < t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        startTransition(t);
        return;
    }
}

// Uses up the triggers this transition tested before the duration is looked at, so instant changes
// use them too; triggers tested just by other transitions stay set.
void Animator::startTransition(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        if (c.mode == ConditionMode::Trigger) m_values[static_cast<std::size_t>(c.parameter)].flag = false;
    }
    if (t.duration <= 0.0f) {
        m_current = t.to;
        m_time = 0.0;
        return;
    }
    m_next = t.to;
    m_nextTime = 0.0;
    m_blendElapsed = 0.0f;
    m_blendDuration = t.duration;
}

// Queues the events in the half-open span from `from` to `to`, so one that lies exactly on a
// step's end fires in the next step and not twice. For an event at 0.1 and a step from 0.9 to 1.2,
// the first pass is ceil(0.8) = 1 and 1.1 lies inside, so a looping state fires it; without
// looping, pass 1 is out of range.
void Animator::collectEvents(const AnimatorState& state, double from, double to) {
    if (state.events.empty() || !(to > from)) return;
    for (const ClipEvent& e : state.events) {
        // Pass k fires when from <= k + time < to; a clip that does not loop has only pass 0.
        const double first = std::max(0.0, std::ceil(from - e.time));
        const double last = state.loop ? first + kMaxEventPasses : 1.0;
        for (double k = first; k < last && k + e.time < to; k += 1.0) {
            if (k + e.time >= from) m_pending.push_back({&e, &state});
        }
    }
}

void Animator::samplePose(const AnimatorState& state, double time, Pose& out) const {
    out = Pose();
    if (state.clips.empty()) return;
    // Time 2.25 becomes 0.25 when looping and 1, the end, when not.
    const auto sampleClip = [&](const PoseClip& clip, Pose& into) {
        // The state decides looping; the clip file only gives the default.
        const float t =
            state.loop ? static_cast<float>(time - std::floor(time)) : static_cast<float>(std::min(time, 1.0));
        clip.sample(t, into);
    };
    if (state.blendParameter < 0 || state.clips.size() == 1) {
        sampleClip(*state.clips.front().clip, out);
        return;
    }
    const float x = m_values[static_cast<std::size_t>(state.blendParameter)].number;
    const auto& points = state.clips;
    if (x <= points.front().threshold) {
        sampleClip(*points.front().clip, out);
        return;
    }
    if (x >= points.back().threshold) {
        sampleClip(*points.back().clip, out);
        return;
    }
    std::size_t hi = 1;
    while (points[hi].threshold < x) ++hi;
    const BlendPoint& a = points[hi - 1];
    const BlendPoint& b = points[hi];
    // Both clips are sampled at the same fraction of a pass, which keeps clips of different
    // lengths in step.
    sampleClip(*a.clip, out);
    Pose other;
    sampleClip(*b.clip, other);
    // Points at 2 and 6 with x = 3 give a weight of 0.25. With thresholds in rising order the
    // search leaves a.threshold < x <= b.threshold, so the divisor is above 0 even where points
    // share a threshold.
    out.blendTowards(other, (x - a.threshold) / (b.threshold - a.threshold));
}

void Animator::applyPose() {
    const auto& states = m_controller->states;
    samplePose(states[static_cast<std::size_t>(m_current)], m_time, m_pose);
    if (m_next >= 0) {
        samplePose(states[static_cast<std::size_t>(m_next)], m_nextTime, m_scratch);
        // startTransition sets up a blend for positive durations alone, so this does not divide by
        // 0.
        m_pose.blendTowards(m_scratch, std::clamp(m_blendElapsed / m_blendDuration, 0.0f, 1.0f));
    }
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        const Avatar::Binding& b = m_avatar.binding(static_cast<Bone>(i));
        GameObject* bone = b.object.get();
        if (!bone) continue;
        Transform& t = bone->transform();
        t.setLocalRotation(b.restRotation * m_pose.rotation[i]);
        t.setLocalPosition(b.restPosition + m_pose.offset[i]);
    }
}

void Animator::dispatchEvents() {
    if (m_pending.empty()) return;
    // Operations may set parameters or even replace the controller; they see a finished step.
    m_dispatching.swap(m_pending);
    m_pending.clear();
    // Pending events point into the controller's states; holding it here keeps them valid if an
    // operation swaps controllers.
    const std::shared_ptr<const AnimatorController> keep = m_controller;
    for (const PendingEvent& p : m_dispatching) {
        if (!dispatchClipEvent(gameObject(), *p.event)) {
            warnOnce("event:" + p.event->function,
                     "animator \"" + gameObject().name() + "\": no operation \"" + p.event->function +
                         "\" on its object for the event of state \"" + p.state->name + "\"");
        }
    }
    m_dispatching.clear();
}

void Animator::advance(float deltaTime) {
    if (!m_controller || m_current < 0) return;
    ensureAvatar();
    evaluateTransitions();
    const float dt = std::max(deltaTime, 0.0f) * m_speed;
    const auto& states = m_controller->states;
    const AnimatorState& current = states[static_cast<std::size_t>(m_current)];
    const double before = m_time;
    m_time += static_cast<double>(dt * current.speed / current.length());
    collectEvents(current, before, m_time);
    if (m_next >= 0) {
        const AnimatorState& next = states[static_cast<std::size_t>(m_next)];
        const double nextBefore = m_nextTime;
        m_nextTime += static_cast<double>(dt * next.speed / next.length());
        collectEvents(next, nextBefore, m_nextTime);
        m_blendElapsed += dt;
        if (m_blendElapsed >= m_blendDuration - kBlendSlack) {
            // The next state takes over together with its time, so its motion goes on without a
            // jump, and the pose below is its alone.
            m_current = m_next;
            m_time = m_nextTime;
            m_next = -1;
        }
    }
    applyPose();
    // Last, because an operation may replace the controller that `states` refers to.
    dispatchEvents();
}

} // namespace df
