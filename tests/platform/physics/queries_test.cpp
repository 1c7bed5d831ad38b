// Queries: ray casts with layer masks and trigger volumes, every hit along a ray, sphere overlaps in
// creation order, sphere casts, and queries between steps seeing where colliders are now.
#include "physics_scene.h"
#include "platform/physics/layers.h"

#include <algorithm>
#include <cmath>

namespace df::test {
namespace {

// Each wall is 0.2 m thick, so rays from the origin meet the front faces at z = 1.9, 3.9 and 5.9.
// The volume fills z from 0.75 to 1.25, in front of them all. Tests place further objects around
// this row, and those distances decide which collider comes first.
class QueryTest : public PhysicsScene {
protected:
    // Three walls across the +Z axis at z = 2, 4 and 6, on layers 0, 2 (ignore raycast) and 5; a trigger
    // volume at z = 1.
    void SetUp() override {
        PhysicsScene::SetUp();
        box("wall0", {0, 0, 2}, {4, 4, 0.2f});
        box("wall2", {0, 0, 4}, {4, 4, 0.2f}).setLayer(kIgnoreRaycastLayer);
        box("wall5", {0, 0, 6}, {4, 4, 0.2f}).setLayer(5);
        box("volume", {0, 0, 1}, {1, 1, 0.5f}).getComponent<BoxCollider>()->isTrigger = true;
    }

    // Gives the name of the nearest collider on the +Z axis, or "nothing" on a miss, so a table of
    // cases can compare plain strings.
    std::string firstHit(LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore) {
        const auto hit = physics().raycast({0, 0, 0}, kForward, 100.0f, mask, triggers);
        return hit ? hit->collider->gameObject().name() : "nothing";
    }
};

TEST_F(QueryTest, RayMasksPickTheLayersARayCanHit) {
    struct Case {
        LayerMask mask;
        const char* expected;
    };
    // Each bit of the mask lets one layer through, and the nearest wall among those let through
    // wins: layers 2 and 5 together give wall2, as 3.9 comes before 5.9. An empty mask hits
    // nothing.
    const Case cases[] = {
        {kDefaultRaycastLayers, "wall0"},
        {kDefaultRaycastLayers & ~layerBit(0), "wall5"}, // layer 2 is skipped by default
        {layerBit(kIgnoreRaycastLayer), "wall2"},
        {layerMask({2, 5}), "wall2"},
        {layerBit(5), "wall5"},
        {layerBit(7), "nothing"},
        {0, "nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(firstHit(c.mask), c.expected) << "mask " << c.mask;
}

TEST_F(QueryTest, TriggerVolumesAreSeenOnlyWhenAsked) {
    EXPECT_EQ(firstHit(kAllLayers), "wall0");
    EXPECT_EQ(firstHit(kAllLayers, QueryTriggers::Collide), "volume");
    // The small sphere lies wholly inside the volume without reaching its faces, which still
    // counts as an overlap once triggers are asked for.
    EXPECT_EQ(physics().overlapSphere({0, 0, 1}, 0.1f).size(), 0u);
    EXPECT_EQ(physics().overlapSphere({0, 0, 1}, 0.1f, kAllLayers, QueryTriggers::Collide).size(), 1u);
}

TEST_F(QueryTest, RayHitReportsWhereAndWhat) {
    const auto hit = physics().raycast({0.5f, 1.0f, 0.0f}, {0, 0, 3}); // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_TRUE(near(hit->point, {0.5f, 1.0f, 1.9f}, 1e-4f));
    EXPECT_TRUE(near(hit->normal, {0, 0, -1}, 1e-4f));
    // The distance is in metres, not in multiples of the direction passed in: 1.9, where a
    // direction of length 3 left as it is would give 0.63.
    EXPECT_NEAR(hit->distance, 1.9f, 1e-4f);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_EQ(hit->transform, &world.find("wall0")->transform());

    EXPECT_FALSE(physics().raycast({0, 0, 0}, kForward, 1.8f)) << "stops at maxDistance";
    EXPECT_FALSE(physics().raycast({0, 0, 0}, glm::vec3(0.0f))) << "no direction, no ray";
    EXPECT_FALSE(physics().raycast({0, 0, 10}, kForward)) << "nothing behind the last wall";
}

TEST_F(QueryTest, RaycastAllListsEveryHitNearestFirst) {
    const auto hits = physics().raycastAll({0, 0, 0}, kForward, 100.0f, kAllLayers, QueryTriggers::Collide);
    std::vector<std::string> names;
    names.reserve(hits.size());
    for (const auto& h : hits) names.push_back(h.collider->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"volume", "wall0", "wall2", "wall5"}));
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; }));
    // The defaults leave wall0 and wall5: wall2 is on the ignored layer and the volume is a
    // trigger.
    EXPECT_EQ(physics().raycastAll({0, 0, 0}, kForward, 100.0f).size(), 2u) << "default mask, no triggers";
}

TEST_F(QueryTest, OverlapSphereListsCollidersInCreationOrder) {
    // Created far end first: the list follows creation, not distance or layer.
    GameObject& far = sphere("far", {9, 0, 0}, 0.5f);
    GameObject& body = sphere("body", {8, 0, 0}, 0.5f, 1.0f);
    body.getComponent<Rigidbody>()->setUseGravity(false);
    // This local hides the near() helper for the rest of the test.
    GameObject& near = box("near", {7, 0, 0}, {1, 1, 1});
    near.setLayer(3);
    sphere("outside", {7, 3, 0}, 0.5f);

    auto names = [&](LayerMask mask) {
        std::vector<std::string> out;
        for (Collider* c : physics().overlapSphere({7, 0, 0}, 1.6f, mask)) out.push_back(c->gameObject().name());
        return out;
    };
    // From x = 7 the surface of "far" is 1.5 m away and that of "body" 0.5 m, while "near"
    // contains the centre. "outside" is 2.5 m away, beyond the radius of 1.6. Sorting by distance
    // would give the reverse of this list.
    EXPECT_EQ(names(kAllLayers), (std::vector<std::string>{"far", "body", "near"}));
    EXPECT_EQ(names(layerBit(3)), (std::vector<std::string>{"near"}));
    // Touching counts; a hair short of it does not.
    EXPECT_EQ(physics().overlapSphere({7, 0, 0}, 1.5f, layerBit(0)).size(), 2u);
    // Layer 0 leaves out "near". The far sphere's surface is at 8.5, so a reach of 1.5 just
    // touches it and 1.49 finds only "body".
    EXPECT_EQ(physics().overlapSphere({7, 0, 0}, 1.49f, layerBit(0)).size(), 1u);
    // at(0) throws on an empty list, so a missed collider fails the test instead of reading past
    // the end.
    EXPECT_EQ(far.getComponent<SphereCollider>(), physics().overlapSphere({9, 0, 0}, 0.1f).at(0));
}

TEST_F(QueryTest, SphereCastFindsTheFirstColliderTheSphereMeets) {
    // The ball covers x from 0.3 to 0.9, so a ray along x = 0 passes it, while a sphere of radius
    // 0.4 does not. The casts start at z = 2.6, already past wall0.
    sphere("ball", {0.6f, 0, 3.5f}, 0.3f); // beside the ray, in a fat sphere's way
    const auto ray = physics().raycast({0, 0, 2.6f}, kForward);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->collider->gameObject().name(), "wall5"); // wall2 is on the ignore-raycast layer
    const auto cast = physics().sphereCast({0, 0, 2.6f}, 0.4f, kForward);
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->collider->gameObject().name(), "ball");
    // The centres are 0.7 apart at contact: 0.6 across, so sqrt(0.7² − 0.6²) along the cast.
    const float along = std::sqrt(0.49f - 0.36f);
    // The distance is how far the sphere's centre travels, not how far off the contact point is:
    // 3.5 - 0.361 - 2.6, about 0.539.
    EXPECT_NEAR(cast->distance, 3.5f - along - 2.6f, 1e-3f);
    const glm::vec3 centre(0.0f, 0.0f, 3.5f - along);
    // The contact point lies on the ball's surface, 0.3 from its centre towards the centre of the
    // cast sphere. The normal points the same way, out of the collider that was hit.
    const glm::vec3 expected = glm::vec3(0.6f, 0, 3.5f) + glm::normalize(centre - glm::vec3(0.6f, 0, 3.5f)) * 0.3f;
    EXPECT_TRUE(near(cast->point, expected, 1e-3f));
    EXPECT_TRUE(near(cast->normal, glm::normalize(centre - glm::vec3(0.6f, 0, 3.5f)), 1e-3f));

    // This cast starts at the ball's own centre. With the ball passed over and wall2 on the
    // ignored layer, wall5 is next.
    const auto inside = physics().sphereCast({0.6f, 0, 3.5f}, 0.1f, kForward);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->collider->gameObject().name(), "wall5") << "the collider it starts in is missed";
}

TEST_F(QueryTest, QueriesSeeCollidersMovedSinceTheLastStep) {
    // The steps let physics take in the walls where they first stood. No step runs after this, so
    // every query below has to pick up the changes by itself.
    steps(2);
    GameObject& wall = *world.find("wall0");
    wall.transform().setPosition({0, 0, 1.5f});
    auto hit = physics().raycast({0, 0, 0}, kForward);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.4f, 1e-4f) << "a static collider moved by game code";

    // The wall now spans z = 1 to 2 about its centre at 1.5, which brings the front face to 1.0.
    wall.transform().setLocalScale({1, 1, 5}); // 1 m thick now
    hit = physics().raycast({0, 0, 0}, kForward);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.0f, 1e-4f) << "scale applies to the size";

    // The offset is scaled along with the size: -0.1 × 5 = -0.5 moves the front face from 1.0 to
    // 0.5.
    wall.getComponent<BoxCollider>()->setCenter({0, 0, -0.1f}); // local: half a metre in world space
    hit = physics().raycast({0, 0, 0}, kForward);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 0.5f, 1e-4f) << "a setter applies at once";

    wall.getComponent<BoxCollider>()->setEnabled(false);
    hit = physics().raycast({0, 0, 0}, kForward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "wall5") << "a disabled collider is gone";

    // It starts 5 m up, spanning y = 3 to 7 and clear of the ray, so only the move below can bring
    // it into the way. Its front face then lies at 2.9, ahead of wall5.
    GameObject& kinematic = box("lift", {0, 5, 3}, {4, 4, 0.2f}, 1.0f);
    kinematic.getComponent<Rigidbody>()->setIsKinematic(true);
    kinematic.transform().setPosition({0, 0, 3});
    hit = physics().raycast({0, 0, 0}, kForward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "lift") << "a kinematic body moved by its transform";
}

TEST_F(QueryTest, BoundsFollowTheShapeAsPhysicsSeesIt) {
    GameObject& crate = box("crate", {10, 0, 0}, {2, 1, 1});
    // A quarter turn about the vertical swaps the extents: the 2 m side now runs along Z, so the
    // half sizes are 0.5 in x and 1 in z. The bounds are read with no step in between.
    crate.transform().setRotation(angleAxis(90.0f, kUp));
    Bounds b = crate.getComponent<BoxCollider>()->bounds();
    EXPECT_TRUE(near(b.min, {9.5f, -0.5f, -1.0f}, 1e-4f));
    EXPECT_TRUE(near(b.max, {10.5f, 0.5f, 1.0f}, 1e-4f));
    crate.getComponent<BoxCollider>()->setEnabled(false);
    b = crate.getComponent<BoxCollider>()->bounds();
    // A disabled collider reports bounds of no size, so callers must not take them as the shape's
    // extent. Only the size is checked here, not where the bounds lie.
    EXPECT_EQ(b.size(), glm::vec3(0.0f));
}

} // namespace
} // namespace df::test
