// The shipped sandbox yard played headless through the real input path: the ragdoll drops on its key,
// the on-screen stick walks the marker, the slider sets the music's volume and the button clicks.
#include "app/app.h"
#include "app/sandbox_key_trigger.h"
#include "app/sandbox_orbit_camera.h"
#include "app/sandbox_stick_mover.h"
#include "app/type_registration.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/build_list.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/device.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include <memory>

namespace df {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedAssets = fs::path(DF_SOURCE_DIR) / "assets";
constexpr float kStep = 1.0f / 60.0f;

std::string loggedLines() {
    std::string text;
    for (const LogLine& line : log::captured()) text += line.text + "\n";
    return text;
}

class SandboxSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        app::registerAllTypes(TypeRegistry::global());
        m_library = std::make_unique<AssetLibrary>(kShippedAssets);
        auto buildList = loadBuildList(kShippedAssets / "build.json");
        ASSERT_TRUE(buildList.ok()) << describe(buildList.errors());
        ASSERT_EQ(buildList->front(), "Sandbox") << "the window starts in the sandbox";
        m_world = std::make_unique<World>(
            WorldOptions{.seed = 1, .buildList = *buildList, .sceneResolver = m_library->resolver()});
        m_library->attach(*m_world);
        app::addEngineSystems(*m_world, kShippedAssets, false);
        ASSERT_TRUE(m_world->loadSceneNow("Sandbox")) << loggedLines();
    }
    void TearDown() override {
        m_world.reset();
        m_library.reset();
    }

    World& world() { return *m_world; }
    GameObject& object(std::string_view path) {
        GameObject* found = m_world->find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    // The centre of an interface element on the screen, in pixels.
    glm::vec2 centreOf(std::string_view path) {
        return object(path).getComponent<RectTransform>()->screenRect().center();
    }
    void runTo(std::uint64_t frame) {
        while (m_world->time().frameCount() < frame) m_world->step(kStep);
    }

private:
    std::unique_ptr<AssetLibrary> m_library;
    std::unique_ptr<World> m_world;
};

TEST_F(SandboxSceneTest, RagdollStandsUntilItsKeyThenFalls) {
    GameObject& torso = object("Ragdoll/Torso");
    GameObject& head = object("Ragdoll/Head");
    auto* body = torso.getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    const float standing = torso.transform().position().y;
    TouchInput::of(world()).script().tapKey(40, "space");

    runTo(39);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FLOAT_EQ(torso.transform().position().y, standing) << "a kinematic body holds its pose";

    runTo(180); // three seconds
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(object("Ragdoll").getComponent<app::SandboxKeyTrigger>()->fired, 1);
    EXPECT_LT(torso.transform().position().y, 0.6f) << "the torso lies on the ground";
    EXPECT_GT(torso.transform().position().y, 0.0f) << "and not through it";
    EXPECT_LT(head.transform().position().y, 0.8f);
    const float headToTorso = glm::distance(head.transform().position(), torso.transform().position());
    EXPECT_LT(headToTorso, 0.7f) << "the neck joint held the head to the body";
}

TEST_F(SandboxSceneTest, TheStickWalksTheMarkerAwayFromTheCamera) {
    GameObject& marker = object("Marker");
    const glm::vec3 from = marker.transform().position();
    const glm::vec2 stick = centreOf("Interface/Move Stick");
    // Full deflection up (the stick's radius is 70 canvas units, one pixel each at 1280x720) for a second.
    TouchInput::of(world())
        .script()
        .touchDown(10, 0, stick)
        .touchMove(11, 0, stick + glm::vec2(0.0f, 90.0f))
        .touchUp(71, 0);

    runTo(40);
    GameObject& camera = object("Main Camera");
    glm::vec3 away = marker.transform().position() - camera.transform().position();
    runTo(120);
    const glm::vec3 to = marker.transform().position();
    const glm::vec3 moved = to - from;
    EXPECT_GT(glm::length(moved), 3.0f) << "about four metres in the second the stick was held";
    EXPECT_LT(glm::length(moved), 4.5f);
    EXPECT_NEAR(to.y, from.y, 1e-5f) << "it stays on the ground";
    away.y = 0.0f;
    EXPECT_GT(glm::dot(glm::normalize(glm::vec3(moved.x, 0.0f, moved.z)), glm::normalize(away)), 0.9f)
        << "stick up goes away from the camera";
    const float travelled = marker.getComponent<app::SandboxStickMover>()->travelled;
    runTo(150);
    EXPECT_FLOAT_EQ(marker.getComponent<app::SandboxStickMover>()->travelled, travelled) << "released, it stops";
}

TEST_F(SandboxSceneTest, TheSliderSetsTheMusicVolumeAndTheButtonClicks) {
    auto* music = object("Music").getComponent<AudioSource>();
    auto* click = object("Click").getComponent<AudioSource>();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_FLOAT_EQ(music->volume(), object("Interface/Panel/Volume Slider").getComponent<Slider>()->value());
    EXPECT_FALSE(click->isPlaying());

    const UiRect slider = object("Interface/Panel/Volume Slider").getComponent<RectTransform>()->screenRect();
    const glm::vec2 quarter{slider.min.x + slider.size().x * 0.25f, slider.center().y};
    const glm::vec2 button = centreOf("Interface/Panel/Click Button");
    TouchInput::of(world()).script().touchDown(10, 0, quarter).touchUp(12, 0).touchDown(20, 1, button).touchUp(22, 1);

    runTo(12);
    EXPECT_NEAR(music->volume(), 0.25f, 0.02f);
    EXPECT_TRUE(music->isPlaying());
    runTo(21);
    EXPECT_FALSE(click->isPlaying()) << "a press alone is no click";
    runTo(22);
    EXPECT_TRUE(click->isPlaying());
}

TEST_F(SandboxSceneTest, TheBackKeyAsksTheGameToQuit) {
    TouchInput::of(world()).script().tapKey(5, "escape");
    runTo(4);
    EXPECT_FALSE(Device::of(world()).quitRequested());
    runTo(5);
    EXPECT_TRUE(Device::of(world()).quitRequested());
}

TEST_F(SandboxSceneTest, TheCameraCirclesTheYardLookingAtIt) {
    GameObject& camera = object("Main Camera");
    auto* rig = camera.getComponent<app::SandboxOrbitCamera>();
    ASSERT_NE(rig, nullptr);
    runTo(1);
    const glm::vec3 first = camera.transform().position();
    runTo(180);
    const glm::vec3 later = camera.transform().position();
    EXPECT_NEAR(rig->bearing() - rig->startAngle, rig->degreesPerSecond * 180.0f * kStep, 0.05f);
    for (const glm::vec3& p : {first, later}) {
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(rig->focus.x, rig->focus.z)), rig->distance, 1e-3f);
        EXPECT_NEAR(p.y, rig->focus.y + rig->height, 1e-4f);
    }
    EXPECT_GT(glm::distance(first, later), 0.5f);
    const glm::vec3 toFocus = glm::normalize(rig->focus - later);
    EXPECT_GT(glm::dot(camera.transform().forward(), toFocus), 0.9999f);
}

} // namespace
} // namespace df
