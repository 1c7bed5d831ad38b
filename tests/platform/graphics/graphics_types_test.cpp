// The drawable scene's schemas: fields read from a file, and textures checked by name.
#include "platform/graphics/graphics_types.h"

#include "platform/engine/engine_types.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;

// Writes a small asset folder to a temporary directory and takes it through the asset check and,
// in the first test, on into a World. SetUp registers the types and lists one scene, Yard; each
// test then supplies that scene's text with writeScene. Good text must pass checkAssets and show
// up in the components' fields, while bad text must come back as errors that point into the JSON.
class GraphicsTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is global and SetUp runs before each test, so registering the same types
        // again in one process has to work.
        registerEngineTypes(TypeRegistry::global());
        registerGraphicsTypes(TypeRegistry::global());
        // An output stream does not create folders, and a failed open would pass silently here.
        fs::create_directories(assets() / "scenes");
        std::ofstream(assets() / "build.json") << R"({"scenes": ["Yard"]})";
    }
    fs::path assets() const { return dir.path() / "assets"; }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a test reads it.
    void writeScene(const std::string& text) { std::ofstream(assets() / "scenes" / "Yard.json") << text; }

    test::TempDir dir{"graphics"};
};

TEST_F(GraphicsTypesTest, ASceneSetsEveryDrawableField) {
    writeScene(R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 70, "nearClipPlane": 0.3,
        "farClipPlane": 300, "clearFlags": "SolidColor", "backgroundColor": [0.1, 0.2, 0.3, 1]}]},
      {"name": "Sun", "components": [{"type": "Light", "color": [1, 0.9, 0.8, 1], "intensity": 1.5, "shadows": false}]},
      {"name": "Air", "components": [{"type": "RenderSettings", "fogStart": 10, "fogEnd": 90, "skyTopColor": [0, 0, 1, 1]}]},
      {"name": "Wall", "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "castShadows": false,
        "material": {"color": [1, 0, 0, 1], "texture": "bricks", "textureScale": 2, "emissive": true}}]}
    ]})");
    // The test writes no texture files, so "bricks" has to be accepted as a known name.
    EXPECT_TRUE(checkAssets(assets(), TypeRegistry::global()).empty())
        << describe(checkAssets(assets(), TypeRegistry::global()));

    // Declared before the world, whose scene resolver comes from it, so it is also destroyed after
    // the world.
    AssetLibrary library(assets());
    WorldOptions options;
    options.sceneResolver = library.resolver();
    World world(std::move(options));
    // Loading has to succeed before the lookups below mean anything, so a failure ends the test
    // here.
    ASSERT_TRUE(world.loadSceneNow("Yard"));
    Camera* camera = Camera::main(world);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 70.0f);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
    // Compared exactly: 0.1 read from JSON has to become the same float as the literal 0.1f.
    EXPECT_EQ(camera->backgroundColor, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    const Light* light = world.findObjectOfType<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->shadows);
    EXPECT_EQ(light->intensity, 1.5f);
    const RenderSettings* settings = RenderSettings::find(world);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->fogEnd, 90.0f);
    EXPECT_EQ(settings->skyTopColor, glm::vec4(0, 0, 1, 1));
    const MeshRenderer* wall = world.findObjectOfType<MeshRenderer>();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->mesh, PrimitiveMesh::Cylinder);
    EXPECT_FALSE(wall->castShadows);
    EXPECT_EQ(wall->material.texture, "bricks");
    EXPECT_EQ(wall->material.textureScale, 2.0f);
    EXPECT_TRUE(wall->material.emissive);
}

TEST_F(GraphicsTypesTest, AnUnknownTextureOrMeshIsRefusedWithFileAndPointer) {
    writeScene(R"({"objects": [
      {"name": "Wall", "components": [{"type": "MeshRenderer", "material": {"texture": "plaid"}}]},
      {"name": "Post", "components": [{"type": "MeshRenderer", "mesh": "Teapot"}]}
    ]})");
    const std::vector<LoadError> errors = checkAssets(assets(), TypeRegistry::global());
    // The two mistakes sit in different objects, so getting both shows that checking goes on after
    // the first. The later lines also rely on their order, which is that of the scene.
    ASSERT_EQ(errors.size(), 2u) << describe(errors);
    EXPECT_EQ(errors[0].file, "assets/scenes/Yard.json");
    // The location is a JSON pointer in which list positions count from 0; it reaches through the
    // component into its material record.
    EXPECT_EQ(errors[0].location, "/objects/0/components/0/material/texture");
    EXPECT_EQ(errors[0].expected, "the name of a texture asset");
    // The offending value is shown as JSON text, quotes included.
    EXPECT_EQ(errors[0].found, "\"plaid\"");
    EXPECT_EQ(errors[1].location, "/objects/1/components/0/mesh");
}

} // namespace
} // namespace df
