// Transforms: world values under rotated and scaled parents, directions, look-at and reparenting.
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// Checks the arithmetic of parent and child transforms with small numbers that can be worked by
// hand. Each test sets local or world values on a fixture pair, reads them back in the other frame
// and compares component by component within a tolerance. The pair lives in a fresh World for each
// test, with child created under parent.
void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class TransformTest : public ::testing::Test {
protected:
    // Must stay the first member: the two below are initialised from it, in declaration order.
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& child = world.createObject("child", &parent);
};

TEST_F(TransformTest, ChildWorldValuesFollowTheParent) {
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});

    // The local (0,0,1) is scaled to (0,0,2), turned by the 90 degree yaw to (2,0,0) and moved by
    // (10,0,0).
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    expectNear(child.transform().right(), {0, 0, -1});
    expectNear(child.transform().lossyScale(), {2, 2, 2});
    expectNear(parent.transform().inverseTransformPoint(child.transform().position()), {0, 0, 1});
    // A direction is only turned, so its length stays 1, while a vector is scaled as well and
    // comes out 2 long. Neither gets the parent's position added.
    expectNear(parent.transform().transformDirection({0, 0, 1}), {1, 0, 0});
    expectNear(parent.transform().transformVector({0, 0, 1}), {2, 0, 0});

    parent.transform().setLocalPosition({0, 5, 0}); // the cached child must notice
    expectNear(child.transform().position(), {2, 5, 0});
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
    parent.transform().setLocalPosition({1, 2, 3});
    parent.transform().setLocalEulerAngles({0, 180, 0});
    child.transform().setPosition({0, 0, 0});
    child.transform().setRotation(fromEuler({0, 90, 0}));
    expectNear(child.transform().position(), {0, 0, 0});
    expectNear(child.transform().eulerAngles(), {0, 90, 0}, 1e-3f);
    // World yaw is the parent's plus the local one, so 90 = 180 + local gives -90, which reads
    // back as 270.
    expectNear(child.transform().localEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    parent.transform().setPosition({0, 0, 0});
    parent.transform().lookAt(glm::vec3(5, 0, 5));
    expectNear(parent.transform().forward(), glm::normalize(glm::vec3(1, 0, 1)));
    expectNear(parent.transform().up(), {0, 1, 0});
}

TEST_F(TransformTest, ReparentingKeepsOrDropsTheWorldPlacement) {
    GameObject& other = world.createObject("other");
    other.transform().setLocalPosition({0, 10, 0});
    child.transform().setLocalPosition({1, 0, 0});

    // With true the world position (1,0,0) is kept, so under a parent at height 10 the local one
    // becomes (1,-10,0).
    child.transform().setParent(&other.transform(), true);
    expectNear(child.transform().position(), {1, 0, 0});
    expectNear(child.transform().localPosition(), {1, -10, 0});
    EXPECT_EQ(parent.transform().childCount(), 0u);

    // With false the local values are kept and the world placement follows from them.
    child.transform().setParent(&parent.transform(), false);
    expectNear(child.transform().localPosition(), {1, -10, 0});

    // child is below parent again at this point, so the call would close a loop; it has to leave
    // parent a root.
    parent.transform().setParent(&child.transform());
    EXPECT_EQ(parent.transform().parent(), nullptr) << "an object cannot go under its own child";
}

} // namespace
} // namespace df
