// The character controller: landing, steps, walls, slopes above and below the limit, ceilings, and its
// capsule as other colliders see it (triggers, rays, bodies it does not push).
#include "platform/physics/character_controller.h"

#include "physics_scene.h"
#include "platform/engine/math.h"

#include <cmath>

namespace df::test {
namespace {

// Walks at a set speed with simpleMove every physics step.
class Walker final : public Behaviour {
public:
    // Zero does not mean idle: simpleMove still runs each step, and the tests rely on that to let
    // the player fall and settle before it walks.
    glm::vec3 speed{0.0f};
    void fixedUpdate() override { gameObject().getComponent<CharacterController>()->simpleMove(speed); }
};

class ControllerTest : public PhysicsScene {
protected:
    // A 2 m capsule of radius 0.5 whose object stands at its feet.
    CharacterController& player(const glm::vec3& feet) {
        GameObject& o = object("player", feet);
        auto& cc = o.addComponent<CharacterController>();
        // Raised by half the height, the capsule spans 0 to 2 m above the object's position, which
        // lets feet() return that position unchanged.
        cc.center = {0, 1, 0};
        // walk() dereferences this pointer, so player() has to come first. The controller is added
        // before the walker because the walker looks it up on its own object.
        m_walker = &o.addComponent<Walker>();
        return cc;
    }
    // The speed stays set after the call returns, so a later run() would keep the player walking;
    // pass zero to let it stand.
    void walk(const glm::vec3& speed, double seconds) {
        m_walker->speed = speed;
        run(seconds);
    }
    glm::vec3 feet() { return world.find("player")->transform().position(); }

    Walker* m_walker = nullptr;
};

TEST_F(ControllerTest, FallsAndLandsASkinAboveTheGround) {
    ground();
    CharacterController& cc = player({0, 2, 0});
    // Free fall covers about 0.44 m in 0.3 s, which leaves the feet near 1.56 m and the speed near
    // 2.9 m/s. The whole 2 m takes about 0.64 s, so the next walk ends well after the landing.
    walk({0, 0, 0}, 0.3);
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_LT(cc.velocity().y, -1.0f);
    walk({0, 0, 0}, 1.0);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(feet().y, cc.skinWidth, 0.01f);
    EXPECT_NEAR(glm::length(cc.velocity()), 0.0f, 0.01f) << "standing still on the ground";
}

struct StepCase {
    const char* name;
    float height;
    bool climbs;
};

class StepTest : public ControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, ClimbsLedgesUpToTheStepOffset) {
    const StepCase& c = GetParam();
    ground();
    box("ledge", {0, c.height / 2, 4}, {4, c.height, 4}); // its near face at z = 2
    CharacterController& cc = player({0, 0.1f, 0});
    walk({0, 0, 0}, 0.5);
    // At most 6 m of travel, about as far as the ledge's far edge at z = 6. A climber is therefore
    // still on top when its height is read, and a blocked one has long met the face.
    walk({0, 0, 3}, 2.0);
    if (c.climbs) {
        EXPECT_NEAR(feet().y, c.height + cc.skinWidth, 0.02f);
        EXPECT_GT(feet().z, 4.0f);
    } else {
        EXPECT_NEAR(feet().y, cc.skinWidth, 0.02f);
        // Stopped at the face: within a skin of it, never into it.
        EXPECT_LE(feet().z, 2.0f - cc.radius);
        EXPECT_GE(feet().z, 2.0f - cc.radius - cc.skinWidth - 0.02f);
        EXPECT_TRUE(any(cc.collisionFlags() & CollisionFlags::Sides));
    }
    EXPECT_TRUE(cc.isGrounded());
}

// player() leaves the step offset at its default, and the middle two heights bracket it: 0.28 m is
// climbed, 0.45 m is not.
INSTANTIATE_TEST_SUITE_P(Heights, StepTest,
                         ::testing::Values(StepCase{"kerb", 0.1f, true}, StepCase{"stair", 0.28f, true},
                                           StepCase{"crate", 0.45f, false}, StepCase{"wall", 3.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, StopsAtAWallAndSlidesAlongIt) {
    ground();
    box("wall", {2.5f, 2, 0}, {1, 4, 40}); // its face at x = 2
    CharacterController& cc = player({0, 0.1f, 0});
    walk({0, 0, 0}, 0.5);
    // Unhindered, this would cover 4.5 m along both x and z. The wall cuts x short, while z must
    // still get its full 3 m/s * 1.5 s.
    walk({3, 0, 3}, 1.5);
    EXPECT_NEAR(feet().x, 2.0f - cc.radius - cc.skinWidth, 0.02f);
    EXPECT_NEAR(feet().z, 4.5f, 0.1f) << "the motion along the wall is kept";
    EXPECT_TRUE(any(cc.collisionFlags() & CollisionFlags::Sides));
    // The reported velocity is the motion achieved, not the one requested: the walker still asks
    // for 3 m/s into the wall.
    EXPECT_NEAR(cc.velocity().x, 0.0f, 0.05f);
    EXPECT_NEAR(cc.velocity().z, 3.0f, 0.05f);
}

struct SlopeCase {
    const char* name;
    float degrees;
    float uphill;  // walking speed up the slope (m/s); 0 stands still
    bool grounded; // on the slope at the end
    float rise;    // how far the feet end above where they settled, at least (negative: below, at most)
};

class SlopeTest : public ControllerTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, WalksSlopesUnderTheLimitAndSlidesOffSteeperOnes) {
    const SlopeCase& c = GetParam();
    // Tilted about X: the surface falls away towards +Z.
    GameObject& slope = box("slope", {0, 0, 0}, {20, 1, 40});
    slope.transform().setRotation(angleAxis(c.degrees, kRight));
    // Measured straight up from its centre, the tilted box's surface lies half its thickness
    // divided by the cosine: at 60 degrees 0.5 / 0.5 = 1 m, so the feet start at 1.3 m.
    CharacterController& cc = player({0, 0.5f / std::cos(glm::radians(c.degrees)) + 0.3f, 0});
    walk({0, 0, 0}, 1.0);
    // On the steep slopes the player is already sliding by now, so this is only the height from
    // which the next second is measured.
    const glm::vec3 settled = feet();
    walk({0, 0, -c.uphill}, 1.0);
    const float rise = feet().y - settled.y;
    EXPECT_EQ(cc.isGrounded(), c.grounded);
    if (c.rise >= 0.0f) {
        EXPECT_GE(rise, c.rise);
    } else {
        EXPECT_LE(rise, c.rise);
    }
    if (c.uphill == 0.0f && c.grounded) {
        EXPECT_LT(glm::length(feet() - settled), 0.005f) << "stands without creeping down";
    }
}

// The angles lie on both sides of the default slope limit, at 30 and 60 degrees. Walking 2 m up 30
// degrees gains 2 * tan(30) = 1.15 m, of which 90 percent, 1.04 m, is demanded. At 60 degrees even
// walking uphill must lose half a metre.
INSTANTIATE_TEST_SUITE_P(Slopes, SlopeTest,
                         ::testing::Values(SlopeCase{"GentleStanding", 20.0f, 0.0f, true, 0.0f},
                                           SlopeCase{"GentleWalkingUp", 30.0f, 2.0f, true,
                                                     2.0f * std::tan(glm::radians(30.0f)) * 0.9f},
                                           SlopeCase{"SteepStanding", 60.0f, 0.0f, false, -1.0f},
                                           SlopeCase{"SteepWalkingUp", 60.0f, 2.0f, false, -0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, AceilingStopsARiseAndReportsAbove) {
    ground();
    box("ceiling", {0, 3, 0}, {4, 1, 4}); // underside at 2.5: half a metre over the head
    CharacterController& cc = player({0, 0.1f, 0});
    walk({0, 0, 0}, 0.5);
    m_walker->setEnabled(false);
    // move() acts at once, so flags and position can be read without a step. Of the 1 m requested,
    // only the gap to the ceiling less the skin is travelled.
    const CollisionFlags flags = cc.move({0, 1, 0});
    EXPECT_TRUE(any(flags & CollisionFlags::Above));
    EXPECT_NEAR(feet().y + 2.0f, 2.5f - cc.skinWidth, 0.02f);
}

TEST_F(ControllerTest, TriggersSeeTheCapsuleAndRaysHitIt) {
    ground();
    GameObject& zone = box("zone", {0, 1, 4}, {4, 2, 1});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<EventLog>(journal);
    CharacterController& cc = player({0, 0.1f, 0});
    cc.gameObject().addComponent<EventLog>(journal);
    // No step has run yet: the controller must be visible to queries as soon as it is added. The
    // ray meets its near side at z = -0.5, 4.5 m from the origin.
    const auto hit = physics().raycast({0, 1, -5}, kForward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &cc);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->distance, 5.0f - cc.radius, 5e-3f);

    // The capsule's front arrives at z = 3.5, the zone's near face, so the enter events depend
    // closely on this speed and duration.
    walk({0, 0, 3}, 1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"zone enter player", "player enter zone"}));
    // After 2.5 s in all the centre is near z = 7.5 and the capsule's back near 7, well past the
    // zone's far face at 4.5.
    walk({0, 0, 3}, 1.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"zone enter player", "player enter zone", "zone exit player",
                                                 "player exit zone"}));
}

TEST_F(ControllerTest, PushesNoBodiesAndBodiesLandOnIt) {
    ground();
    GameObject& crate = box("crate", {0, 0.5f, 2}, {1, 1, 1}, 1.0f);
    CharacterController& cc = player({0, 0.1f, 0});
    walk({0, 0, 0}, 0.5);
    walk({0, 0, 3}, 1.0);
    EXPECT_TRUE(near(crate.transform().position(), {0, 0.5f, 2}, 0.01f)) << "walked into, not pushed";
    EXPECT_NEAR(feet().z, 1.5f - cc.radius - cc.skinWidth, 0.03f);

    GameObject& ball = sphere("ball", {feet().x, 4, feet().z}, 0.2f, 1.0f);
    walk({0, 0, 0}, 1.5);
    // Resting on the crown, the ball's centre would be near 2.2 m; on the ground it would be at
    // 0.2 m.
    EXPECT_GT(ball.transform().position().y, 1.9f) << "a falling body lands on the capsule rather than passing through";
}

} // namespace
} // namespace df::test
