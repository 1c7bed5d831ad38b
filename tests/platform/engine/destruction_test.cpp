// Deferred destruction, handles that read as empty, and finding objects and components.
#include "support/recorder.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

namespace df {
namespace {

using test::Journal;
using test::Recorder;

class DestructionTest : public ::testing::Test {
protected:
    void SetUp() override { log::setEcho(false); }
    Journal journal; // outlives the world, whose destruction still writes to it
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
};

TEST_F(DestructionTest, DestructionWaitsForTheEndOfTheFrame) {
    // Destroys its victim from inside an update, while the frame is still running, which is the
    // case that deferring has to handle.
    struct Killer : Behaviour {
        Handle<GameObject> victim;
        bool victimSeenAfterDestroy = false;
        void update() override {
            // In the second step the victim is gone and its handle reads as empty, so destroy is
            // not called on it again.
            if (!victim) return;
            world().destroy(*victim);
            victimSeenAfterDestroy = static_cast<bool>(victim);
        }
    };
    GameObject& victim = world.createObject("victim");
    victim.addComponent<Recorder>(journal, "v");
    GameObject& child = world.createObject("child", &victim);
    // Taken before the step, because the plain references to victim and child dangle afterwards
    // and only handles can still be asked.
    Handle<GameObject> childHandle = child;
    Handle<Recorder> recorder = victim.getComponent<Recorder>();
    world.createObject("killer").addComponent<Killer>().victim = victim;

    world.step(0.02f);
    EXPECT_FALSE(recorder);
    EXPECT_FALSE(childHandle) << "children go with their object";
    EXPECT_EQ(journal.back(), "v.destroy");
    world.step(0.02f);
    EXPECT_EQ(test::only(journal, ".update").size(), 1u) << "a destroyed behaviour is not stepped again";
    EXPECT_EQ(world.find("victim"), nullptr);
}

TEST_F(DestructionTest, DelayedDestructionCountsGameTime) {
    GameObject& o = world.createObject("o");
    Handle<GameObject> h = o;
    world.destroy(o, 0.5f);
    // 0.48 s is 24 frames of 0.02 s, still short of 0.5. Two more reach 0.52, so the result does
    // not hang on how the sum rounds at frame 25.
    world.runSeconds(0.48, 0.02f);
    EXPECT_TRUE(h);
    world.runFrames(2, 0.02f);
    EXPECT_FALSE(h);
}

TEST_F(DestructionTest, HandleStaysEmptyWhenTheSlotIsReused) {
    Handle<GameObject> old = world.createObject("first");
    world.destroy(*old);
    world.step(0.02f);
    GameObject& next = world.createObject("second");
    // The second object may take over the freed slot, and the old handle must not come to life
    // again by pointing at it.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Handle<GameObject>(next));
}

TEST_F(DestructionTest, DestroyingAComponentLeavesItsObject) {
    GameObject& o = world.createObject("o");
    auto& r = o.addComponent<Recorder>(journal, "r");
    world.destroy(r);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr) << "a component being destroyed is no longer found";
    world.step(0.02f);
    // No update is recorded although a frame ran: the component was marked for destruction before
    // its first frame. Disable still comes before destroy.
    EXPECT_EQ(journal, (Journal{"r.awake", "r.enable", "r.disable", "r.destroy"}));
    EXPECT_EQ(o.componentCount(), 0u);
    EXPECT_NE(world.find("o"), nullptr);
}

// A one-per-scene registry of the kind the game keeps: a second one removes itself when created.
struct Registry : Behaviour {
    // Shared by every world in the process, so the test resets it before creating a registry.
    static inline Handle<Registry> instance;
    void awake() override {
        // A handle to a destroyed registry reads as empty, so a later one can take its place.
        if (instance && instance.get() != this) {
            // The early return keeps instance on the first registry, while this one stays around
            // until the frame ends.
            world().destroy(*this);
            return;
        }
        instance = this;
    }
    int ticks = 0;
    void update() override { ++ticks; }
};

TEST_F(DestructionTest, SecondSingletonRemovesItselfWhenCreated) {
    Registry::instance.reset();
    auto& first = world.createObject("a").addComponent<Registry>();
    auto& second = world.createObject("b").addComponent<Registry>();
    Handle<Registry> secondHandle = second;
    world.step(0.02f);
    EXPECT_EQ(Registry::instance.get(), &first);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(first.ticks, 1);
}

TEST_F(DestructionTest, FindsByNameTagTypeAndAmongInactiveChildren) {
    GameObject& player = world.createObject("Player");
    player.setTag("Player");
    GameObject& gun = world.createObject("Gun", &player);
    gun.addComponent<Recorder>(journal, "gun");
    GameObject& spare = world.createObject("Spare", &player);
    spare.addComponent<Recorder>(journal, "spare");
    spare.setActive(false);

    EXPECT_EQ(world.findWithTag("Player"), &player);
    EXPECT_EQ(world.find("Player/Gun"), &gun);
    EXPECT_EQ(world.find("Spare"), nullptr) << "name search skips inactive objects";
    EXPECT_EQ(player.transform().find("Spare"), &spare.transform()) << "child search includes inactive ones";
    // Inactive objects are left out unless true is passed, hence 1 and then 2 with the spare
    // switched off.
    EXPECT_EQ(world.findObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(world.findObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(player.getComponentsInChildren<Recorder>(true).size(), 2u);
    // The search starts at the object itself: Player has no Recorder, so the one found is the
    // gun's own.
    EXPECT_EQ(gun.getComponentInParent<Recorder>()->label(), "gun");
}

} // namespace
} // namespace df
