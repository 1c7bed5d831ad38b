// The animator: a behaviour that plays an animator controller on a character. Game code sets its bool,
// float, int and trigger parameters by name; transitions pick the state; the state's pose clip turns the
// bones of the avatar; clip events call operations on the object's components.
#pragma once

#include "platform/anim/animator_controller.h"
#include "platform/anim/avatar.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df {

// Animators advance in their own after-frame step (lateUpdate): after every per-frame step and every
// routine of the frame, so parameters set anywhere in a frame show in that frame's pose. They advance by
// the frame's scaled time times `speed` (real time with useUnscaledTime), so a paused game freezes them.
// The order in one frame: transitions are tested against the parameters, state times advance (clip events
// whose times were passed are collected), the pose goes onto the bones, then the events are called.
// Any-state transitions are tested first, in file order, then those of the current state. While a blend
// runs, both states play (and call their events) and no new transition starts: parameters and triggers
// set meanwhile wait for its end.
class Animator : public Behaviour {
    DF_TYPE(Animator)

public:
    static void describe(TypeBuilder<Animator>& type);

    // --- Controller
    // A controller to play; the animator restarts in its entry state with the default parameter values.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return m_controller.get(); }
    // The controller asset under anim/, loaded through the world's AnimLibrary at awake (or at once on an
    // animator that is awake already).
    const std::string& controllerName() const { return m_controllerName; }
    void setControllerName(std::string name);

    // --- Parameters. An unknown name (or a name of another type) logs one warning per name and is ignored.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    // Eases the parameter toward `value` as a critically damped spring that takes about `dampTime` seconds
    // (smoothDamp's spring), solved exactly over `deltaTime` seconds: the same value after the same time
    // whatever the frame rate.
    void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    // Set until a transition that tests it fires (which consumes it) or resetTrigger.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    // setBool with the value in the name of the operation, for events (they pass one argument at most).
    void setBoolTrue(std::string_view name) { setBool(name, true); }
    void setBoolFalse(std::string_view name) { setBool(name, false); }
    // Whether the controller has a parameter of this name, of any type; never warns.
    bool hasParameter(std::string_view name) const;

    // --- State
    // Empty without a controller.
    const std::string& currentStateName() const;
    // The state being blended in, empty when not in a transition.
    const std::string& nextStateName() const;
    // Passes of the current state's clip since it was entered: 0.5 is halfway through the first pass, 2.25 a
    // quarter into the third; a clip that does not loop holds its last pose past 1.
    float normalizedTime() const { return static_cast<float>(m_time); }
    bool isInTransition() const { return m_next >= 0; }
    // Jumps to a state at once, at the start of its clip; an unknown state logs a warning.
    void play(std::string_view stateName);

    // --- Bones
    // Built from the bone names under this object the first time it is asked for (or at awake).
    const Avatar& avatar();
    void setAvatar(const Avatar& avatar);
    // Moves `other`'s bone mapping here: from now on this animator's states turn that model's bones and
    // `other` turns none.
    void takeOverAvatar(Animator& other);
    // Null when the bone is not mapped or its object is gone.
    Transform* boneTransform(Bone bone);

    // --- Playback
    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed < 0.0f ? 0.0f : speed; }
    bool useUnscaledTime() const { return m_useUnscaledTime; }
    void setUseUnscaledTime(bool unscaled) { m_useUnscaledTime = unscaled; }
    // Off: re-enabling an animator starts it over from its entry state with default parameters.
    bool keepStateOnDisable() const { return m_keepStateOnDisable; }
    void setKeepStateOnDisable(bool keep) { m_keepStateOnDisable = keep; }

    // One animation step of `deltaTime` seconds (before speed); lateUpdate calls it with the frame's time.
    void advance(float deltaTime);

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

private:
    struct Value {
        float number = 0.0f;   // float, and int as a float for comparisons
        float velocity = 0.0f; // of damped setFloat, units per second
        int integer = 0;
        bool flag = false; // bool and trigger
    };
    struct PendingEvent {
        const ClipEvent* event;
        const AnimatorState* state;
    };

    void restart();
    // The parameter's index when it exists with this type; otherwise warns once and gives -1.
    int parameter(std::string_view name, ParameterType type) const;
    void warnOnce(const std::string& key, const std::string& text) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void evaluateTransitions();
    void startTransition(const AnimatorTransition& t);
    void collectEvents(const AnimatorState& state, double from, double to);
    void samplePose(const AnimatorState& state, double time, Pose& out) const;
    void applyPose();
    void dispatchEvents();
    void ensureAvatar();
    void loadNamedController();

    std::shared_ptr<const AnimatorController> m_controller;
    std::string m_controllerName;
    std::vector<Value> m_values;
    int m_current = -1;
    int m_next = -1;
    double m_time = 0.0;         // current state, normalised passes
    double m_nextTime = 0.0;     // next state, normalised passes
    float m_blendElapsed = 0.0f; // seconds
    float m_blendDuration = 0.0f;
    float m_speed = 1.0f;
    bool m_useUnscaledTime = false;
    bool m_keepStateOnDisable = false;
    bool m_enabledBefore = false;
    bool m_avatarBuilt = false;
    Avatar m_avatar;
    Pose m_pose;
    Pose m_scratch;
    std::vector<PendingEvent> m_pending;
    std::vector<PendingEvent> m_dispatching;
    mutable std::vector<std::string> m_warned;
};

// Calls the clip event's operation on every component of `object` whose registered type has one by that
// name, in component order; false when none has.
bool dispatchClipEvent(GameObject& object, const ClipEvent& event);

} // namespace df
