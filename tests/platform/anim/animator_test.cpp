// The animator: parameters and triggers, damped floats, transitions, clip events, bones and avatars, and
// the controller files it reads.
#include "platform/anim/animator.h"

#include "platform/anim/anim_library.h"
#include "platform/anim/anim_types.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "test_character.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace df {
namespace {

using nlohmann::json;

// Receives clip events the way game behaviours do: through registered operations.
class EventProbe : public Behaviour {
    DF_TYPE(EventProbe)

public:
    // Holds one entry per operation called, in order of arrival. Tests compare the whole vector,
    // so an event that is missing, doubled or out of order fails them alike.
    std::vector<std::string> calls;
    std::vector<float> timesAtCall; // the animator's normalised time when each event arrived
    // Set by the fixture's makeAnimator(). While it is null, note() records -1 in place of a time.
    Animator* animator = nullptr;

    void release() { note("release"); }
    void end() { note("end"); }
    void tagged(int n) { note("tagged " + std::to_string(n)); }

private:
    // Pushes to both vectors, so index i in one belongs to index i in the other. The time is read
    // during the call, which lets a test see where the animator stood when the event was
    // delivered, not where it ended up after the step.
    void note(std::string what) {
        calls.push_back(std::move(what));
        timesAtCall.push_back(animator ? animator->normalizedTime() : -1.0f);
    }
};

// Binds the names that kController's events use, spelling included: "ThrowGernade" reaches
// release() and "ThrowGernadeEnd" reaches end(). SetUp() runs this before each test on the global
// registry, so registering the same type again has to be harmless when several tests share a
// process.
void registerProbe() {
    TypeRegistry::global().component<EventProbe>("AnimatorTestEventProbe", [](TypeBuilder<EventProbe>& b) {
        b.op("ThrowGernade", &EventProbe::release)
            .op("ThrowGernadeEnd", &EventProbe::end)
            .op("Tagged", &EventProbe::tagged);
    });
}

// One-bone clips made in code, so lengths and keys are exact.
std::shared_ptr<const PoseClip> clip(const std::string& name, float length, bool loop, float degrees = 0.0f) {
    auto c = std::make_shared<PoseClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    c->smooth = false;
    PoseClip::Track track;
    track.bone = Bone::LeftUpperArm;
    // The second key is at 1.0 whatever the clip's length. With the default of 0 degrees both keys
    // are equal, so "idle" and "loop1" hold the arm still while "run" and "throw" turn it about X.
    track.keys = {{0.0f, fromEuler({0.0f, 0.0f, 0.0f}), {}}, {1.0f, fromEuler({degrees, 0.0f, 0.0f}), {}}};
    c->tracks.push_back(track);
    return c;
}

// Built on the first call and shared from then on. The step counts in the tests are worked out
// from these lengths, so changing one here shifts when events, exits and loops are due.
const std::map<std::string, std::shared_ptr<const PoseClip>>& testClips() {
    static const std::map<std::string, std::shared_ptr<const PoseClip>> clips = {
        {"idle", clip("idle", 2.0f, true)},
        {"run", clip("run", 0.5f, true, 40.0f)},
        {"throw", clip("throw", 1.0f, false, -90.0f)},
        {"loop1", clip("loop1", 1.0f, true)},
    };
    return clips;
}

// Turns a document that is meant to be valid into a controller. Errors fail the calling test with
// their full description, and the caller then gets null.
std::shared_ptr<const AnimatorController> controllerFrom(const json& doc) {
    // A null result tells the reader that there is no such clip. The UnknownClip case further down
    // expects this to become an error at the state's "clip".
    auto result = readAnimatorController(doc, "Test", "Test.json", [](const std::string& name) {
        auto it = testClips().find(name);
        return it == testClips().end() ? nullptr : it->second;
    });
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so only
    // compiles in a void function.
    EXPECT_TRUE(result.ok()) << describe(result.errors());
    return result.ok() ? *result : nullptr;
}

// Shared by most tests below. "Speed" appears in no condition, so it can be changed freely without
// moving the state, and "Count" starts at 3, so the way to Looping stays shut until a test sets 9.
// Throw is left by its exit time, while Looping has no transition of its own and can only be left
// through the "any" one. The text is parsed during static initialisation, so a syntax error here
// stops the program before any test runs.
const json kController = json::parse(R"({
  "parameters": {
    "IsRun": {"type": "bool"},
    "Speed": {"type": "float", "default": 0.5},
    "Count": {"type": "int", "default": 3},
    "Jump": {"type": "trigger"}
  },
  "entry": "Idle",
  "states": [
    {"name": "Idle", "clip": "idle"},
    {"name": "Run", "clip": "run"},
    {"name": "Throw", "clip": "throw",
     "events": [{"time": 0.5, "function": "ThrowGernade"}, {"time": 1.0, "function": "ThrowGernadeEnd"}]},
    {"name": "Looping", "clip": "loop1", "events": [{"time": 0.25, "function": "Tagged", "argument": 7}]}
  ],
  "transitions": [
    {"from": "any", "to": "Run", "duration": 0.2, "conditions": [{"parameter": "IsRun", "is": true}]},
    {"from": "Run", "to": "Idle", "duration": 0, "conditions": [{"parameter": "IsRun", "is": false}]},
    {"from": "Idle", "to": "Throw", "duration": 0, "conditions": [{"parameter": "Jump"}]},
    {"from": "Throw", "to": "Idle", "duration": 0, "exitTime": 1.0},
    {"from": "Idle", "to": "Looping", "duration": 0, "conditions": [{"parameter": "Count", "equals": 9}]}
  ]
})");

class AnimatorTest : public ::testing::Test {
protected:
    // Captured messages are global and outlive a test. Several tests count them or expect none, so
    // each test starts from an empty list.
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        registerProbe();
    }

    // The skeleton is made before the animator is added, so the bones are there for its avatar to
    // bind. After a second call, probe refers to the second character only.
    Animator& makeAnimator(const std::string& name = "Soldier") {
        GameObject& body = test::makeCharacter(world, name);
        Animator& a = body.addComponent<Animator>();
        a.setController(controllerFrom(kController));
        probe = &body.addComponent<EventProbe>();
        probe->animator = &a;
        return a;
    }

    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 3}};
    EventProbe* probe = nullptr;
};

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    Animator& a = makeAnimator();
    EXPECT_FALSE(a.getBool("IsRun"));
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.5f);
    EXPECT_EQ(a.getInteger("Count"), 3);
    a.setBool("IsRun", true);
    a.setFloat("Speed", 2.5f);
    a.setInteger("Count", -4);
    EXPECT_TRUE(a.getBool("IsRun"));
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 2.5f);
    EXPECT_EQ(a.getInteger("Count"), -4);
    EXPECT_TRUE(log::captured().empty());
}

// Also covers a read: an unknown float yields 0 along with its warning.
TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOncePerNameAndChangesNothing) {
    Animator& a = makeAnimator("Soldier");
    for (int i = 0; i < 3; ++i) a.setBool("IsRunn", true);
    EXPECT_EQ(log::count("animator \"Soldier\": no parameter \"IsRunn\""), 1);
    EXPECT_FLOAT_EQ(a.getFloat("Nope"), 0.0f);
    EXPECT_EQ(log::count("animator \"Soldier\": no parameter \"Nope\""), 1);
    a.setBool("Speed", true);
    a.setBool("Speed", true);
    EXPECT_EQ(log::count("animator \"Soldier\": parameter \"Speed\" is a float, not a bool"), 1);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.5f);
    // Six bad calls were made (three, one and two) on three names, which gives three lines. The
    // valid reads of "Speed" add none.
    EXPECT_EQ(log::captured().size(), 3u);
}

// Both animators damp towards 1 with the same 0.2 s smoothing time and differ only in step length,
// so a formula that depends on the frame rate would drive the two values apart.
TEST_F(AnimatorTest, DampedFloatEndsAtTheSameValueAtThirtyAndAHundredAndTwentyFramesPerSecond) {
    Animator& slow = makeAnimator("Slow");
    Animator& fast = makeAnimator("Fast");
    for (const int frames : {6, 18, 60}) { // 0.2, 0.6 and 2 seconds at 30 fps
        // The overload without damping sets the value at once, so each round starts from 0 again
        // and does not continue the one before.
        slow.setFloat("Speed", 0.0f);
        fast.setFloat("Speed", 0.0f);
        for (int i = 0; i < frames; ++i) slow.setFloat("Speed", 1.0f, 0.2f, 1.0f / 30.0f);
        // Four times the frames at a quarter of the step cover the same time: 18 frames at 1/30 s
        // and 72 at 1/120 s are both 0.6 s.
        for (int i = 0; i < frames * 4; ++i) fast.setFloat("Speed", 1.0f, 0.2f, 1.0f / 120.0f);
        const float s = slow.getFloat("Speed");
        EXPECT_NEAR(s, fast.getFloat("Speed"), 1e-4f) << "after " << frames << " frames at 30 fps";
        EXPECT_GT(s, 0.0f);
        EXPECT_LE(s, 1.0f) << "critically damped: never past the target";
    }
    // The last round lasted 2 s, ten times the smoothing time, so the value has practically
    // arrived.
    EXPECT_NEAR(slow.getFloat("Speed"), 1.0f, 1e-3f);
}

TEST_F(AnimatorTest, AnyStateTransitionBlendsForItsDurationAndDoesNotRestartItsTarget) {
    Animator& a = makeAnimator();
    world.step(0.1f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.setBool("IsRun", true);
    // One step of 0.1 s is half of the 0.2 s blend, so the animator is caught between the two
    // states. The next step completes it.
    world.step(0.1f);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.nextStateName(), "Run");
    world.step(0.1f);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Run");
    const float before = a.normalizedTime();
    // Half a second in a 0.5 s clip adds 1.0 to the normalised time, which keeps counting across
    // loops. IsRun is still true here, so an "any" transition that could target its own state
    // would restart Run and the difference would come out smaller.
    world.runFrames(5, 0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_NEAR(a.normalizedTime() - before, 5 * 0.1f / 0.5f, 1e-4f) << "still true, but no transition to itself";
    a.setBool("IsRun", false);
    // This transition has a duration of 0, so a single step is enough to arrive.
    world.step(0.1f);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    Animator& a = makeAnimator();
    a.setTrigger("Jump");
    world.step(0.02f);
    EXPECT_EQ(a.currentStateName(), "Throw");
    // Sixty frames are 1.2 s, longer than the 1 s clip whose exit time is 1.0. Had the trigger
    // stayed set, Idle would go straight back to Throw in the frames that follow.
    world.runFrames(60, 0.02f); // past the exit time, back in Idle
    EXPECT_EQ(a.currentStateName(), "Idle");
    world.runFrames(5, 0.02f);
    EXPECT_EQ(a.currentStateName(), "Idle") << "the trigger was used up";
    a.setTrigger("Jump");
    // Reset before any step has looked at it, so the trigger must leave no trace.
    a.resetTrigger("Jump");
    world.step(0.02f);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, IntegerConditionAndDisabledAnimatorDoesNotAdvance) {
    Animator& a = makeAnimator();
    a.setInteger("Count", 9);
    world.step(0.02f);
    EXPECT_EQ(a.currentStateName(), "Looping");
    const float t = a.normalizedTime();
    a.setEnabled(false);
    // These 0.2 s would add 0.2 to the normalised time of the 1 s clip if the disabled animator
    // still ran.
    world.runFrames(10, 0.02f);
    EXPECT_FLOAT_EQ(a.normalizedTime(), t);
}

// Int conditions compare as ints over the whole range: as floats, INT_MAX would not convert back and
// neighbours above 2^24 would compare equal.
struct IntCondition {
    // Becomes part of the test's name through the lambda at the end of the suite, so it must be
    // unique and made of letters, digits or underscores.
    const char* name;
    const char* condition; // on the int parameter "N"
    int value;
    bool fires;
};

class IntConditionTest : public ::testing::TestWithParam<IntCondition> {};

// Goes from A to B with no blend, so one step decides and the state's name gives the answer. The
// document has no "entry"; the cases that do not fire rely on the first state, A, being the start.
TEST_P(IntConditionTest, ComparesTheValueExactly) {
    const IntCondition& c = GetParam();
    World world;
    Animator& a = test::makeCharacter(world, "Counter").addComponent<Animator>();
    // The text breaks off inside an open condition object. The case's fragment, such as "equals":
    // 5, supplies the comparison, and the tail closes the condition, its list, the transition, its
    // list and the document.
    a.setController(controllerFrom(
        json::parse(std::string(R"({"parameters": {"N": {"type": "int"}}, "states": [{"name": "A", "clip": "idle"},
                       {"name": "B", "clip": "idle"}], "transitions": [{"from": "A", "to": "B", "duration": 0,
                       "conditions": [{"parameter": "N", )") +
                    c.condition + "}]}]}")));
    a.setInteger("N", c.value);
    world.step(0.02f);
    EXPECT_EQ(a.currentStateName(), c.fires ? "B" : "A");
}

// 2^24 is 16777216, and 16777217 rounds to that same value as a float. Compared as floats,
// EqualsAbove2To24 would fire and the "greater" and "less" cases would not. The smallest int is
// written as a subtraction because 2147483648 on its own does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntConditionTest,
    ::testing::Values(IntCondition{"EqualsTheLargestInt", R"("equals": 2147483647)", 2147483647, true},
                      IntCondition{"EqualsNotItsNeighbour", R"("equals": 2147483647)", 2147483646, false},
                      IntCondition{"NotEqualsTheSmallestInt", R"("notEquals": -2147483648)", -2147483647 - 1, false},
                      IntCondition{"EqualsAbove2To24", R"("equals": 16777217)", 16777216, false},
                      IntCondition{"GreaterAbove2To24", R"("greater": 16777216)", 16777217, true},
                      IntCondition{"LessAbove2To24", R"("less": 16777217)", 16777216, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, ClipEventsOfAClipThatDoesNotLoopFireOnceAtTheirTimes) {
    Animator& a = makeAnimator();
    a.setTrigger("Jump");
    world.runFrames(24, 0.02f); // 0.48 s into the 1 s clip
    EXPECT_TRUE(probe->calls.empty());
    // Two more frames reach 0.52 s and so pass the event at 0.5. ASSERT follows because the next
    // check indexes the first recorded time.
    world.runFrames(2, 0.02f);
    ASSERT_EQ(probe->calls, (std::vector<std::string>{"release"}));
    // Events are delivered during a step, so one can arrive up to a frame late: 0.02 s is 0.02 of
    // this 1 s clip, plus a little for rounding.
    EXPECT_NEAR(probe->timesAtCall[0], 0.5f, 0.021f);
    world.runFrames(100, 0.02f);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"release", "end"})) << "once per pass, and one pass";
    // The end event and the exit time both lie at 1.0. A time of at least 1 shows that the event
    // came while Throw was still current; after the switch the time would be that of Idle, freshly
    // entered.
    EXPECT_GE(probe->timesAtCall[1], 1.0f);
}

TEST_F(AnimatorTest, ClipEventsOfALoopingClipFireOncePerLoopWithTheirArgument) {
    Animator& a = makeAnimator();
    a.setInteger("Count", 9);
    world.step(0.02f); // enters Looping
    // Ten frames are 0.2 s, just short of the event at 0.25 of a 1 s clip.
    world.runFrames(10, 0.02f);
    EXPECT_TRUE(probe->calls.empty());
    world.runFrames(5, 0.02f); // 0.3 s into the pass
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"tagged 7"}));
    // Runs from 0.3 s to 2.3 s into the state, crossing the event at 1.25 and 2.25, so one call
    // becomes three.
    world.runSeconds(2.0, 0.02f);
    EXPECT_EQ(probe->calls.size(), 3u);
    // A step longer than a pass still calls the event once for each pass it crossed.
    a.advance(2.0f);
    EXPECT_EQ(probe->calls.size(), 5u);
}

// Built by hand and not with makeAnimator(), which would add a probe to receive the event. In 3 s
// the event falls due at about 0.25, 1.25 and 2.25 s, yet only one line may be logged.
TEST_F(AnimatorTest, EventWithoutAReceiverWarnsOnce) {
    GameObject& body = test::makeCharacter(world, "Mute");
    Animator& a = body.addComponent<Animator>();
    a.setController(controllerFrom(kController));
    a.setInteger("Count", 9);
    world.runSeconds(3.0, 0.02f);
    EXPECT_EQ(log::count("animator \"Mute\": no operation \"Tagged\" on its object for the event of state \"Looping\""),
              1);
}

TEST_F(AnimatorTest, StatesTurnTheBonesOfTheAvatarRelativeToTheirRestPose) {
    Animator& a = makeAnimator();
    Transform* arm = a.boneTransform(Bone::LeftUpperArm);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(a.avatar().boundCount(), kBoneCount);
    // A copy taken before the first step, while the arm has not been animated yet. The later angle
    // is measured from it.
    const glm::quat rest = arm->localRotation();
    a.setBool("IsRun", true);
    world.runFrames(10, 0.02f); // through the blend, 0.25 s into a 0.5 s clip of 0 to 40 degrees
    EXPECT_EQ(a.currentStateName(), "Run");
    const float turned = angle(rest, arm->localRotation());
    EXPECT_GT(turned, 5.0f);
    // 40 degrees is the clip's last key, so a larger turn would mean that the pose was applied on
    // top of an earlier one and not on the rest pose.
    EXPECT_LT(turned, 40.0f);
    // The clips have a track for the left upper arm only, so the head must keep the offset that
    // makeCharacter() gave it.
    EXPECT_EQ(a.boneTransform(Bone::Head)->localPosition(), glm::vec3(0.0f, 0.1f, 0.0f))
        << "unanimated bones stay at rest";
}

TEST_F(AnimatorTest, AnAnimatorThatTakesOverAnAvatarMovesTheOtherModelsBones) {
    GameObject& body = world.createObject("Body"); // the falling body: no bones of its own
    Animator& bodyAnimator = body.addComponent<Animator>();
    bodyAnimator.setController(controllerFrom(kController));
    GameObject& diver = test::makeCharacter(world, "Diver");
    Animator& diverAnimator = diver.addComponent<Animator>();
    diverAnimator.setController(controllerFrom(kController));
    // Switched off so that any movement of the arm seen below can only come from the other
    // animator.
    diverAnimator.setEnabled(false);
    EXPECT_EQ(bodyAnimator.avatar().boundCount(), 0u);

    // The bindings move and are not shared: the diver's avatar ends up with none, and the body's
    // animator resolves bones to the diver's own transforms while keeping its own controller and
    // parameters.
    bodyAnimator.takeOverAvatar(diverAnimator);
    EXPECT_EQ(diverAnimator.avatar().boundCount(), 0u);
    Transform* arm = bodyAnimator.boneTransform(Bone::LeftUpperArm);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm, diver.transform().find("Hips/Spine/Chest/LeftUpperArm"));
    EXPECT_TRUE(arm->isChildOf(diver.transform()));
    const glm::quat rest = arm->localRotation();
    bodyAnimator.setBool("IsRun", true);
    world.runFrames(10, 0.02f);
    EXPECT_GT(angle(rest, arm->localRotation()), 5.0f);
}

// Uses a world of its own, because the fixture's has no AnimLibrary to find a controller by name.
TEST_F(AnimatorTest, ShippedSoldierControllerCallsTheGrenadeEventsOfTheThrow) {
    World shipped{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
    shipped.addSystem<AnimLibrary>(std::filesystem::path(DF_SOURCE_DIR) / "assets");
    GameObject& enemy = test::makeCharacter(shipped, "Enemy");
    Animator& a = enemy.addComponent<Animator>();
    a.setControllerName("Soldier");
    EventProbe& p = enemy.addComponent<EventProbe>();
    ASSERT_NE(a.controller(), nullptr) << "awake loads the controller through the library";
    // The names must match the shipped file, odd spellings included. Setting an undeclared one
    // would log a warning, and the check for an empty log at the end would then fail.
    for (const char* flag : {"IsRun", "IsShooting", "IsHited", "IsIdel", "IsWalk"}) a.setBool(flag, false);
    a.setBool("IsGernade", true);
    shipped.runSeconds(0.5, 0.02f);
    EXPECT_EQ(a.currentStateName(), "Throw");
    EXPECT_TRUE(p.calls.empty());
    shipped.runSeconds(0.3, 0.02f);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"release"}));
    // IsGernade stays true throughout, yet each event may arrive only once.
    shipped.runSeconds(1.0, 0.02f);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"release", "end"}));
    // The streamed text is evaluated only when the check fails, which is when the log has a first
    // entry to read.
    EXPECT_TRUE(log::captured().empty()) << log::captured().front().text;
}

struct BrokenController {
    const char* name;
    const char* json;
    // JSON Pointer to the offending value, with list items counted from 0: "/states/0/clip" is the
    // clip of the first state.
    const char* location;
};

class BrokenControllerTest : public ::testing::TestWithParam<BrokenController> {};

// Only the first error is compared, so a new case should contain a single fault or its location
// becomes a matter of reading order.
TEST_P(BrokenControllerTest, IsRefusedWithTheErrorAtItsPointer) {
    const BrokenController& c = GetParam();
    auto result = readAnimatorController(json::parse(c.json), "Bad", "assets/anim/Bad.json", [](const std::string& n) {
        auto it = testClips().find(n);
        return it == testClips().end() ? nullptr : it->second;
    });
    ASSERT_FALSE(result.ok());
    ASSERT_FALSE(result.errors().empty());
    EXPECT_EQ(result.errors().front().location, c.location) << describe(result.errors());
    EXPECT_EQ(result.errors().front().file, "assets/anim/Bad.json");
}

// Some cases depend on their numbers. The "idle" clip lasts 2 s, so refusing an event at 1.5 shows
// that event times are fractions of the clip, not seconds. 4294967297 is 2^32 + 1 and would wrap
// to a harmless-looking 1 in 32 bits, and 1e39 is above the largest float, about 3.4e38. The
// transition that would always fire has neither a condition nor an exit time, whereas the one to
// an unknown state has an exit time so that only its target is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenControllerTest,
    ::testing::Values(
        BrokenController{"UnknownClip", R"({"states": [{"name": "A", "clip": "nope"}]})", "/states/0/clip"},
        BrokenController{"NoStates", R"({"states": []})", "/states"},
        BrokenController{"BadParameterType",
                         R"({"parameters": {"X": {"type": "string"}}, "states": [{"name": "A", "clip": "idle"}]})",
                         "/parameters/X/type"},
        BrokenController{
            "TransitionToUnknownState",
            R"({"states": [{"name": "A", "clip": "idle"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
            "/transitions/0/to"},
        BrokenController{
            "ConditionOnUnknownParameter",
            R"({"states": [{"name": "A", "clip": "idle"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "Q", "is": true}]}]})",
            "/transitions/0/conditions/0/parameter"},
        BrokenController{
            "GreaterOnABool",
            R"({"parameters": {"B": {"type": "bool"}}, "states": [{"name": "A", "clip": "idle"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "B", "greater": 1}]}]})",
            "/transitions/0/conditions/0/greater"},
        BrokenController{
            "TransitionThatWouldAlwaysFire",
            R"({"states": [{"name": "A", "clip": "idle"}, {"name": "B", "clip": "idle"}], "transitions": [{"from": "A", "to": "B"}]})",
            "/transitions/0"},
        BrokenController{"EventOutsideTheClip",
                         R"({"states": [{"name": "A", "clip": "idle", "events": [{"time": 1.5, "function": "F"}]}]})",
                         "/states/0/events/0/time"},
        BrokenController{"UnknownKey", R"({"states": [{"name": "A", "clip": "idle", "sped": 2}]})", "/states/0/sped"},
        BrokenController{
            "EventArgumentBeyondAnInt",
            R"({"states": [{"name": "A", "clip": "idle", "events": [{"time": 0.5, "function": "F", "argument": 4294967297}]}]})",
            "/states/0/events/0/argument"},
        BrokenController{
            "EventArgumentBeyondAFloat",
            R"({"states": [{"name": "A", "clip": "idle", "events": [{"time": 0.5, "function": "F", "argument": 1e39}]}]})",
            "/states/0/events/0/argument"},
        BrokenController{
            "BlendOnABool",
            R"({"parameters": {"B": {"type": "bool"}}, "states": [{"name": "A", "blend": {"parameter": "B", "clips": [{"clip": "idle", "threshold": 0}]}}]})",
            "/states/0/blend/parameter"}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the operations through the type registry by name, the route a binding in a file takes. The
// object has no bones, which parameters and states do not need.
TEST(AnimatorBindingTest, OperationsBoundInFilesSetParameters) {
    log::setEcho(false);
    registerAnimTypes(TypeRegistry::global());
    World world;
    GameObject& o = world.createObject("Bound");
    Animator& a = o.addComponent<Animator>();
    a.setController(controllerFrom(kController));
    const TypeInfo* type = TypeRegistry::global().find("Animator");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(a.typeInfo(), type);
    type->operation("setBoolTrue")->invoke(a, Argument("IsRun"));
    EXPECT_TRUE(a.getBool("IsRun"));
    // The state is checked without a step in between, so play has to switch at once and not wait
    // for the next update.
    type->operation("play")->invoke(a, Argument("Throw"));
    EXPECT_EQ(a.currentStateName(), "Throw");
}

} // namespace
} // namespace df
