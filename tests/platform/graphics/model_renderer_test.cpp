// Model renderers: the file's node tree as objects the avatar binds, the shipped clips moving a skinned
// vertex where the reference skinning puts it, and templates and clones that each keep their own bones.
#include "platform/graphics/model_renderer.h"

#include "app/type_registration.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animator.h"
#include "platform/anim/avatar.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/transform.h"
#include "support/temp_dir.h"
#include "test_model.h"

#include <gtest/gtest.h>

#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;
using test::Figure;

bool logged(std::string_view part) {
    for (const LogLine& line : log::captured())
        if (line.text.find(part) != std::string::npos) return true;
    return false;
}

// Where the figure's body vertex `v` is drawn this frame, by the reference skinning.
glm::vec3 drawnAt(const ModelRenderer& r, std::size_t v) {
    std::vector<glm::mat4> joints;
    EXPECT_TRUE(r.jointMatrices(Figure::kBody, joints));
    const ModelPrimitive& body = r.data()->meshes[0].primitives[0];
    const glm::vec3 local = skinPosition(joints, body.joints[v], body.weights[v], body.positions[v]);
    return r.nodeObject(Figure::kBody)->transform().transformPoint(local);
}

class ModelRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::registerAllTypes(TypeRegistry::global());
        log::setEcho(false);
        log::clearCaptured();
        Figure::build().write(assets() / "models" / "figure.glb");
        world.addSystem<ModelLibrary>(assets());
    }
    void TearDown() override { log::setEcho(true); }

    fs::path assets() const { return dir.path() / "assets"; }

    ModelRenderer& addFigure(GameObject& object) {
        ModelRenderer& r = object.addComponent<ModelRenderer>();
        r.setModel("figure");
        return r;
    }

    test::TempDir dir{"model-renderer"};
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 5}};
};

TEST_F(ModelRendererTest, ItsNodesBecomeObjectsTheAvatarBindsAndTheShippedWalkMovesASkinnedVertex) {
    world.addSystem<AnimLibrary>(fs::path(DF_SOURCE_DIR) / "assets");
    GameObject& soldier = world.createObject("Soldier");
    soldier.transform().setPosition({3.0f, 0.0f, 2.0f});
    // The animator first: it wakes before the model has bones, and is handed them when the model builds.
    Animator& animator = soldier.addComponent<Animator>();
    animator.setControllerName("Soldier");
    ModelRenderer& model = addFigure(soldier);
    ASSERT_NE(model.data(), nullptr);

    Transform* leg = soldier.transform().find("Hips/LeftUpperLeg");
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(model.nodeObject(Figure::kUpperLeg), &leg->gameObject());
    EXPECT_NE(soldier.transform().find("Body"), nullptr);
    EXPECT_NE(soldier.transform().find("Hips/Spine/Chest/Badge"), nullptr);
    EXPECT_LT(leg->position().x, 3.0f) << "the model's left leg on the game's left (-X) of the object";
    EXPECT_EQ(animator.boneTransform(Bone::LeftUpperLeg), leg);
    EXPECT_EQ(animator.boneTransform(Bone::Chest), soldier.transform().find("Hips/Spine/Chest"));
    EXPECT_EQ(Avatar::build(soldier.transform()).boundCount(), 5u) << "hips, spine, chest and the left leg's two";

    // A leg corner bound half to each leg bone, and one wholly on the upper leg; where each sits relative
    // to its bones at rest, before any clip turns them.
    const std::size_t upper = Figure::kFirstLegVertex + 8, half = Figure::kFirstLegVertex; // +Y face, -X face
    const ModelPrimitive& body = model.data()->meshes[0].primitives[0];
    ASSERT_EQ(body.weights[upper], glm::vec4(1, 0, 0, 0));
    ASSERT_EQ(body.weights[half].x, 0.5f);
    Transform& lower = model.nodeObject(Figure::kLowerLeg)->transform();
    const glm::vec3 restUpper = drawnAt(model, upper), restHalf = drawnAt(model, half);
    EXPECT_NEAR(glm::distance(restUpper, soldier.transform().transformPoint(body.positions[upper])), 0.0f, 1e-5f)
        << "at rest the body is drawn as it was made, wherever the mesh node is";
    const glm::vec3 onUpper = leg->inverseTransformPoint(restUpper);
    const glm::vec3 halfOnUpper = leg->inverseTransformPoint(restHalf), halfOnLower = lower.inverseTransformPoint(restHalf);

    for (const char* flag : {"IsIdel", "IsRun", "IsShooting", "IsHited", "IsGernade"}) animator.setBool(flag, false);
    animator.setBool("IsWalk", true);
    world.runSeconds(0.6, 0.02f);
    ASSERT_EQ(animator.currentStateName(), "Walk");
    const glm::vec3 moved = drawnAt(model, upper);
    EXPECT_GT(glm::distance(moved, restUpper), 0.02f) << "the walk swings the leg";
    EXPECT_NEAR(glm::distance(moved, leg->transformPoint(onUpper)), 0.0f, 1e-4f) << "carried by its bone";
    const glm::vec3 between = 0.5f * (leg->transformPoint(halfOnUpper) + lower.transformPoint(halfOnLower));
    EXPECT_NEAR(glm::distance(drawnAt(model, half), between), 0.0f, 1e-4f) << "halfway between its two bones";
    EXPECT_TRUE(log::captured().empty()) << log::captured().front().text;
}

TEST_F(ModelRendererTest, ATemplateAndItsClonesEachBuildOnceAndMoveTheirOwnBones) {
    fs::create_directories(assets() / "prefabs");
    std::ofstream(assets() / "prefabs" / "Trooper.json")
        << R"({"root": {"name": "Trooper", "components": [{"type": "ModelRenderer", "model": "figure", "color": [1, 0, 0, 1]}]}})";
    AssetLibrary library(assets());
    GameObject* trooper = library.instantiate(world, "Trooper");
    ASSERT_NE(trooper, nullptr);
    ModelRenderer& original = *trooper->getComponent<ModelRenderer>();
    ASSERT_NE(original.data(), nullptr);
    EXPECT_EQ(original.color, glm::vec4(1, 0, 0, 1));
    ASSERT_EQ(trooper->transform().childCount(), 2u) << "Body and Hips";

    GameObject& clone = instantiate(world, *trooper);
    ModelRenderer& copy = *clone.getComponent<ModelRenderer>();
    EXPECT_EQ(copy.data(), original.data()) << "one model shared";
    EXPECT_EQ(clone.transform().childCount(), 2u) << "the cloned nodes are reused, not built again";
    EXPECT_EQ(clone.getComponentsInChildren<ModelPart>().size(), 7u);
    for (int n = 0; n < 7; ++n) {
        ASSERT_NE(copy.nodeObject(n), nullptr);
        EXPECT_TRUE(copy.nodeObject(n)->transform().isChildOf(clone.transform())) << "node " << n;
    }

    // Bending the clone's leg moves the clone's leg vertex only.
    const std::size_t v = Figure::kFirstLegVertex + 8;
    const glm::vec3 before = drawnAt(original, v), cloneBefore = drawnAt(copy, v);
    copy.nodeObject(Figure::kUpperLeg)->transform().setLocalRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0)));
    EXPECT_EQ(drawnAt(original, v), before);
    EXPECT_GT(glm::distance(drawnAt(copy, v), cloneBefore), 0.05f);

    // A prop in the hand is not a node: a clone neither takes it for one nor builds under it.
    GameObject& prop = world.createObject("Rifle", copy.nodeObject(Figure::kChest));
    prop.addComponent<ModelRenderer>().setModel("figure");
    GameObject& second = instantiate(world, clone);
    EXPECT_EQ(second.getComponent<ModelRenderer>()->nodeObject(Figure::kChest)->transform().childCount(), 2u)
        << "the badge and the rifle";
    EXPECT_EQ(second.getComponentsInChildren<ModelPart>().size(), 14u) << "its own seven and the rifle's seven";
}

TEST_F(ModelRendererTest, ATemplatesOwnBoneBecomesTheNodeAndKeepsWhatItCarries) {
    // A soldier's template keeps its skeleton for what hangs on the bones (a holster here, hit boxes and
    // joints in the game's), and the model skins the body over those same bones.
    fs::create_directories(assets() / "prefabs");
    std::ofstream(assets() / "prefabs" / "Soldier.json") << R"({"root": {"name": "Soldier",
        "components": [{"type": "ModelRenderer", "model": "figure"}],
        "children": [{"name": "Hips", "position": [0, 2, 0], "layer": 5, "children": [{"name": "Holster"}]}]}})";
    AssetLibrary library(assets());
    GameObject* soldier = library.instantiate(world, "Soldier");
    ASSERT_NE(soldier, nullptr);
    const ModelRenderer& body = *soldier->getComponent<ModelRenderer>();
    ASSERT_EQ(soldier->transform().childCount(), 2u) << "Body and the template's Hips, no second Hips";
    GameObject& hips = *body.nodeObject(Figure::kHips);
    EXPECT_EQ(hips.layer(), 5) << "the template's own object";
    ASSERT_NE(hips.transform().find("Holster"), nullptr) << "with what it carries";
    EXPECT_EQ(hips.transform().find("Holster")->gameObject().getComponent<ModelPart>(), nullptr);
    EXPECT_EQ(hips.transform().localPosition(), glm::vec3(0, 1, 0)) << "at the file's rest pose, as the skin is bound";
    EXPECT_TRUE(body.nodeObject(Figure::kSpine)->transform().isChildOf(hips.transform()));

    // A clone keeps the one skeleton too.
    GameObject& clone = instantiate(world, *soldier);
    EXPECT_EQ(clone.transform().childCount(), 2u);
    EXPECT_NE(clone.transform().find("Hips/Holster"), nullptr);
    EXPECT_EQ(clone.getComponentsInChildren<ModelPart>().size(), 7u);
}

TEST_F(ModelRendererTest, AnotherModelReplacesTheOldNodesBeforeAnyAvatarSeesThem) {
    // The same tree with a longer leg, under another name.
    Figure::build([](test::GltfBuilder& b) { b.model.nodes[Figure::kLowerLeg].translation[1] = -0.6; })
        .write(assets() / "models" / "tall.glb");
    GameObject& original = world.createObject("Original");
    addFigure(original);
    original.setActive(false);
    GameObject& pooled = instantiate(world, original); // asleep, with the figure's nodes cloned
    ModelRenderer& r = *pooled.getComponent<ModelRenderer>();
    r.setModel("tall");
    pooled.setActive(true);
    ASSERT_NE(r.data(), nullptr);
    EXPECT_EQ(pooled.transform().childCount(), 2u) << "the figure's cloned nodes are gone, the tall one's built";
    Transform* lower = pooled.transform().find("Hips/LeftUpperLeg/LeftLowerLeg");
    ASSERT_NE(lower, nullptr);
    EXPECT_FLOAT_EQ(lower->localPosition().y, -0.6f);

    // Swapped once awake, an animator rebuilt at once binds the new bones.
    Animator& animator = pooled.addComponent<Animator>();
    r.setModel("figure");
    EXPECT_EQ(animator.boneTransform(Bone::LeftLowerLeg), &r.nodeObject(Figure::kLowerLeg)->transform());
    EXPECT_FLOAT_EQ(animator.boneTransform(Bone::LeftLowerLeg)->localPosition().y, -0.45f);
}

TEST_F(ModelRendererTest, AMissingModelOrLibraryDrawsNothingAndSaysSo) {
    GameObject& a = world.createObject("A");
    ModelRenderer& missing = a.addComponent<ModelRenderer>();
    missing.setModel("nowhere");
    EXPECT_EQ(missing.data(), nullptr);
    EXPECT_EQ(a.transform().childCount(), 0u);
    std::vector<glm::mat4> joints;
    EXPECT_FALSE(missing.jointMatrices(Figure::kBody, joints));
    EXPECT_TRUE(logged("assets/models/nowhere"));
    missing.setModel("figure");
    ASSERT_NE(missing.data(), nullptr) << "named again once awake, it builds";
    EXPECT_EQ(missing.nodeObject(Figure::kHips)->transform().parent(), &a.transform());

    World bare;
    ModelRenderer& alone = bare.createObject("B").addComponent<ModelRenderer>();
    alone.setModel("figure");
    EXPECT_EQ(alone.data(), nullptr);
    EXPECT_TRUE(logged("no model library"));
}

} // namespace
} // namespace df
