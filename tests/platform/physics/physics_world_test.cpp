// The physics world itself: one per world, gravity, and debug drawing by collider kind.
#include "physics_scene.h"
#include "platform/engine/debug_draw.h"
#include "platform/physics/character_controller.h"

#include <algorithm>

namespace df::test {
namespace {

using PhysicsWorldTest = PhysicsScene;

TEST_F(PhysicsWorldTest, OneWorldIsAddedOnFirstUse) {
    // The lookup goes through world.system because physics() calls PhysicsWorld::of, and that
    // first use would add the very thing whose absence is tested here.
    EXPECT_EQ(world.system<PhysicsWorld>(), nullptr);
    box("crate", {0, 0, 0}, {1, 1, 1});
    PhysicsWorld* added = world.system<PhysicsWorld>();
    ASSERT_NE(added, nullptr) << "a collider brings physics with it";
    EXPECT_EQ(&PhysicsWorld::of(world), added);
    EXPECT_EQ(added->colliderCount(), 1u);
}

TEST_F(PhysicsWorldTest, GravityCanBeChangedAndBodiesCanOptOut) {
    GameObject& a = sphere("a", {0, 10, 0}, 0.5f, 1.0f);
    GameObject& b = sphere("b", {5, 10, 0}, 0.5f, 1.0f);
    b.getComponent<Rigidbody>()->useGravity = false;
    EXPECT_EQ(physics().gravity(), glm::vec3(0, -9.81f, 0));
    physics().setGravity({2, 0, 0});
    // 50 steps of 0.02 s make one second, so 2 m/s² gives 2 m/s. Gravity was changed before the
    // first step, so no downward speed was ever picked up and y can be held to a tight tolerance.
    steps(50);
    EXPECT_NEAR(a.getComponent<Rigidbody>()->velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(a.getComponent<Rigidbody>()->velocity().y, 0.0f, 1e-6f);
    EXPECT_EQ(b.getComponent<Rigidbody>()->velocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsWorldTest, DebugDrawColoursCollidersByKindAndMarksContacts) {
    // The scene holds one object of each kind that has its own colour. The crate's underside
    // starts at y = 0, touching the floor, so there are contacts to mark after a few steps.
    ground();
    box("kinematic", {5, 3, 0}, {1, 1, 1}, 1.0f).getComponent<Rigidbody>()->setIsKinematic(true);
    box("zone", {-5, 3, 0}, {1, 1, 1}).getComponent<BoxCollider>()->isTrigger = true;
    GameObject& crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    object("player", {0, 0, 8}).addComponent<CharacterController>();
    // Three steps are 0.06 s, enough to find contacts while the crate is still awake, as the check
    // on the sleeping colour below needs.
    steps(3);

    auto coloursDrawn = [&] {
        DebugDrawList list;
        physics().debugDraw(list);
        std::vector<glm::vec4> colours;
        for (const auto& l : list.lines()) {
            // Keeps each colour once. A linear search does, as glm vectors have no ordering for a
            // set and the list stays short.
            if (std::find(colours.begin(), colours.end(), l.colour) == colours.end()) colours.push_back(l.colour);
        }
        return colours;
    };
    auto has = [](const std::vector<glm::vec4>& colours, const glm::vec4& c) {
        return std::find(colours.begin(), colours.end(), c) != colours.end();
    };
    std::vector<glm::vec4> colours = coloursDrawn();
    for (const glm::vec4& c :
         {PhysicsWorld::kStaticColour, PhysicsWorld::kKinematicColour, PhysicsWorld::kTriggerColour,
          PhysicsWorld::kDynamicColour, PhysicsWorld::kControllerColour, PhysicsWorld::kContactColour}) {
        EXPECT_TRUE(has(colours, c)) << c.r << " " << c.g << " " << c.b;
    }
    EXPECT_FALSE(has(colours, PhysicsWorld::kSleepingColour));
    crate.getComponent<Rigidbody>()->sleep();
    colours = coloursDrawn();
    EXPECT_TRUE(has(colours, PhysicsWorld::kSleepingColour));
    // The crate is the only dynamic body, so its colour must vanish once it sleeps. No step runs
    // between sleep() and the drawing, so nothing can wake it.
    EXPECT_FALSE(has(colours, PhysicsWorld::kDynamicColour));
}

} // namespace
} // namespace df::test
