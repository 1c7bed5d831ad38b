// Timed routines: scaled against real waits, frame and physics waits, start order, and their end with the
// owner's object.
#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace df {
namespace {

// Tiny but not zero: at this scale 2 s of real time advance scaled time by only 0.0000002 s, so a
// scaled wait of 0.5 s makes practically no progress.
constexpr float kPause = 0.0000001f;

// Each routine appends to events as it passes its waits, so the tests read both what ran and in
// which order from one list.
struct Waiter : Behaviour {
    std::vector<std::string> events;
    int* unwound = nullptr; // outside the behaviour, so that it can be read after the behaviour is gone

    // Counts in its destructor, so a routine ended while suspended is counted just like one that
    // runs to its end.
    struct Guard {
        int* count;
        ~Guard() { ++*count; }
    };

    // The label is taken by value because the coroutine keeps its own copy across the wait; a
    // reference to the caller's temporary would dangle by the time it is pushed.
    Routine scaled(double seconds, std::string label) {
        co_await waitSeconds(seconds);
        events.push_back(label);
    }
    Routine real(double seconds, std::string label) {
        co_await waitRealSeconds(seconds);
        events.push_back(label);
    }
    Routine frames(int count, std::string label) {
        // unwound must point to a counter before this routine starts, since the guard's destructor
        // writes through it.
        Guard guard{unwound};
        for (int i = 0; i < count; ++i) {
            co_await nextFrame();
            events.push_back(label + std::to_string(i));
        }
    }
    Routine physics(std::string label) {
        co_await nextPhysicsStep();
        // The count is read after the wait, so the event names the physics step that resumed the
        // routine.
        events.push_back(label + "@" + std::to_string(world().time().fixedStepCount()));
    }
    Routine immediate() {
        events.push_back("ran at once");
        co_await nextFrame();
        events.push_back("next frame");
    }
    // A repeating routine ends each run by starting a fresh run of itself.
    Routine repeating(int runsLeft) {
        // The count is tested after the run: 3 gives runs with 3, 2 and 1 left, and the last
        // starts no successor.
        co_await waitSeconds(0.1);
        events.push_back("run");
        if (runsLeft > 1) startRoutine(repeating(runsLeft - 1));
    }
    Routine selfDeactivating() {
        co_await nextFrame();
        events.push_back("before");
        // The routine is still executing here, so its frame has to survive until the next
        // co_await; only there can it be ended.
        gameObject().setActive(false);
        events.push_back("after, same run");
        co_await nextFrame();
        events.push_back("never");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        // Messages left by an earlier test would otherwise satisfy a log::contains check.
        log::clearCaptured();
        w.unwound = &unwound;
    }
    int unwound = 0; // outlives the world, whose destruction unwinds what is left
    // The declaration order matters: object is created from world and w from object.
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
    GameObject& object = world.createObject("owner");
    Waiter& w = object.addComponent<Waiter>();
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnce) {
    w.startRoutine(w.immediate());
    EXPECT_EQ(w.events, (std::vector<std::string>{"ran at once"}));
    world.step(0.016f);
    EXPECT_EQ(w.events.back(), "next frame");
}

TEST_F(RoutineTest, PauseTimeScaleFreezesScaledWaitsButNotRealOnes) {
    world.time().setTimeScale(kPause);
    w.startRoutine(w.scaled(0.5, "scaled"));
    w.startRoutine(w.real(0.5, "real"));
    world.runSeconds(2.0, 0.02f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"real"}));
    world.time().setTimeScale(1.0f);
    // The wait still needs practically its whole 0.5 s, or 25 frames of 0.02 s; 0.52 s leaves one
    // frame for rounding.
    world.runSeconds(0.52, 0.02f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, ScaledWaitEndsInTheFrameItsTimeIsReached) {
    w.startRoutine(w.scaled(2.0, "done"));
    world.runFrames(99, 0.02f);
    EXPECT_TRUE(w.events.empty());
    world.step(0.02f); // 100 frames of 0.02 s make 2 s, rounding notwithstanding
    EXPECT_EQ(w.events, (std::vector<std::string>{"done"}));
}

TEST_F(RoutineTest, ScaledWaitFollowsTheTimeScale) {
    world.time().setTimeScale(0.5f);
    w.startRoutine(w.scaled(1.0, "done"));
    // At half speed 1.9 s yield 0.95 s of scaled time, short of the wait; the 0.12 s below bring
    // it to 1.01 s.
    world.runSeconds(1.9, 0.02f);
    EXPECT_TRUE(w.events.empty());
    world.runSeconds(0.12, 0.02f);
    EXPECT_EQ(w.events.size(), 1u);
}

TEST_F(RoutineTest, FrameWaitsResumeOncePerFrameInStartOrder) {
    w.startRoutine(w.frames(2, "a"));
    w.startRoutine(w.frames(2, "b"));
    world.step(0.016f);
    world.step(0.016f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
}

TEST_F(RoutineTest, PhysicsWaitResumesInTheNextPhysicsStep) {
    // Completes physics step 1. The two half steps of 0.01 s after the start then add up to step
    // 2, hence "p@2".
    world.step(0.02f);
    w.startRoutine(w.physics("p"));
    world.step(0.01f); // no whole step yet
    EXPECT_TRUE(w.events.empty());
    world.step(0.01f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"p@2"}));
}

TEST_F(RoutineTest, DeactivationEndsRoutinesAndUnwindsTheirLocals) {
    w.startRoutine(w.frames(10, "f"));
    world.step(0.016f);
    object.setActive(false);
    // Checked without another world step: deactivation unwinds the suspended routine immediately,
    // unlike destroy(), which waits for the end of the frame.
    EXPECT_EQ(unwound, 1);
    EXPECT_FALSE(w.hasRoutines());
    object.setActive(true);
    world.runFrames(3, 0.016f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"f0"})) << "activating again does not bring them back";
}

TEST_F(RoutineTest, DisablingTheBehaviourKeepsItsRoutines) {
    w.startRoutine(w.frames(2, "f"));
    // Only the object's active state ends routines; a disabled behaviour's routine still gets both
    // of its frames.
    w.setEnabled(false);
    world.runFrames(2, 0.016f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"f0", "f1"}));
}

TEST_F(RoutineTest, DestructionEndsRoutines) {
    w.startRoutine(w.frames(10, "f"));
    world.destroy(object);
    EXPECT_EQ(unwound, 0) << "alive until the end of the frame";
    // The behaviour is gone after this step, so the checks below read only the fixture's counter
    // and the world, not w.
    world.step(0.016f);
    EXPECT_EQ(unwound, 1);
    world.runFrames(3, 0.016f);
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnerFinishesThatRunOnly) {
    w.startRoutine(w.selfDeactivating());
    // The first frame reaches the deactivation; the other two would record "never" if the routine
    // were still resumed.
    world.runFrames(3, 0.016f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"before", "after, same run"}));
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, RoutineRestartingItselfRunsAgainAndEnds) {
    w.startRoutine(w.repeating(3));
    // Three waits of 0.1 s fit well within 1 s, so a run too many would show up in the events.
    world.runSeconds(1.0, 0.02f);
    EXPECT_EQ(w.events, (std::vector<std::string>{"run", "run", "run"}));
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    object.setActive(false);
    w.startRoutine(w.immediate());
    // Even the part before the first wait must not run, though it normally does so during
    // startRoutine.
    EXPECT_TRUE(w.events.empty());
    EXPECT_TRUE(log::contains("routine not started: object \"owner\" is inactive"));
}

} // namespace
} // namespace df
