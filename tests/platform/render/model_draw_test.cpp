// Models in the window: a skinned figure drawn where the reference skinning puts it, with its material
// and vertex colours and its tint, following a moved bone, culled out of view, casting its shadow; a clone
// drawn from its own bones, sharing the model's buffers.
#include "platform/render/model_draw.h"

#include "app/type_registration.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/transform.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/model_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/services/quality_settings.h"
#include "support/display.h"
#include "support/temp_dir.h"
#include "../graphics/test_model.h"

#include <gtest/gtest.h>

namespace df {
namespace {

using test::Figure;

// The size asked for the window; pixel lookups go by the size of the image read back instead.
constexpr glm::ivec2 kSize{320, 180};

// Builds a one-figure scene in a hidden window and compares chosen pixels with positions worked
// out on the CPU. A test changes the scene, calls draw(), then looks up world points with
// pixelAt(); torsoCentre() supplies the point where the skinned torso should be.
class ModelDrawTest : public ::testing::Test {
protected:
    // Without a display the skip returns at once, the pointers stay null and the test body does
    // not run.
    void SetUp() override {
        std::string reason;
        window = test::openHiddenWindow(kSize, reason);
        if (!window) GTEST_SKIP() << reason;
        app::registerAllTypes(TypeRegistry::global());
        // The file has to exist before setModel below names it, and data() is checked straight
        // after, so the model must be loaded by the time that call returns.
        Figure::build().write(dir / "assets" / "models" / "figure.glb");
        world = std::make_unique<World>();
        world->addSystem<ModelLibrary>(dir / "assets");
        renderer = &world->addSystem<Renderer>(*world, *window);
        // Level 0 draws no shadows, so the draw call counts hold the main pass alone; the shadow
        // test raises the level itself.
        QualitySettings::of(*world).setQualityLevel(0);

        world->createObject("Render Settings").addComponent<RenderSettings>().fogEnd = 0.0f;
        GameObject& eye = world->createObject("Camera");
        eye.setTag("MainCamera");
        // In front of the figure, which faces +Z, looking back at it.
        eye.transform().setPositionAndRotation({0.0f, 1.0f, 3.0f}, fromEuler({0.0f, 180.0f, 0.0f}));
        camera = &eye.addComponent<Camera>();
        // Plain black lets the tests compare background pixels for exact equality.
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        GameObject& sun = world->createObject("Sun");
        sun.transform().setRotation(fromEuler({30.0f, 180.0f, 0.0f})); // from behind the camera
        sun.addComponent<Light>();

        GameObject& figure = world->createObject("Figure");
        model = &figure.addComponent<ModelRenderer>();
        model->setModel("figure");
        // A fatal failure here also keeps the test body from running with no model data.
        ASSERT_NE(model->data(), nullptr);
    }

    glm::u8vec4 pixelAt(const RgbaImage& image, glm::vec3 at) const {
        // Screen y counts up from the bottom and image rows count down from the top, hence the
        // flip: in an image 180 high, y 0.5 is row 179. The point must lie in the camera's view,
        // as nothing here checks it.
        const glm::vec3 s = camera->worldToScreen(at, glm::vec2(image.size));
        return image.at(static_cast<int>(s.x), image.size.y - 1 - static_cast<int>(s.y));
    }
    RgbaImage draw() {
        renderer->drawStep();
        return window->readPixels();
    }
    // The middle of the torso's box (the body's first 24 vertices) where the reference skinning puts it.
    glm::vec3 torsoCentre() const {
        std::vector<glm::mat4> joints;
        // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function
        // that returns a value.
        EXPECT_TRUE(model->jointMatrices(Figure::kBody, joints));
        const ModelPrimitive& body = model->data()->meshes[0].primitives[0];
        glm::vec3 sum(0.0f);
        for (std::size_t v = 0; v < Figure::kFirstLegVertex; ++v)
            sum += skinPosition(joints, body.joints[v], body.weights[v], body.positions[v]);
        // The skinned positions are in the body node's space, so their mean still has to go
        // through that node's transform to reach the world.
        return model->nodeObject(Figure::kBody)->transform().transformPoint(sum / float(Figure::kFirstLegVertex));
    }

    // Declared first and so destroyed last: the model's folder outlasts the world that reads from
    // it.
    test::TempDir dir{"model-draw"};
    std::unique_ptr<Window> window; // outlives the world and its renderer
    std::unique_ptr<World> world;
    // These three point into the world and own nothing.
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    ModelRenderer* model = nullptr;
};

TEST_F(ModelDrawTest, TheSkinnedFigureIsDrawnWhereTheReferenceSkinningPutsItAndFollowsItsBones) {
    const glm::vec3 torso = torsoCentre();
    // Pins the CPU skinning to a known place first; otherwise the pixel checks would rest on an
    // unchecked position.
    EXPECT_NEAR(glm::distance(torso, glm::vec3(0.0f, 1.3f, 0.0f)), 0.0f, 1e-4f);
    RgbaImage image = draw();
    glm::u8vec4 p = pixelAt(image, torso);
    EXPECT_GT(p.b, p.g + 30) << "the cloth's blue";
    EXPECT_GT(p.g, p.r + 15);
    // The leg's vertex colour halves the blue: as much blue as green.
    const glm::u8vec4 leg = pixelAt(image, {-0.1f, 0.7f, 0.0f});
    // Needed beside the next check, which a black background would pass with 0 against 0.
    EXPECT_GT(leg.g, 20);
    EXPECT_NEAR(leg.b, leg.g, 12) << "the vertex colour";
    // The torso moves to this very point below, so it has to start out empty.
    EXPECT_EQ(pixelAt(image, {0.6f, 1.3f, 0.0f}), glm::u8vec4(0, 0, 0, 255)) << "background beside it";

    // The chest moved aside: the torso goes with it, where the CPU's skinning says.
    Transform& chest = model->nodeObject(Figure::kChest)->transform();
    chest.setLocalPosition(chest.localPosition() + glm::vec3(0.6f, 0.0f, 0.0f));
    const glm::vec3 moved = torsoCentre();
    // The full 0.6 shows up in the mean, so the torso's vertices follow the chest completely; a
    // partial weight would leave it short.
    EXPECT_NEAR(glm::distance(moved, glm::vec3(0.6f, 1.3f, 0.0f)), 0.0f, 1e-4f);
    image = draw();
    p = pixelAt(image, moved);
    EXPECT_GT(p.b, p.g + 30) << "the torso where it moved to";
    EXPECT_EQ(pixelAt(image, torso), glm::u8vec4(0, 0, 0, 255)) << "and not where it was";

    // Green and blue are multiplied by 0, leaving the cloth's red, its weakest channel, which is
    // why the threshold for it is low.
    model->color = {1.0f, 0.0f, 0.0f, 1.0f};
    p = pixelAt(draw(), moved);
    EXPECT_GT(p.r, 20) << "the tint multiplies the cloth's colour";
    EXPECT_LT(p.b, 5);
    EXPECT_LT(p.g, 5);

    // Counted from the draw just above, with the whole figure in view, as the baseline for the
    // culled count.
    const int facing = renderer->stats().drawCalls;
    camera->transform().setRotation(kIdentityRotation); // looking away from it
    draw();
    EXPECT_EQ(renderer->stats().drawCalls, facing - 2) << "the body and the badge culled";
    // Turned back so that the black pixel below comes from disabling the model and not from
    // looking away.
    camera->transform().setRotation(fromEuler({0.0f, 180.0f, 0.0f}));

    model->setEnabled(false);
    EXPECT_EQ(pixelAt(draw(), moved), glm::u8vec4(0, 0, 0, 255)) << "disabled: not drawn";
}

TEST_F(ModelDrawTest, ACloneIsDrawnFromItsOwnBonesAndSharesTheModelsBuffers) {
    GameObject& clone = instantiate(*world, model->gameObject());
    clone.transform().setPosition({-0.9f, 0.0f, 0.0f});
    ModelRenderer& copy = *clone.getComponent<ModelRenderer>();
    // This must find the clone's own chest; if it led to the original's, the wrong torso would
    // rise and the pixel checks below would fail.
    Transform& chest = copy.nodeObject(Figure::kChest)->transform();
    chest.setLocalPosition(chest.localPosition() + glm::vec3(0.0f, 0.35f, 0.0f));

    const RgbaImage image = draw();
    EXPECT_GT(pixelAt(image, {0.0f, 1.3f, 0.0f}).b, 60) << "the original's torso where it was";
    EXPECT_GT(pixelAt(image, {-0.9f, 1.65f, 0.0f}).b, 60) << "the clone's, raised with its own chest";
    // This point is 0.18 below the torso's unraised centre at 1.3 and 0.53 below the raised one at
    // 1.65.
    EXPECT_EQ(pixelAt(image, {-0.9f, 1.12f, 0.0f}), glm::u8vec4(0, 0, 0, 255)) << "not where the clone's was";

    // A separate instance, so its cache starts empty; collecting twice also shows that a repeated
    // pass adds no second entry.
    ModelDraw models;
    models.collect(*world, camera->transform().position());
    models.collect(*world, camera->transform().position());
    EXPECT_EQ(models.cachedModels(), 1u) << "one upload for both";
}

TEST_F(ModelDrawTest, TheFigureCastsItsShadowOnTheGround) {
    QualitySettings::of(*world).setQualityLevel(3);
    // Light going down at 80 degrees towards +Z shifts a shadow by height / tan(80): from 1.3 up,
    // 1.3 / 5.67, or about 0.23.
    world->findObjectOfType<Light>()->transform().setRotation(fromEuler({80.0f, 0.0f, 0.0f})); // nearly overhead
    GameObject& ground = world->createObject("Ground");
    // The unit plane spans 0.5 each way, so this ground reaches 10 from the origin.
    ground.transform().setLocalScale({20.0f, 1.0f, 20.0f});
    MeshRenderer& g = ground.addComponent<MeshRenderer>();
    g.mesh = PrimitiveMesh::Plane;
    g.material.color = {0.8f, 0.8f, 0.8f, 1.0f};
    // Leaves the figure as the only caster.
    g.castShadows = false;

    // The torso's shadow falls a little towards +Z of the figure's feet.
    const glm::vec3 shaded(0.1f, 0.0f, 1.3f / std::tan(glm::radians(80.0f))), lit(1.0f, 0.0f, shaded.z);
    const RgbaImage image = draw();
    EXPECT_TRUE(renderer->stats().shadows);
    // Both points lie on the same ground at the same z, so the shadow is what should set them
    // apart.
    const int inShadow = pixelAt(image, shaded).g, inSun = pixelAt(image, lit).g;
    EXPECT_LT(inShadow + 40, inSun) << "shadow " << inShadow << ", sun " << inSun;

    // The earlier sunlit value serves as the reference, which also rules out that the dark pixel
    // was the figure itself standing in front of the ground.
    model->castShadows = false;
    EXPECT_NEAR(pixelAt(draw(), shaded).g, inSun, 12) << "without casting, the ground there is lit";
}

} // namespace
} // namespace df
