// The physics components in files: fields read from JSON take effect, and cloned trees keep their settings
// and joints, remapped to the clones.
#include "platform/physics/physics_types.h"

#include "physics_scene.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/physics/hinge_joint.h"

#include <algorithm>

namespace df::test {
namespace {

// SetUp runs before each test, so the physics types are registered with the global registry before
// added() looks one up by name. Objects made with added() get their components from JSON, while
// the scene's own helpers set fields in code; tests mix the two.
class PhysicsTypesTest : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        registerPhysicsTypes(TypeRegistry::global());
    }

    // Adds a component of a registered type with fields read from JSON, as a scene load would.
    Component& added(GameObject& object, const char* type, const nlohmann::json& fields) {
        // The fields are read while the component is still loose, and only then does it join the
        // object, so it arrives with the file's values already in place. Callers static_cast the
        // returned reference, so the type name they pass must match the class they cast to.
        const TypeInfo* info = TypeRegistry::global().find(type);
        EXPECT_NE(info, nullptr) << type;
        std::unique_ptr<Component> made = info->create();
        std::vector<LoadError> errors;
        FieldRead read("level.json", errors);
        info->readFields(*made, fields, read);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().expected);
        return object.addComponent(std::move(made), info->hookBits());
    }
};

TEST_F(PhysicsTypesTest, FieldsReadFromAFileTakeEffect) {
    ground();
    GameObject& crate = object("crate", {0, 3, 0});
    // The box is 0.5 m high and its centre is raised by 0.25, which puts its underside level with
    // the object's origin. At rest on the floor the object itself is therefore at y = 0.
    added(crate, "BoxCollider", {{"size", {2, 0.5f, 2}}, {"center", {0, 0.25f, 0}}});
    auto& body = static_cast<Rigidbody&>(
        added(crate, "Rigidbody", {{"mass", 20}, {"isKinematic", true}, {"constraints", "FreezeRotation"}}));
    added(crate, "ConstantForce", {{"force", {0, 0, 400}}});
    EXPECT_EQ(body.mass, 20.0f);
    EXPECT_TRUE(body.freezeRotation());
    run(0.5);
    EXPECT_EQ(crate.transform().position(), glm::vec3(0, 3, 0))
        << "kinematic, so neither gravity nor the force moves it";

    // The operation is found by its registered name, which tests the registry's route to the
    // setter as well as the setter. From here on, gravity and the stored force both act.
    TypeRegistry::global().find("Rigidbody")->operation("setIsKinematic")->invoke(body, Argument(false));
    run(2.0);
    EXPECT_NEAR(crate.transform().position().y, 0.0f, 0.02f) << "the box sits on its centre's offset";
    // 400 N on 20 kg is 20 m/s², or 40 m/s over the 2 s. Friction at the default 0.6 can take off
    // about 12 of that, so 5 leaves a wide margin.
    EXPECT_GT(body.velocity().z, 5.0f) << "20 kg pushed by 400 N, against friction";
}

TEST_F(PhysicsTypesTest, MaterialsAndCollisionModesReadFromAFileTakeEffect) {
    GameObject& floor = ground();
    floor.getComponent<BoxCollider>()->setMaterial(PhysicsMaterial{.bounciness = 0.2f});
    GameObject& ball = object("ball", {0, 2.25f, 0});
    auto& collider = static_cast<SphereCollider&>(
        added(ball, "SphereCollider",
              {{"radius", 0.25f},
               {"material", {{"bounciness", 0.9f}, {"bounceCombine", "Maximum"}, {"staticFriction", 1}}}}));
    auto& body = static_cast<Rigidbody&>(added(ball, "Rigidbody", {{"collisionDetectionMode", "Continuous"}}));
    EXPECT_EQ(collider.material.staticFriction, 1.0f);
    EXPECT_EQ(collider.material.dynamicFriction, 0.6f) << "what the file leaves out keeps its default";
    EXPECT_EQ(collider.material.frictionCombine, PhysicsMaterialCombine::Average);
    EXPECT_EQ(body.collisionDetectionMode, CollisionDetectionMode::Continuous);

    float apex = 0.0f;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        // The 2 m drop takes about 0.64 s, or 32 steps. Skipping the steps up to 40 keeps the
        // starting height from counting as the apex.
        if (i > 40) apex = std::max(apex, ball.transform().position().y - 0.25f);
    }
    // At 0.9 the ball returns to about 0.81 × 2 = 1.6 m. The average of 0.9 and 0.2 is 0.55, which
    // would give only 0.6 m, so 1 m tells the two modes apart.
    EXPECT_GT(apex, 1.0f) << "the ball's Maximum outranks the floor's Average: it bounces at 0.9";

    std::vector<LoadError> errors;
    FieldRead read("level.json", errors);
    TypeRegistry::global()
        .find("SphereCollider")
        ->readFields(collider, {{"material", {{"bounceCombine", "Most"}}}}, read);
    EXPECT_EQ(errors.size(), 1u) << "an unknown combine mode is refused";
}

TEST_F(PhysicsTypesTest, ClonesKeepTheirSettingsAndJointsPointAtTheClonedBodies) {
    GameObject& door = object("door", {0, 1, 0});
    door.addComponent<BoxCollider>().size = {1, 2, 0.1f};
    door.addComponent<Rigidbody>().mass = 15.0f;
    // The frame is the door's child, so one instantiate copies both ends of the hinge. It stands
    // at (-0.5, 1, 0), exactly where the door's hinge anchor lies.
    GameObject& frame = object("frame", {-0.5f, 1, 0}, &door);
    frame.addComponent<Rigidbody>().isKinematic = true;
    auto& hinge = door.addComponent<HingeJoint>();
    hinge.connectedBody = frame.getComponent<Rigidbody>();
    hinge.axis = {0, 1, 0};
    hinge.anchor = {-0.5f, 0, 0};

    GameObject& copy = instantiate(world, door);
    copy.transform().setPosition({5, 1, 0});
    auto* clonedHinge = copy.getComponent<HingeJoint>();
    ASSERT_NE(clonedHinge, nullptr);
    // A reference copied without remapping would still point at the first door's frame.
    EXPECT_EQ(clonedHinge->connectedBody.get(), copy.transform().child(0).gameObject().getComponent<Rigidbody>());
    EXPECT_EQ(copy.getComponent<Rigidbody>()->mass, 15.0f);
    EXPECT_EQ(copy.getComponent<BoxCollider>()->size, glm::vec3(1, 2, 0.1f));
    steps(2);
    // Both hinges are checked, since the clone needs a joint of its own and must not take over the
    // original's.
    EXPECT_TRUE(clonedHinge->isHolding());
    EXPECT_TRUE(hinge.isHolding());
}

} // namespace
} // namespace df::test
