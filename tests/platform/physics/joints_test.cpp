// Joints: a hinge keeps its anchor and its limits; a ragdoll of capsules falls, settles and holds together.
#include "platform/engine/math.h"
#include "ragdoll.h"

#include <algorithm>
#include <cmath>

namespace df::test {
namespace {

using JointTest = PhysicsScene;

// The bar is 1 m long and centred half a metre from the hinge, so gravity always has a lever to
// turn it. No connectedBody is set, which leaves the joint holding on to the world itself.
TEST_F(JointTest, HingeToTheWorldTurnsAboutItsAxisWithinItsLimits) {
    GameObject& bar = box("bar", {0.5f, 5, 0}, {1, 0.1f, 0.1f}, 1.0f);
    auto& hinge = bar.addComponent<HingeJoint>();
    hinge.anchor = {-0.5f, 0, 0}; // the bar's left end, at (0, 5, 0)
    hinge.axis = {0, 0, 1};
    hinge.useLimits = true;
    hinge.minAngle = -30.0f;
    hinge.maxAngle = 60.0f;
    run(3.0);
    ASSERT_TRUE(hinge.isHolding());
    EXPECT_TRUE(near(hinge.worldAnchor(), {0, 5, 0}, 0.01f)) << "the end stays on the hinge";
    // Gravity pulls the free end down: a negative turn about +Z, stopped by the lower limit.
    const glm::vec3 along = bar.transform().right();
    // The angle is taken from the bar's own direction as a check that does not rely on
    // hinge.angle(). At -30 degrees, right() is about (0.87, -0.5, 0) and atan2 gives -30.
    EXPECT_NEAR(glm::degrees(std::atan2(along.y, along.x)), -30.0f, 2.0f);
    EXPECT_NEAR(hinge.angle(), -30.0f, 2.0f);
    EXPECT_NEAR(along.z, 0.0f, 1e-3f) << "it turns about the axis only";

    // A free bar would hang at -90 degrees, so coming to rest at -80 still takes a working limit.
    // The bar is resting on the old stop by now and has to start moving again.
    hinge.setLimits(true, -80.0f, 60.0f);
    run(3.0);
    EXPECT_NEAR(hinge.angle(), -80.0f, 3.0f) << "new limits take effect";
}

TEST_F(JointTest, ARagdollFallsSettlesAndHoldsTogether) {
    ground();
    const Ragdoll doll = buildRagdoll(world, {0, 1.5f, 0});
    // Every joint must hold before the doll is disturbed, so a later failure comes from the fall
    // and not from the build.
    steps(1);
    for (Joint* j : doll.joints) ASSERT_TRUE(j->isHolding());
    doll.bodies.front()->setAngularVelocity({0.0f, 0.0f, 3.0f}); // tip it over
    doll.bodies[1]->setVelocity({1.0f, 0.0f, 0.5f});

    float worstGap = 0.0f;
    // 400 steps are 8 s. They are taken one at a time because the worst stretch may last a single
    // step at impact. The two anchors are one point seen from either side of the joint, so the
    // distance between them is the stretch.
    for (int i = 0; i < 400; ++i) {
        world.step(kStep);
        for (Joint* j : doll.joints)
            worstGap = std::max(worstGap, glm::length(j->worldAnchor() - j->connectedWorldAnchor()));
    }
    EXPECT_LT(worstGap, 0.05f) << "joints stretch no more than a few centimetres, even on impact";

    const glm::vec3 pelvis = doll.pelvis->transform().position();
    for (Rigidbody* b : doll.bodies) {
        const glm::vec3 p = b->transform().position();
        EXPECT_GT(p.y, 0.0f) << b->gameObject().name() << " is above the ground";
        EXPECT_LT(glm::length(p - pelvis), 1.2f) << b->gameObject().name() << " stayed with the body";
        EXPECT_LT(glm::length(b->velocity()), 0.05f) << b->gameObject().name() << " has come to rest";
    }
    EXPECT_LT(pelvis.y, 0.5f) << "it fell down";
    run(3.0);
    EXPECT_TRUE(std::all_of(doll.bodies.begin(), doll.bodies.end(), [](Rigidbody* b) { return b->isSleeping(); }));
}

TEST_F(JointTest, AJointWhoseBodyIsDestroyedLetsGo) {
    GameObject& anchor = box("anchor", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, 1.0f);
    // Kinematic, so gravity leaves it hanging in the air as a fixed support.
    anchor.getComponent<Rigidbody>()->setIsKinematic(true);
    GameObject& weight = box("weight", {0, 4, 0}, {0.2f, 0.2f, 0.2f}, 1.0f);
    auto& j = weight.addComponent<ConeTwistJoint>();
    j.connectedBody = anchor.getComponent<Rigidbody>();
    // One metre above the weight's centre is (0, 5, 0), the centre of the anchor box, so the joint
    // starts without any stretch.
    j.anchor = {0, 1, 0};
    run(1.0);
    EXPECT_TRUE(j.isHolding());
    EXPECT_NEAR(weight.transform().position().y, 4.0f, 0.02f) << "hangs from the anchor";
    // The joint sits on the weight, so j stays valid while the body it is connected to goes away.
    world.destroy(anchor);
    run(1.0);
    EXPECT_FALSE(j.isHolding());
    // One second of free fall is about 4.9 m, which takes the weight from 4 to about -0.9. This
    // scene has no ground to catch it.
    EXPECT_LT(weight.transform().position().y, 0.0f) << "falls once its anchor is gone";
}

} // namespace
} // namespace df::test
