// Trigger and contact events: once per enter and exit, across disabling and deactivation, delivered to both
// sides and to the rigid body's object, and safe against handlers that destroy or deactivate things.
#include "physics_scene.h"

namespace df::test {
namespace {

using EventTest = PhysicsScene;

TEST_F(EventTest, FallingThroughATriggerEntersAndExitsOnceEach) {
    GameObject& zone = box("zone", {0, 5, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<EventLog>(journal);
    GameObject& ball = sphere("ball", {0, 9, 0}, 0.25f, 1.0f);
    // Events reach behaviours whether they are enabled or not.
    ball.addComponent<EventLog>(journal).setEnabled(false);
    run(0.9); // in from 0.75 s, when it has fallen 2.75 m
    EXPECT_EQ(journal, (std::vector<std::string>{"zone enter ball", "ball enter zone"}));
    run(1.1); // out from 1.04 s
    EXPECT_EQ(journal,
              (std::vector<std::string>{"zone enter ball", "ball enter zone", "zone exit ball", "ball exit zone"}));
    EXPECT_LT(ball.transform().position().y, 3.0f) << "a trigger stops nothing";
}

// A body that sinks slowly into a volume while it slides across it (a diver steering over a landing zone)
// moves its contact points sideways out of Bullet's reach within every step; it is inside all the same,
// and enters once and leaves once.
TEST_F(EventTest, ABodySlidingIntoATriggerEntersAndExitsOnce) {
    GameObject& zone = box("zone", {0, 3.5f, 0}, {24, 7, 24});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<EventLog>(journal);
    GameObject& diver = object("diver", {0, 12, -20});
    diver.addComponent<CapsuleCollider>().radius = 0.35f;
    auto& body = diver.addComponent<Rigidbody>();
    body.mass = 80.0f;
    body.useGravity = false;
    steps(1);
    body.setVelocity({0.0f, -2.0f, 6.0f});
    run(3.0); // over the volume from 1.1 s, into it from 2 s, sliding through it
    EXPECT_EQ(journal, (std::vector<std::string>{"zone enter diver"}));
    run(3.0); // out of its far side from 5.6 s
    EXPECT_EQ(journal, (std::vector<std::string>{"zone enter diver", "zone exit diver"}));
}

TEST_F(EventTest, TwoStaticCollidersNeverTrigger) {
    GameObject& zone = box("zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<EventLog>(journal);
    box("rock", {0.5f, 0, 0}, {1, 1, 1}).addComponent<EventLog>(journal);
    run(0.5);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(physics().touchingPairCount(), 0u);
}

struct Toggle {
    const char* name;
    void (*off)(GameObject& zone, GameObject& mover);
    void (*on)(GameObject& zone, GameObject& mover);
    std::vector<std::string> whileOff; // events from switching off, then from switching on again
    std::vector<std::string> afterOn;
};

class TriggerToggleTest : public PhysicsScene, public ::testing::WithParamInterface<Toggle> {};

TEST_P(TriggerToggleTest, LeavingTheWorldExitsAndComingBackInsideEntersAgain) {
    const Toggle& t = GetParam();
    GameObject& zone = box("zone", {0, 0, 0}, {4, 4, 4});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<EventLog>(journal);
    GameObject& mover = box("mover", {0, 0, 0}, {1, 1, 1}, 1.0f);
    mover.getComponent<Rigidbody>()->setIsKinematic(true);
    mover.addComponent<EventLog>(journal);
    steps(3);
    ASSERT_EQ(journal, (std::vector<std::string>{"zone enter mover", "mover enter zone"}));
    journal.clear();

    t.off(zone, mover);
    steps(3);
    EXPECT_EQ(journal, t.whileOff) << "switched off";
    journal.clear();
    t.on(zone, mover);
    steps(3);
    EXPECT_EQ(journal, t.afterOn) << "switched on inside the volume";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerToggleTest,
    ::testing::Values(Toggle{"MoverColliderDisabled",
                             [](GameObject&, GameObject& m) { m.getComponent<BoxCollider>()->setEnabled(false); },
                             [](GameObject&, GameObject& m) { m.getComponent<BoxCollider>()->setEnabled(true); },
                             {"zone exit mover", "mover exit zone"},
                             {"zone enter mover", "mover enter zone"}},
                      Toggle{"MoverDeactivated",
                             [](GameObject&, GameObject& m) { m.setActive(false); },
                             [](GameObject&, GameObject& m) { m.setActive(true); },
                             {"zone exit mover"},
                             {"zone enter mover", "mover enter zone"}},
                      Toggle{"ZoneColliderDisabled",
                             [](GameObject& z, GameObject&) { z.getComponent<BoxCollider>()->setEnabled(false); },
                             [](GameObject& z, GameObject&) { z.getComponent<BoxCollider>()->setEnabled(true); },
                             {"zone exit mover", "mover exit zone"},
                             {"zone enter mover", "mover enter zone"}},
                      Toggle{"ZoneDeactivated",
                             [](GameObject& z, GameObject&) { z.setActive(false); },
                             [](GameObject& z, GameObject&) { z.setActive(true); },
                             {"mover exit zone"},
                             {"zone enter mover", "mover enter zone"}},
                      Toggle{"BodyRemoved",
                             [](GameObject&, GameObject& m) { m.world().destroy(*m.getComponent<Rigidbody>()); },
                             [](GameObject&, GameObject& m) { m.addComponent<Rigidbody>().setIsKinematic(true); },
                             {"zone exit mover", "mover exit zone"},
                             {"zone enter mover", "mover enter zone"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, AThrownSphereReportsItsFirstContactOnceWithAPointOnTheSurface) {
    ground().addComponent<EventLog>(journal);
    GameObject& ball = sphere("ball", {0, 1, 0}, 0.25f, 1.0f);
    EventLog& log = ball.addComponent<EventLog>(journal);
    steps(1);
    ball.getComponent<Rigidbody>()->setVelocity({3, -4, 0});
    run(2.0); // it lands and rolls on without leaving the ground
    EXPECT_EQ(journal, (std::vector<std::string>{"ground hit ball", "ball hit ground"}));
    ASSERT_EQ(log.hits.size(), 1u);
    const EventLog::Hit& hit = log.hits[0];
    EXPECT_EQ(hit.other, "ground");
    EXPECT_FALSE(hit.otherHasBody);
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.01f) << "on the ground's surface, under the ball";
        EXPECT_NEAR(p.point.x, 0.45f, 0.1f); // 0.75 m down at 4 m/s and g: after 0.15 s, 0.45 m along
        EXPECT_TRUE(near(p.normal, kUp, 1e-3f)) << "from the ground towards the ball";
        EXPECT_LT(p.separation, PhysicsWorld::kContactOffset);
    }
    // The ground met the ball falling at about 5 m/s and moving right at 3.
    EXPECT_NEAR(hit.relativeVelocity.x, -3.0f, 0.05f);
    EXPECT_GT(hit.relativeVelocity.y, 4.0f);
}

TEST_F(EventTest, ASmallFastBodyLandingFlatReportsItsContactThoughItSlidesFarInTheStep) {
    ground().addComponent<EventLog>(journal);
    GameObject& pebble = sphere("pebble", {0, 0.5f, -10}, 0.08f, 0.4f);
    pebble.addComponent<EventLog>(journal);
    steps(1);
    pebble.getComponent<Rigidbody>()->setVelocity({0, 0, 20});
    run(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"ground hit pebble", "pebble hit ground"}));
}

TEST_F(EventTest, EventsOfAChildColliderReachTheBodysObjectToo) {
    ground().addComponent<EventLog>(journal);
    GameObject& cart = object("cart", {0, 1, 0});
    cart.addComponent<Rigidbody>();
    cart.addComponent<EventLog>(journal);
    GameObject& bumper = object("bumper", {0, 1, 0}, &cart);
    bumper.addComponent<BoxCollider>().size = {1, 0.5f, 1};
    bumper.addComponent<EventLog>(journal);
    run(1.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"ground hit bumper", "bumper hit ground", "cart hit ground"}));
}

TEST_F(EventTest, OnlyPairsWithADynamicBodyReportContacts) {
    ground().addComponent<EventLog>(journal);
    GameObject& lift = box("lift", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    lift.getComponent<Rigidbody>()->setIsKinematic(true); // rests in the ground: kinematic against static
    lift.addComponent<EventLog>(journal);
    run(0.5);
    EXPECT_TRUE(journal.empty());
    box("crate", {0, 2, 0}, {1, 1, 1}, 1.0f).addComponent<EventLog>(journal);
    run(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"lift hit crate", "crate hit lift"}));
}

TEST_F(EventTest, IgnoredLayersPassThroughEachOther) {
    physics().ignoreLayerCollision(8, 9);
    EXPECT_TRUE(physics().getIgnoreLayerCollision(9, 8));
    ground().setLayer(9);
    GameObject& ghost = box("ghost", {0, 5, 0}, {1, 1, 1}, 1.0f);
    ghost.setLayer(8);
    GameObject& crate = box("crate", {3, 0.5f, 0}, {1, 1, 1}, 1.0f);
    run(0.5);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    ghost.setLayer(0); // still in the air: from now on it meets the ground
    crate.setLayer(8); // resting on it: from now on it does not
    run(2.0);
    EXPECT_NEAR(ghost.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(crate.transform().position().y, -5.0f);

    physics().ignoreLayerCollision(8, 9, false);
    GameObject& late = box("late", {-3, 2, 0}, {1, 1, 1}, 1.0f);
    late.setLayer(8);
    run(1.5);
    EXPECT_NEAR(late.transform().position().y, 0.5f, 0.02f) << "the layers collide again";
}

TEST_F(EventTest, ATriggerMovedByABodyReportsToItsObjectAndTheBodys) {
    GameObject& pad = box("pad", {0, -0.5f, 0}, {4, 1, 4});
    pad.addComponent<EventLog>(journal);
    GameObject& probe = box("probe", {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
    probe.addComponent<EventLog>(journal);
    GameObject& sensor = object("sensor", {0, 0.9f, 0}, &probe);
    sensor.addComponent<SphereCollider>().radius = 0.3f;
    sensor.getComponent<SphereCollider>()->isTrigger = true;
    sensor.addComponent<EventLog>(journal);
    run(0.42); // the sensor, 0.6 m up, reaches the pad after 0.35 s; the box, 1.25 m up, after 0.5 s
    EXPECT_EQ(journal, (std::vector<std::string>{"pad enter sensor", "sensor enter pad", "probe enter pad"}));
    run(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"pad enter sensor", "sensor enter pad", "probe enter pad",
                                                 "pad hit probe", "probe hit pad"}))
        << "the trigger stops nothing; the box lands, the sensor stays inside the pad";
    EXPECT_NEAR(probe.transform().position().y, 0.25f, 0.02f);
}

// Deactivates whatever enters its volume, or destroys it.
class Bouncer final : public Behaviour {
public:
    explicit Bouncer(bool destroy) : m_destroy(destroy) {}
    void onTriggerEnter(Collider& other) override {
        if (m_destroy) {
            world().destroy(other.gameObject());
        } else {
            other.gameObject().setActive(false);
        }
    }

private:
    bool m_destroy;
};

TEST_F(EventTest, HandlersMayDeactivateOrDestroyWhatTheyMeet) {
    for (bool destroy : {false, true}) {
        journal.clear();
        GameObject& zone = box(destroy ? "pit" : "gate", {0, 0, 0}, {4, 4, 4});
        zone.getComponent<BoxCollider>()->isTrigger = true;
        zone.addComponent<Bouncer>(destroy);
        zone.addComponent<EventLog>(journal);
        for (int i = 0; i < 3; ++i) {
            GameObject& m = box("m" + std::to_string(i), {0, static_cast<float>(i), 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
            m.getComponent<Rigidbody>()->setUseGravity(false);
            m.addComponent<EventLog>(journal);
        }
        steps(4);
        const std::string z = zone.name();
        if (destroy) {
            // Destruction waits for the end of the frame: each enters on both sides, and then is simply gone.
            EXPECT_EQ(journal, (std::vector<std::string>{z + " enter m0", "m0 enter " + z, z + " enter m1",
                                                         "m1 enter " + z, z + " enter m2", "m2 enter " + z}));
        } else {
            // Deactivated at once: the entering side hears nothing, and the volume hears it leave.
            EXPECT_EQ(journal, (std::vector<std::string>{z + " enter m0", z + " enter m1", z + " enter m2",
                                                         z + " exit m0", z + " exit m1", z + " exit m2"}));
        }
        world.destroy(zone);
        for (int i = 0; i < 3; ++i) {
            if (GameObject* m = world.find("m" + std::to_string(i))) world.destroy(*m);
        }
        for (GameObject* root : world.rootObjects()) world.destroy(*root);
        steps(1);
    }
}

} // namespace
} // namespace df::test
