// Collider pairs told to ignore each other: they pass through each other without contacts or trigger
// overlaps, whatever carries them; the setting can be undone, and goes with a destroyed collider.
#include "physics_scene.h"
#include "platform/physics/character_controller.h"

#include <algorithm>

namespace df::test {
namespace {

using CollisionIgnoreTest = PhysicsScene;

bool logged(const std::string& part) {
    const auto& lines = log::captured();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& line) { return line.text.find(part) != std::string::npos; });
}

bool mentions(const std::vector<std::string>& journal, const std::string& name) {
    return std::any_of(journal.begin(), journal.end(),
                       [&](const std::string& line) { return line.find(name) != std::string::npos; });
}

struct Carriers {
    const char* name;
    bool compoundFaller; // the falling body carries a second collider off to the side
    bool compoundFloor;  // the plank is part of a kinematic body with a second collider off to the side
    bool triggerFloor;   // the plank is a trigger volume
};

class CollisionIgnoreCarrierTest : public PhysicsScene, public ::testing::WithParamInterface<Carriers> {
protected:
    // A body whose ball falls onto the plank; a compound one carries a small weight beside the ball, just
    // clear of the plank's side, so that only the ball meets the plank.
    GameObject& faller(const std::string& name, float x) {
        GameObject& root = object(name, {x, 2, 0});
        GameObject& ball = object(name + "Ball", {x, 2, 0}, &root);
        ball.addComponent<SphereCollider>().radius = 0.25f;
        if (GetParam().compoundFaller) {
            GameObject& weight = object(name + "Weight", {x, 2, 0.8f}, &root);
            weight.addComponent<BoxCollider>().size = {0.1f, 0.1f, 0.1f};
        }
        root.addComponent<Rigidbody>();
        root.addComponent<EventLog>(journal);
        return root;
    }
};

// Two fallers over one plank, one told to ignore it: that one falls through, the other lands (or, over a
// trigger, is reported), and nothing at all passes between the ignoring pair.
TEST_P(CollisionIgnoreCarrierTest, AnIgnoredPairNeverMeetsWhateverCarriesIt) {
    const Carriers& c = GetParam();
    GameObject& floor = object("floor", {0, 0, 0});
    GameObject& plank = object("plank", {0, 0, 0}, &floor);
    auto& plankCollider = plank.addComponent<BoxCollider>();
    plankCollider.size = {6, 0.2f, 1};
    plankCollider.isTrigger = c.triggerFloor;
    plank.addComponent<EventLog>(journal);
    if (c.compoundFloor) {
        object("post", {0, 0, -4}, &floor).addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        floor.addComponent<Rigidbody>().isKinematic = true;
    }
    GameObject& ghost = faller("ghost", -1.5f);
    GameObject& solid = faller("solid", 1.5f);
    Collider& ghostBall = *ghost.transform().child(0).gameObject().getComponent<Collider>();
    physics().ignoreCollision(ghostBall, plankCollider);
    EXPECT_TRUE(physics().getIgnoreCollision(plankCollider, ghostBall)) << "either way round";

    run(1.5);
    EXPECT_LT(ghost.transform().position().y, -2.0f) << "fell through the plank";
    EXPECT_FALSE(mentions(journal, "ghost")) << "no contact or overlap between the pair";
    if (c.triggerFloor) {
        EXPECT_NE(std::find(journal.begin(), journal.end(), "plank enter solidBall"), journal.end());
    } else {
        EXPECT_NEAR(solid.transform().position().y, 0.35f, 0.05f) << "the other one rests on the plank";
        EXPECT_NE(std::find(journal.begin(), journal.end(), "plank hit solidBall"), journal.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Carriers, CollisionIgnoreCarrierTest,
                         ::testing::Values(Carriers{"BodyOnStatic", false, false, false},
                                           Carriers{"CompoundBodyOnStatic", true, false, false},
                                           Carriers{"BodyOnCompoundBody", false, true, false},
                                           Carriers{"CompoundBodyOnCompoundBody", true, true, false},
                                           Carriers{"BodyThroughTrigger", false, false, true},
                                           Carriers{"BodyThroughBodyTrigger", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollisionIgnoreTest, IgnoringATouchingPairEndsItAndUndoingItBeforeAStepChangesNothing) {
    GameObject& plank = box("plank", {0, 0, 0}, {6, 0.2f, 1});
    auto& plankCollider = *plank.getComponent<BoxCollider>();
    GameObject& a = sphere("a", {-1, 0.35f, 0}, 0.25f, 1.0f);
    GameObject& b = sphere("b", {1, 0.35f, 0}, 0.25f, 1.0f);
    a.addComponent<EventLog>(journal);
    b.addComponent<EventLog>(journal);
    run(1.0); // both settle and fall asleep on the plank
    ASSERT_EQ(journal, (std::vector<std::string>{"a hit plank", "b hit plank"}));
    journal.clear();

    physics().ignoreCollision(*a.getComponent<Collider>(), plankCollider);
    physics().ignoreCollision(*b.getComponent<Collider>(), plankCollider);
    physics().ignoreCollision(*b.getComponent<Collider>(), plankCollider, false);
    EXPECT_FALSE(physics().getIgnoreCollision(*b.getComponent<Collider>(), plankCollider));
    steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a part plank"})) << "the ignored pair ends after the next step";
    run(1.0);
    EXPECT_LT(a.transform().position().y, -1.0f) << "a, asleep on the plank, woke up and fell through";
    EXPECT_NEAR(b.transform().position().y, 0.35f, 0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a part plank"}));
}

// The slot of a destroyed collider is soon reused by a new one, which must not inherit its pairs.
TEST_F(CollisionIgnoreTest, ADestroyedColliderTakesItsPairsWithIt) {
    GameObject& ball = sphere("ball", {0, 3, 0}, 0.25f, 1.0f);
    Collider& ballCollider = *ball.getComponent<Collider>();
    GameObject& first = box("first", {0, 0, 0}, {2, 0.2f, 2});
    physics().ignoreCollision(ballCollider, *first.getComponent<Collider>());
    world.destroy(first);
    steps(1);

    GameObject& second = box("second", {0, 0, 0}, {2, 0.2f, 2});
    EXPECT_FALSE(physics().getIgnoreCollision(ballCollider, *second.getComponent<Collider>()));
    run(1.5);
    EXPECT_NEAR(ball.transform().position().y, 0.35f, 0.05f) << "lands on the new plank";

    // And a pair whose other side was destroyed leaves nothing behind on the survivor: ignoring and
    // un-ignoring a new partner leaves the ball colliding with everything again.
    physics().ignoreCollision(ballCollider, *second.getComponent<Collider>());
    physics().ignoreCollision(ballCollider, *second.getComponent<Collider>(), false);
    run(0.5);
    EXPECT_NEAR(ball.transform().position().y, 0.35f, 0.05f);
}

// Ignoring outlasts disabling: a collider switched off and on again still passes through.
TEST_F(CollisionIgnoreTest, AnIgnoredPairStaysIgnoredAcrossDisabling) {
    GameObject& plank = box("plank", {0, 0, 0}, {2, 0.2f, 2});
    GameObject& ball = sphere("ball", {0, 2, 0}, 0.25f, 1.0f);
    auto& ballCollider = *ball.getComponent<SphereCollider>();
    physics().ignoreCollision(ballCollider, *plank.getComponent<Collider>());
    ballCollider.setEnabled(false);
    steps(2);
    ballCollider.setEnabled(true);
    run(1.0);
    EXPECT_LT(ball.transform().position().y, -1.0f);
}

TEST_F(CollisionIgnoreTest, ACharacterWalksThroughAWallItIgnores) {
    ground();
    GameObject& wall = box("wall", {0, 1, 2}, {4, 2, 0.2f});
    GameObject& soldier = object("soldier", {0, 0.05f, 0});
    auto& controller = soldier.addComponent<CharacterController>();
    controller.center = {0, 1, 0};
    physics().ignoreCollision(controller, *wall.getComponent<Collider>());
    for (int i = 0; i < 50; ++i) {
        controller.move({0, 0, 0.1f});
        steps(1);
    }
    EXPECT_GT(soldier.transform().position().z, 4.0f);
}

TEST_F(CollisionIgnoreTest, TwoCollidersOfOneBodyOrOneColliderAloneAreNotAPair) {
    GameObject& crate = box("crate", {0, 1, 0}, {1, 1, 1}, 1.0f);
    GameObject& lid = object("lid", {0, 1.6f, 0}, &crate);
    auto& lidCollider = lid.addComponent<BoxCollider>();
    lidCollider.size = {1, 0.2f, 1};
    auto& crateCollider = *crate.getComponent<BoxCollider>();
    log::clearCaptured();
    physics().ignoreCollision(crateCollider, lidCollider);
    EXPECT_TRUE(logged("same rigid body"));
    EXPECT_FALSE(physics().getIgnoreCollision(crateCollider, lidCollider));
    log::clearCaptured();
    physics().ignoreCollision(crateCollider, crateCollider);
    EXPECT_TRUE(logged("ignore itself"));
    EXPECT_FALSE(physics().getIgnoreCollision(crateCollider, crateCollider));
}

} // namespace
} // namespace df::test
