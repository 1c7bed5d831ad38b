// The renderer under a real (or private virtual) display: a small yard drawn and looked at pixel by
// pixel: sky above, ground below, the cube in the middle, emissive against shade, shadows by quality,
// the fade, and the transparent things drawn over a plain background.
#include "platform/render/renderer.h"

#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/particle_system.h"
#include "platform/fx/tracer_system.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/graphics/screen_fader.h"
#include "platform/render/mesh_primitives.h"
#include "platform/render/window.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/text_mesh.h"
#include "support/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace df {
namespace {

constexpr glm::ivec2 kSize{320, 180};

int brightness(glm::u8vec4 p) {
    return p.r + p.g + p.b;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        window = test::openHiddenWindow(kSize, reason);
        if (!window) GTEST_SKIP() << reason;
        world = std::make_unique<World>();
        renderer = &world->addSystem<Renderer>(*world, *window);
        QualitySettings::of(*world).setQualityLevel(0);

        GameObject& air = world->createObject("Render Settings");
        settings = &air.addComponent<RenderSettings>();
        settings->fogEnd = 0.0f; // no fog: colours stay as lit
        GameObject& eye = world->createObject("Camera");
        eye.setTag("MainCamera");
        eye.transform().setPosition({0.0f, 1.0f, -5.0f});
        camera = &eye.addComponent<Camera>();
        GameObject& sunObject = world->createObject("Sun");
        sunObject.transform().setRotation(fromEuler({45.0f, 0.0f, 0.0f})); // from behind the camera, downwards
        sun = &sunObject.addComponent<Light>();
    }

    void addYard() {
        GameObject& ground = world->createObject("Ground");
        ground.transform().setLocalScale({100.0f, 1.0f, 100.0f});
        MeshRenderer& g = ground.addComponent<MeshRenderer>();
        g.mesh = PrimitiveMesh::Plane;
        g.material.color = {0.35f, 0.55f, 0.3f, 1.0f};
        g.castShadows = false;
        GameObject& box = world->createObject("Cube");
        box.transform().setPosition({0.0f, 1.0f, 0.0f});
        cube = &box.addComponent<MeshRenderer>();
        cube->material.color = {0.8f, 0.1f, 0.1f, 1.0f};
    }

    RgbaImage draw() {
        renderer->drawStep();
        return window->readPixels();
    }
    // The pixel a world point lands on.
    glm::u8vec4 pixelAt(const RgbaImage& image, glm::vec3 world) const {
        const glm::vec3 s = camera->worldToScreen(world, glm::vec2(image.size));
        return image.at(static_cast<int>(s.x), image.size.y - 1 - static_cast<int>(s.y));
    }

    std::unique_ptr<Window> window; // outlives the world and its renderer
    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    MeshRenderer* cube = nullptr;
};

TEST_F(RendererTest, SkyAboveGroundBelowAndTheRedCubeInTheMiddle) {
    addYard();
    QualitySettings::of(*world).setAntiAliasing(4);
    const RgbaImage image = draw();
    ASSERT_EQ(image.size, window->drawableSize());
    const glm::u8vec4 top = image.at(image.size.x / 2, 2);
    const glm::u8vec4 bottom = image.at(image.size.x / 2, image.size.y - 3);
    const glm::u8vec4 centre = image.at(image.size.x / 2, image.size.y / 2);
    EXPECT_GT(top.b, top.r + 30) << "sky blue at the top";
    EXPECT_GT(bottom.g, bottom.r + 20) << "green ground at the bottom";
    EXPECT_GT(bottom.g, bottom.b + 20);
    EXPECT_GT(centre.r, 2 * centre.g) << "the cube is red";
    EXPECT_GT(centre.r, 2 * centre.b);
    EXPECT_GT(renderer->stats().drawCalls, 2);
    EXPECT_GT(renderer->stats().triangles, 12);
    EXPECT_GE(renderer->stats().samples, 1) << "multisampled as the quality asks";

    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {1.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(draw().at(image.size.x / 2, 2), glm::u8vec4(255, 0, 255, 255)) << "a solid background replaces the sky";

    camera->gameObject().setActive(false);
    settings->skyHorizonColor = {0.0f, 1.0f, 0.0f, 1.0f};
    const RgbaImage empty = draw();
    EXPECT_EQ(empty.at(5, 5), glm::u8vec4(0, 255, 0, 255)) << "without a main camera: the sky colour";
    EXPECT_EQ(empty.at(empty.size.x / 2, empty.size.y / 2), glm::u8vec4(0, 255, 0, 255));
}

TEST_F(RendererTest, AnEmissiveCubeIsBrighterThanALitOneInShade) {
    addYard();
    sun->transform().setRotation(fromEuler({45.0f, 180.0f, 0.0f})); // from behind the cube: its front in shade
    const glm::u8vec4 shaded = draw().at(kSize.x / 2, kSize.y / 2);
    cube->material.emissive = true;
    const glm::u8vec4 glowing = draw().at(kSize.x / 2, kSize.y / 2);
    EXPECT_GT(glowing.r, shaded.r + 60) << "lit " << int(shaded.r) << ", emissive " << int(glowing.r);
    EXPECT_NEAR(glowing.r, 204, 3) << "unlit: the material's own colour";
}

TEST_F(RendererTest, ShadowsFromLevelThreeDarkenTheGroundBesideTheCube) {
    addYard();
    camera->transform().setPosition({0.0f, 4.0f, -7.0f});
    camera->transform().setRotation(fromEuler({25.0f, 0.0f, 0.0f}));
    cube->transform().setPosition({0.0f, 0.5f, 0.0f});
    sun->transform().setRotation(fromEuler({35.0f, 90.0f, 0.0f})); // towards +X: the shadow falls to the right
    const glm::vec3 shadowed(1.3f, 0.0f, 0.0f), open(-1.3f, 0.0f, 0.0f);

    const RgbaImage flat = draw();
    EXPECT_FALSE(renderer->stats().shadows);
    EXPECT_NEAR(brightness(pixelAt(flat, shadowed)), brightness(pixelAt(flat, open)), 6) << "no shadows at level 0";

    for (const int level : {3, 5}) {
        QualitySettings::of(*world).setQualityLevel(level);
        const RgbaImage shaded = draw();
        EXPECT_TRUE(renderer->stats().shadows) << level;
        EXPECT_LT(brightness(pixelAt(shaded, shadowed)), brightness(pixelAt(flat, shadowed)) * 3 / 4) << level;
        EXPECT_NEAR(brightness(pixelAt(shaded, open)), brightness(pixelAt(flat, open)), 6) << "no acne in the open, level " << level;
    }
    sun->shadows = false;
    draw();
    EXPECT_FALSE(renderer->stats().shadows) << "a light without shadows casts none";
}

TEST_F(RendererTest, AFullFadeCoversTheFrameWithItsColour) {
    addYard();
    ScreenFader& fader = ScreenFader::of(*world);
    fader.fadeOut({0.1f, 0.2f, 0.9f, 1.0f}, 0.0f);
    const RgbaImage covered = draw();
    for (const glm::ivec2 p : {glm::ivec2(1, 1), glm::ivec2(kSize.x / 2, kSize.y / 2), glm::ivec2(kSize.x - 2, kSize.y - 2)}) {
        const glm::u8vec4 c = covered.at(p.x, p.y);
        EXPECT_NEAR(c.r, 26, 1);
        EXPECT_NEAR(c.g, 51, 1);
        EXPECT_NEAR(c.b, 230, 1);
    }
    fader.fadeIn({0.1f, 0.2f, 0.9f, 1.0f}, 0.0f);
    EXPECT_GT(draw().at(kSize.x / 2, kSize.y / 2).r, 150) << "cleared: the cube shows again";
}

// Each thing is put 3 m straight ahead on a plain background and must change the middle of the frame.
TEST_F(RendererTest, ParticlesTracersDecalsTextAndDebugLinesShow) {
    camera->transform().setPosition({0.0f, 0.0f, 0.0f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    struct Case {
        const char* what;
        glm::vec4 background;
        std::function<void(World&, Renderer&)> add;
    };
    const glm::vec4 black(0, 0, 0, 1), white(1, 1, 1, 1);
    const Case cases[] = {
        {"a particle", black,
         [](World& w, Renderer&) {
             GameObject& o = w.createObject("Puff");
             o.transform().setPosition({0, 0, 3});
             ParticleSystem& p = o.addComponent<ParticleSystem>();
             p.playOnAwake = false;
             p.shapeRadius = 0.0f;
             p.startSize = 1.0f;
             p.emit(1);
         }},
        {"a tracer", black,
         [](World& w, Renderer&) {
             TracerSystem& t = w.addSystem<TracerSystem>(w);
             t.spawn({-1, 0, 3}, {1, 0, 0}, 300.0f, 2.0f, 1.0f);
             t.advance(0.005f); // head 1.5 m along, the streak across the middle
         }},
        {"a decal", white,
         [](World& w, Renderer&) { w.addSystem<DecalPool>(w, 4).add({0, 0, 3}, {0, 0, -1}, 1.0f, "bullet_hole"); }},
        {"world text", black,
         [](World& w, Renderer&) {
             GameObject& o = w.createObject("Sign");
             o.transform().setPosition({0, 0, 3});
             TextMesh& text = o.addComponent<TextMesh>();
             text.text = "H";
             text.anchor = TextAnchor::MiddleCenter;
             text.characterSize = 1.0f; // one metre per em
         }},
        {"a debug line", black, [](World&, Renderer& r) { r.debugLines().line({-1, 0, 3}, {1, 0, 3}, {1, 0, 1, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = std::make_unique<World>();
        renderer = &world->addSystem<Renderer>(*world, *window);
        GameObject& eye = world->createObject("Camera");
        eye.setTag("MainCamera");
        camera = &eye.addComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = c.background;
        const int plain = brightness(draw().at(kSize.x / 2, kSize.y / 2));
        c.add(*world, *renderer);
        const int drawn = brightness(draw().at(kSize.x / 2, kSize.y / 2));
        EXPECT_GT(std::abs(drawn - plain), 90) << "background " << plain << ", with it " << drawn;
        EXPECT_TRUE(renderer->debugLines().lines().empty()) << "lines last one draw";
    }
}

// Seen from behind against a plain background, the canopy is an arch: cloth across the middle and at both
// tips, open air below the middle at the height of the tips, where a box or a plate would fill the frame.
TEST_F(RendererTest, TheCanopySeenFromBehindIsAnArch) {
    camera->transform().setPosition({0.0f, 1.0f, -4.0f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
    GameObject& wing = world->createObject("Canopy");
    wing.transform().setPosition({0.0f, 1.0f, 0.0f});
    wing.transform().setLocalScale({3.0f, 1.0f, 1.0f});
    MeshRenderer& cloth = wing.addComponent<MeshRenderer>();
    cloth.mesh = PrimitiveMesh::Canopy;
    cloth.material.color = {0.9f, 0.6f, 0.1f, 1.0f};

    // Where the unit mesh puts the middle's skins and the tips, from its own vertices.
    const MeshData mesh = buildPrimitiveMesh(PrimitiveMesh::Canopy);
    float middleTop = -1.0f, middleBottom = 1.0f, tipBottom = 1.0f, tipTop = -1.0f;
    for (const MeshVertex& v : mesh.vertices) {
        if (std::abs(v.position.x) < 0.03f) {
            middleTop = std::max(middleTop, v.position.y);
            middleBottom = std::min(middleBottom, v.position.y);
        } else if (v.position.x > 0.45f) {
            tipTop = std::max(tipTop, v.position.y);
            tipBottom = std::min(tipBottom, v.position.y);
        }
    }
    const float tipMiddle = 0.5f * (tipTop + tipBottom);
    ASSERT_GT(middleBottom - tipMiddle, 0.05f) << "the arch leaves air under its middle";
    const auto seen = [&](const RgbaImage& image, float x, float y) {
        return pixelAt(image, {3.0f * x, 1.0f + y, 0.2f});
    };
    const auto isCloth = [](glm::u8vec4 p) { return p.r > p.b + 20; };
    const RgbaImage image = draw();
    EXPECT_TRUE(isCloth(seen(image, 0.0f, 0.5f * (middleTop + middleBottom)))) << "the middle of the wing";
    for (const float x : {-0.47f, 0.47f}) {
        EXPECT_TRUE(isCloth(seen(image, x, tipMiddle))) << "the tip at " << x;
    }
    const glm::u8vec4 under = seen(image, 0.0f, tipMiddle);
    EXPECT_EQ(under, glm::u8vec4(0, 0, 255, 255)) << "the background shows under the arch";
}

// A cube of the given colour at a place, for the culling, batching and shadow cases.
MeshRenderer& addCube(World& world, glm::vec3 at, glm::vec3 size, glm::vec4 colour) {
    GameObject& o = world.createObject("Box");
    o.transform().setPosition(at);
    o.transform().setLocalScale(size);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.material.color = colour;
    return r;
}

TEST_F(RendererTest, OnlyWhatTheCameraCanSeeIsDrawn) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    const glm::vec4 red(0.9f, 0.1f, 0.1f, 1.0f);
    addCube(*world, {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f), red);           // ahead
    addCube(*world, {0.0f, 1.0f, -12.0f}, glm::vec3(1.0f), red);         // behind the camera
    addCube(*world, {80.0f, 1.0f, 0.0f}, glm::vec3(1.0f), red);          // far off to the right
    addCube(*world, {0.0f, 1.0f, 2000.0f}, glm::vec3(1.0f), red);        // past the far plane
    // A long wall whose middle is off to the left but whose end reaches into the view: its bounds count,
    // not its centre.
    MeshRenderer& wall = addCube(*world, {-14.0f, 1.0f, 4.0f}, {26.0f, 1.0f, 0.5f}, {0.1f, 0.1f, 0.9f, 1.0f});
    const RgbaImage image = draw();
    EXPECT_EQ(renderer->stats().meshesDrawn, 2);
    EXPECT_EQ(renderer->stats().meshesCulled, 3);
    EXPECT_GT(pixelAt(image, {0.0f, 1.0f, -0.5f}).r, 150) << "the cube ahead";
    EXPECT_GT(pixelAt(image, {-1.5f, 1.0f, 3.75f}).b, 150) << "the end of the wall in view";

    // The shadow cascades cull against the light's volume: the boxes far ahead and far off to the right
    // cast into neither, the others (the one behind the camera too) may cast into both.
    QualitySettings::of(*world).setQualityLevel(3);
    draw();
    EXPECT_GE(renderer->stats().shadowCasters, 2);
    EXPECT_LE(renderer->stats().shadowCasters, 2 * 3);
    QualitySettings::of(*world).setQualityLevel(0);

    // A culled object brought into view is drawn in that frame, and one taken out of it is not.
    wall.transform().setPosition({-80.0f, 1.0f, 4.0f});
    world->findObjectsOfType<MeshRenderer>()[2]->transform().setPosition({1.5f, 1.0f, 0.0f});
    draw();
    EXPECT_EQ(renderer->stats().meshesDrawn, 2);
    EXPECT_EQ(renderer->stats().meshesCulled, 3);
}

// Boxes of one mesh and texture in different colours, sizes, turns and one emissive: one instanced call
// must give the pixels that a call for each gives.
TEST_F(RendererTest, AnInstancedBatchDrawsWhatSeparateCallsDraw) {
    addYard();
    cube->gameObject().setActive(false);
    QualitySettings::of(*world).setQualityLevel(5); // shadows, so that the shadow pass batches too
    camera->transform().setPosition({0.0f, 3.0f, -7.0f});
    camera->transform().setRotation(fromEuler({20.0f, 0.0f, 0.0f}));
    for (int i = 0; i < 6; ++i) {
        MeshRenderer& r = addCube(*world, {-3.0f + 1.2f * i, 0.6f, 0.3f * i}, {0.6f + 0.1f * i, 1.2f - 0.1f * i, 0.8f},
                                  {0.2f + 0.13f * i, 0.8f - 0.1f * i, 0.3f, 1.0f});
        r.transform().setRotation(fromEuler({0.0f, 17.0f * i, 0.0f}));
        r.material.texture = "bricks";
        r.material.textureScale = 1.0f + 0.5f * i;
        r.material.emissive = i == 4;
    }
    const RgbaImage batched = draw();
    const int batchedCalls = renderer->stats().drawCalls;
    renderer->setInstancing(false);
    const RgbaImage separate = draw();
    EXPECT_EQ(renderer->stats().drawCalls, batchedCalls + 3 * 5) << "five more in the main pass and in each of the two cascades";
    ASSERT_EQ(batched.size, separate.size);
    int differing = 0;
    for (int y = 0; y < batched.size.y; ++y) {
        for (int x = 0; x < batched.size.x; ++x) {
            const glm::ivec4 d = glm::abs(glm::ivec4(batched.at(x, y)) - glm::ivec4(separate.at(x, y)));
            differing += std::max({d.r, d.g, d.b}) > 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Moved between two draws, directly or through its parent, a box shows where it went and no longer where
// it was.
TEST_F(RendererTest, AMovedObjectIsDrawnWhereItIsInTheSameFrame) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    GameObject& holder = world->createObject("Holder");
    MeshRenderer& box = addCube(*world, {-1.5f, 1.0f, 0.0f}, glm::vec3(0.8f), {0.9f, 0.1f, 0.1f, 1.0f});
    box.transform().setParent(&holder.transform());
    const glm::vec3 left(-1.5f, 1.0f, -0.4f), right(1.5f, 1.0f, -0.4f);
    const auto redAt = [&](const RgbaImage& image, glm::vec3 p) { return pixelAt(image, p).r > 150; };
    RgbaImage image = draw();
    EXPECT_TRUE(redAt(image, left));
    EXPECT_FALSE(redAt(image, right));
    box.transform().setPosition({1.5f, 1.0f, 0.0f});
    image = draw();
    EXPECT_FALSE(redAt(image, left)) << "moved itself";
    EXPECT_TRUE(redAt(image, right));
    holder.transform().setPosition({-3.0f, 0.0f, 0.0f});
    image = draw();
    EXPECT_TRUE(redAt(image, left)) << "moved by its parent";
    EXPECT_FALSE(redAt(image, right));
}

// The shadow of a roof out of sight above, on a floor seen from close by: along a row across its edge the
// light fades over several pixels, with no jump from lit to dark between two neighbours.
TEST_F(RendererTest, AShadowEdgeRampsInsteadOfStepping) {
    addYard();
    cube->gameObject().setActive(false);
    camera->transform().setPosition({0.0f, 1.5f, 0.0f});
    camera->transform().setRotation(fromEuler({80.0f, 0.0f, 0.0f}));
    sun->transform().setRotation(fromEuler({70.0f, 0.0f, 0.0f}));
    // Its edge across the view at an angle, where a hard map shows stairs; well above the camera.
    MeshRenderer& roof = addCube(*world, {-5.0f, 6.0f, 0.0f}, {10.0f, 0.2f, 30.0f}, {0.5f, 0.5f, 0.5f, 1.0f});
    roof.transform().setRotation(fromEuler({0.0f, 25.0f, 0.0f}));
    for (const int level : {3, 5}) {
        SCOPED_TRACE(level);
        QualitySettings::of(*world).setQualityLevel(level);
        const RgbaImage image = draw();
        ASSERT_TRUE(renderer->stats().shadows);
        for (const int y : {kSize.y / 3, kSize.y / 2, 2 * kSize.y / 3}) {
            std::vector<int> row;
            for (int x = 0; x < image.size.x; ++x) row.push_back(brightness(image.at(x, y)));
            const auto [dark, light] = std::minmax_element(row.begin(), row.end());
            const int contrast = *light - *dark;
            ASSERT_GT(contrast, 60) << "row " << y << ": the edge crosses it";
            int biggestStep = 0, between = 0;
            for (std::size_t x = 0; x < row.size(); ++x) {
                if (x > 0) biggestStep = std::max(biggestStep, std::abs(row[x] - row[x - 1]));
                between += row[x] > *dark + contrast / 10 && row[x] < *light - contrast / 10 ? 1 : 0;
            }
            EXPECT_LT(biggestStep, contrast * 2 / 5) << "row " << y;
            EXPECT_GE(between, 3) << "row " << y << ": pixels between light and shade";
        }
    }
}

// A floor that casts shadows itself, under a low sun, is evenly lit (no acne), and the shadow of a thin
// board standing on it begins right at its foot (not lifted off it by the bias).
TEST_F(RendererTest, ALitFloorHasNoAcneAndShadowsTouchTheirCasters) {
    addYard();
    world->findObjectsOfType<MeshRenderer>()[0]->castShadows = true;
    camera->transform().setPosition({0.0f, 3.0f, -6.0f});
    camera->transform().setRotation(fromEuler({25.0f, 0.0f, 0.0f}));
    cube->transform().setPosition({0.0f, 0.5f, 0.0f});
    cube->transform().setLocalScale({0.04f, 1.0f, 1.2f});
    for (const float elevation : {20.0f, 55.0f}) {
        sun->transform().setRotation(fromEuler({elevation, 90.0f, 0.0f})); // towards +X
        for (const int level : {3, 5}) {
            SCOPED_TRACE(testing::Message() << "sun at " << elevation << " degrees, level " << level);
            QualitySettings::of(*world).setQualityLevel(level);
            const RgbaImage image = draw();
            // The open floor in front of and left of the box, away from its shadow.
            int lo = 1000, hi = 0;
            for (float x = -4.0f; x <= -0.8f; x += 0.2f) {
                for (float z = -2.5f; z <= 2.0f; z += 0.25f) {
                    const int b = brightness(pixelAt(image, {x, 0.0f, z}));
                    lo = std::min(lo, b);
                    hi = std::max(hi, b);
                }
            }
            EXPECT_LE(hi - lo, 8) << "the open floor is even";
            const int foot = brightness(pixelAt(image, {0.08f, 0.0f, -0.2f}));
            EXPECT_LT(foot, lo * 3 / 4) << "in shadow 6 cm from the board";
        }
    }
}

} // namespace
} // namespace df
