// Behaviour lifecycle: creation, enable, start, steps, disable and destruction, and the activation rules.
#include "support/recorder.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

namespace df {
namespace {

using test::Journal;
using test::Recorder;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { log::setEcho(false); }
    Journal journal; // outlives the world, whose destruction still writes to it
    // The frame lengths in these tests are chosen against this fixed step: a frame of 0.02 seconds
    // holds one physics step.
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
};

TEST_F(LifecycleTest, FrameRunsStepsInTheEngineOrder) {
    GameObject& a = world.createObject("a");
    a.addComponent<Recorder>(journal, "a");
    GameObject& b = world.createObject("b");
    b.addComponent<Recorder>(journal, "b");
    // Creation and enabling run inside addComponent itself, before any frame, so a is finished
    // before b exists. In the frames below each phase instead visits both objects before the next
    // phase begins.
    EXPECT_EQ(journal, (Journal{"a.awake", "a.enable", "b.awake", "b.enable"}));
    journal.clear();

    world.step(0.02f); // exactly one physics step
    EXPECT_EQ(journal, (Journal{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}))
        << "physics steps only run for started behaviours, so the first frame has none";
    journal.clear();

    world.step(0.02f);
    EXPECT_EQ(journal, (Journal{"a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowTheAccumulatedScaledTime) {
    GameObject& a = world.createObject("a");
    a.addComponent<Recorder>(journal, "a");
    // A frame of no length lets the behaviour start without adding time, so the counts that follow
    // begin from an empty remainder.
    world.step(0.0f);
    journal.clear();
    world.step(0.05f); // two whole steps, a remainder of 0.01
    EXPECT_EQ(test::only(journal, ".fixed").size(), 2u);
    journal.clear();
    world.step(0.01f); // the remainder completes a third
    EXPECT_EQ(test::only(journal, ".fixed").size(), 1u);
    journal.clear();
    // The 1000 frames add up to 20 seconds, which this scale shrinks to 0.000002, far short of the
    // 0.02 that one physics step needs.
    world.time().setTimeScale(0.0000001f);
    world.runFrames(1000, 0.02f);
    EXPECT_TRUE(test::only(journal, ".fixed").empty()) << "the pause time scale freezes physics";
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActiveInTheHierarchy) {
    GameObject& parent = world.createObject("parent");
    // The parent is switched off before the child gets its component; on an active object the
    // creation hooks would already have run.
    parent.setActive(false);
    GameObject& child = world.createObject("child", &parent);
    child.addComponent<Recorder>(journal, "child");
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(journal.empty()) << "no creation under an inactive parent";

    parent.setActive(true);
    EXPECT_EQ(journal, (Journal{"child.awake", "child.enable"}));
    journal.clear();

    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(journal, (Journal{"child.disable", "child.enable"})) << "creation runs once";
}

TEST_F(LifecycleTest, ActivationWalksTheTreeInOrder) {
    GameObject& root = world.createObject("root");
    root.setActive(false);
    for (const char* name : {"x", "y"}) {
        GameObject& c = world.createObject(name, &root);
        c.addComponent<Recorder>(journal, std::string(name) + "1");
        c.addComponent<Recorder>(journal, std::string(name) + "2");
    }
    // The root's recorder is added last but must wake first. The order comes from the tree: a
    // parent before its children, children as they were created, and components on one object as
    // they were added.
    root.addComponent<Recorder>(journal, "root");
    root.setActive(true);
    EXPECT_EQ(test::only(journal, ".awake"), (Journal{"root.awake", "x1.awake", "x2.awake", "y1.awake", "y2.awake"}));
}

TEST_F(LifecycleTest, WholeSubtreeReadsActiveBeforeTheFirstHook) {
    // Both flags begin at the opposite of the value expected, so a hook that never runs fails the
    // test instead of passing unnoticed.
    struct Watcher : Behaviour {
        Handle<GameObject> child;
        bool childActiveAtAwake = false;
        bool childActiveAtDisable = true;
        void awake() override { childActiveAtAwake = child->activeInHierarchy(); }
        void onDisable() override { childActiveAtDisable = child->activeInHierarchy(); }
    };
    GameObject& level = world.createObject("level");
    level.setActive(false);
    auto& watcher = level.addComponent<Watcher>();
    // Setting the handle after addComponent works only because the level is inactive: awake, which
    // follows the handle, is held back until setActive(true).
    watcher.child = world.createObject("enemies", &level);
    level.setActive(true);
    EXPECT_TRUE(watcher.childActiveAtAwake) << "a level's setup sees the objects under it as active";
    level.setActive(false);
    EXPECT_FALSE(watcher.childActiveAtDisable);
}

TEST_F(LifecycleTest, DisabledBehaviourSkipsStepsAndStartsWhenFirstEnabled) {
    GameObject& a = world.createObject("a");
    auto& r = a.addComponent<Recorder>(journal, "a");
    r.setEnabled(false);
    world.runFrames(3, 0.02f);
    // Disabling takes effect at once, before the first frame, so the three frames add nothing, not
    // even a start.
    EXPECT_EQ(journal, (Journal{"a.awake", "a.enable", "a.disable"}));
    journal.clear();

    r.setEnabled(true);
    world.step(0.02f);
    // The enable line comes straight from setEnabled, the rest from the frame. There is no fixed
    // line, because physics steps skip a behaviour that has not started yet.
    EXPECT_EQ(journal, (Journal{"a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, BehaviourAddedDuringUpdateStartsNextFrame) {
    struct Adder : Behaviour {
        Journal* journal = nullptr;
        bool added = false;
        void update() override {
            if (added) return;
            // The flag goes up before the component is added, so later frames leave the object
            // alone and the journal holds a single late-comer.
            added = true;
            gameObject().addComponent<Recorder>(*journal, "late-comer");
        }
    };
    GameObject& a = world.createObject("a");
    // The pointer can be filled in after the component is added, since it is first read in update.
    a.addComponent<Adder>().journal = &journal;
    world.step(0.02f);
    // The newcomer wakes inside the running update, but it gets neither a start nor a late step in
    // that same frame.
    EXPECT_EQ(journal, (Journal{"late-comer.awake", "late-comer.enable"}));
    journal.clear();
    world.step(0.02f);
    EXPECT_EQ(journal, (Journal{"late-comer.start", "late-comer.update", "late-comer.late"}));
}

TEST_F(LifecycleTest, OnlyOverriddenStepsAreWalked) {
    struct Quiet : Behaviour {};
    struct Ticker : Behaviour {
        int updates = 0;
        void update() override { ++updates; }
    };
    GameObject& a = world.createObject("a");
    a.addComponent<Quiet>();
    auto& t = a.addComponent<Ticker>();
    world.runFrames(4, 0.02f);
    EXPECT_EQ(t.updates, 4);
    EXPECT_EQ(detail::hookBits<Quiet>(), 0);
    EXPECT_EQ(detail::hookBits<Ticker>(), detail::kHookUpdate);
    // Recorder also writes awake, enable and start lines, yet its bits name just the three
    // per-frame steps. Those bits are worked out from the type, with no object needed.
    EXPECT_EQ(detail::hookBits<Recorder>(), detail::kHookUpdate | detail::kHookLateUpdate | detail::kHookFixedUpdate);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& off = world.createObject("off");
    off.setActive(false);
    GameObject& a = world.createObject("a");
    a.addComponent<Recorder>(journal, "a");
    journal.clear();
    // No setActive call is made on a: moving its transform under an inactive parent is enough to
    // disable it, and the null parent below, which makes it a root again, brings it back.
    a.transform().setParent(&off.transform());
    EXPECT_FALSE(a.activeInHierarchy());
    EXPECT_EQ(journal, (Journal{"a.disable"}));
    a.transform().setParent(nullptr);
    EXPECT_TRUE(a.activeInHierarchy());
}

TEST_F(LifecycleTest, BatchHoldsHooksUntilEverythingIsBuilt) {
    struct Peer : Behaviour {
        Handle<GameObject> other;
        bool sawOtherAtAwake = false;
        void awake() override { sawOtherAtAwake = static_cast<bool>(other); }
    };
    // Until endBatch, addComponent does not call awake, even though a is active. That gap is what
    // lets `other` be set to an object created after the peer; outside a batch awake would run
    // first and find the handle still empty.
    world.beginBatch();
    GameObject& a = world.createObject("a");
    auto& peer = a.addComponent<Peer>();
    EXPECT_FALSE(peer.awakened());
    GameObject& b = world.createObject("b");
    peer.other = b;
    world.endBatch();
    EXPECT_TRUE(peer.awakened());
    EXPECT_TRUE(peer.sawOtherAtAwake);
}

} // namespace
} // namespace df
