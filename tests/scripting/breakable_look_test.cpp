// The breakable objective and the bomb cut scene as the player sees them, drawn under a real (or private
// virtual) display from the shipped templates: crossbow bolts showing where they stuck in the transmitter,
// the break's burst, the transmitter gone and its wreck and dish down, the bolts lying loose; the cut scene's
// camera looking at the charge going off. With DF_SHOTS_DIR set, every frame looked at is also written there as a
// PNG for a person to look at.
#include "app/type_registration.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/kit/kit_arrow.h"
#include "platform/kit/kit_grenade.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/services/quality_settings.h"
#include "scripting/breakable_object.h"
#include "support/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace df::test {
namespace {

// The window size, and also the pixel range that the crossbow test samples.
constexpr glm::ivec2 kSize{800, 480};
// Serves as both the frame time and the fixed physics step, so a frame is one physics step and
// run(0.12) is six of them.
constexpr float kFrame = 0.02f;

// Each test builds a small lit world from the shipped templates, steps it by fixed frames, draws
// it into a hidden window and reads the pixels back. The tests tie looks to state by projecting a
// world point through the camera and judging the colour there, often against an earlier picture
// from the same view. Time moves only through run or runFrames; shot and renderAgain draw the
// world as it stands. The seed and the step are fixed, which keeps the pictures comparable from
// run to run.
class TemplateLook : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        window = openHiddenWindow(kSize, reason);
        // A skip here also skips the test body, but TearDown still runs, with the pointers that
        // were not yet set being null.
        if (!window) GTEST_SKIP() << reason;
        log::setEcho(false);
        app::registerAllTypes(TypeRegistry::global());
        world = std::make_unique<World>(WorldOptions{.fixedDeltaTime = kFrame, .seed = 3});
        PhysicsWorld::of(*world);
        // The null device lets sounds play without any audio hardware.
        world->addSystem<AudioSystem>(*world,
                                      AudioOptions{.device = AudioOptions::Device::Null,
                                                   .assetDir = std::filesystem::path(DF_SOURCE_DIR) / "assets"});
        library = std::make_unique<AssetLibrary>(std::filesystem::path(DF_SOURCE_DIR) / "assets");
        library->attach(*world);
        renderer = &world->addSystem<Renderer>(*world, *window);
        QualitySettings::of(*world).setQualityLevel(3);

        world->beginBatch();
        world->createObject("Render Settings").addComponent<RenderSettings>();
        GameObject& sun = world->createObject("Sun");
        sun.transform().setRotation(fromEuler({50.0f, 150.0f, 0.0f}));
        sun.addComponent<Light>();
        GameObject& ground = world->createObject("Ground");
        // The collider is 1 m thick and centred at -0.5, so its top is at height 0. The visible
        // plane below is raised by 0.5 from there to lie exactly on it.
        ground.transform().setPosition({0.0f, -0.5f, 0.0f});
        ground.addComponent<BoxCollider>().size = {80.0f, 1.0f, 80.0f};
        GameObject& look = world->createObject("Ground Look", &ground);
        look.transform().setLocalPosition({0.0f, 0.5f, 0.0f});
        look.transform().setLocalScale({80.0f, 1.0f, 80.0f});
        auto& plane = look.addComponent<MeshRenderer>();
        plane.mesh = PrimitiveMesh::Plane;
        plane.material.color = {0.45f, 0.5f, 0.35f, 1.0f};
        plane.material.texture = "dirt";
        plane.material.textureScale = 40.0f;
        world->endBatch();
    }
    void TearDown() override {
        // The world goes first because its systems use the window and its templates come from the
        // library; the window goes last.
        world.reset();
        library.reset();
        window.reset();
    }

    Camera& eye(glm::vec3 from, glm::vec3 at) {
        GameObject& o = world->createObject("Eye");
        o.setTag("MainCamera");
        o.transform().setPositionAndRotation(from, lookRotation(at - from));
        Camera& c = o.addComponent<Camera>();
        c.fieldOfView = 50.0f;
        return c;
    }
    // Draws the world without advancing it and returns the pixels. The PNG is only a by-product
    // for a person: a failed write fails the test, but the checks use the returned image.
    RgbaImage shot(const std::string& name) {
        renderer->drawStep();
        RgbaImage image = window->readPixels();
        if (const char* dir = std::getenv("DF_SHOTS_DIR")) {
            std::string error;
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(writePng(std::filesystem::path(dir) / (name + ".png"), image, error)) << error;
        }
        return image;
    }
    RgbaImage renderAgain() {
        renderer->drawStep();
        return window->readPixels();
    }
    // Screen heights count up from the bottom and image rows down from the top, so in a 480-pixel
    // image height 100 is row 379. The point has to lie in the camera's view, or the lookup falls
    // outside the picture.
    glm::u8vec4 pixelAt(const RgbaImage& image, const Camera& camera, glm::vec3 at) const {
        const glm::vec3 s = camera.worldToScreen(at, glm::vec2(image.size));
        return image.at(static_cast<int>(s.x), image.size.y - 1 - static_cast<int>(s.y));
    }
    void run(double seconds) { world->runSeconds(seconds, kFrame); }

    std::unique_ptr<Window> window; // outlives the world and its renderer
    std::unique_ptr<World> world;
    std::unique_ptr<AssetLibrary> library;
    Renderer* renderer = nullptr;
};

// Asks for red above 50 and over 1.8 times both green and blue, in whole numbers: (120, 60, 60)
// passes as 1200 > 1080, while (100, 60, 60) fails as 1000 is not.
bool reddish(glm::u8vec4 p) { return p.r > 50 && p.r * 10 > 18 * p.g && p.r * 10 > 18 * p.b; }

TEST_F(TemplateLook, BoltsShowWhereTheyStuckAndTheTransmitterBreaksIntoAFallenWreckAndDish) {
    GameObject* objective = library->instantiate(*world, "BreakableObjective");
    ASSERT_NE(objective, nullptr);
    GameObject& transmitter = objective->transform().find("Transmitter")->gameObject();
    auto* breakable = transmitter.getComponent<BreakableObject>();
    ASSERT_NE(breakable, nullptr);
    GameObject& wreck = objective->transform().find("Fallen Dish/Transmitter Wreck")->gameObject();
    GameObject& fallenDish = objective->transform().find("Fallen Dish")->gameObject();
    // Copied now, because the standing dish is destroyed with the transmitter and its height is
    // still needed at the end.
    const glm::vec3 dishUp = transmitter.transform().find("Dish")->position();
    EXPECT_GT(dishUp.y, 6.0f) << "the dish stands on the mast";
    GameObject& shooter = world->createObject("Shooter");
    shooter.transform().setPosition({0.0f, 1.5f, 6.0f});

    Camera& camera = eye({1.8f, 2.0f, 3.4f}, {0.0f, 1.1f, 0.6f});

    // Two bolts from 4 m, a little apart and from the side: 120 of its 150.
    std::vector<KitArrow*> bolts;
    for (int i = 0; i < 2; ++i) {
        const float side = static_cast<float>(i);
        const glm::vec3 from{-0.9f + 0.6f * side, 1.6f + 0.1f * side, 4.0f};
        const glm::vec3 to{-0.25f + 0.4f * side, 1.3f + 0.25f * side, 0.76f};
        bolts.push_back(&KitArrow::spawn(*world, from, glm::normalize(to - from) * 55.0f, shooter));
    }
    // At 55 m/s the bolts cover the few metres in well under 0.1 s, so 0.3 s leaves a wide margin.
    run(0.3);
    for (KitArrow* bolt : bolts) ASSERT_TRUE(bolt->stuck()) << "in the transmitter";
    // Two bolts at 60 each take the 150 down to 30, few enough for one grenade to finish.
    EXPECT_FLOAT_EQ(breakable->hitPoints, 30.0f);
    const RgbaImage stuck = shot("breakable-1-bolts-stuck");
    for (KitArrow* bolt : bolts) {
        // Goes back from the model's middle by half its length less 5 cm, which ends just short of
        // the tail, then 2.5 cm up.
        const Transform& model = *bolt->transform().find(KitArrow::kModelName);
        // On the upright vane, clear of the shaft.
        const glm::vec3 fletching =
            model.position() - model.forward() * (KitArrow::kLength * 0.5f - 0.05f) + model.up() * 0.025f;
        const glm::u8vec4 p = pixelAt(stuck, camera, fletching);
        EXPECT_TRUE(reddish(p)) << "the red fletching sticks out in sight: " << int(p.r) << " " << int(p.g) << " "
                                << int(p.b);
    }
    const glm::vec3 face{0.3f, 1.1f, 0.76f};
    // Taken before the break, to be compared with the same point from the same camera at the end.
    const glm::u8vec4 intact = pixelAt(stuck, camera, face);

    // A grenade at its foot finishes it.
    KitGrenade& grenade = KitGrenade::spawn(*world, {0.6f, 0.3f, 1.4f}, glm::vec3(0.0f), shooter);
    // Set after the spawn but before any frame runs, so the short fuse counts from the start.
    grenade.fuseTime = 0.05f;
    grenade.damage = 200.0f;
    // Six frames: enough for the 0.05 s fuse, yet so few that the freed dish has hardly moved,
    // which the 0.5 m check below relies on.
    run(0.12);
    ASSERT_TRUE(breakable->broken);
    EXPECT_TRUE(wreck.activeSelf());
    EXPECT_TRUE(fallenDish.activeSelf());
    EXPECT_LT(glm::distance(fallenDish.transform().position(), dishUp), 0.5f) << "it breaks off where it stood";
    shot("breakable-2-break");
    // The bolts must already be loose here: still attached, they would be destroyed along with the
    // transmitter.
    for (KitArrow* bolt : bolts) EXPECT_TRUE(bolt->falling());

    // The handle turns false once the object is destroyed, whereas `transmitter` and `breakable`
    // would dangle and may not be used after the next run.
    const Handle<GameObject> held(transmitter);
    run(0.4);
    EXPECT_FALSE(held) << "gone with the standing dish once its flash died out, while the fallen dish drops";
    run(2.1);
    EXPECT_LT(wreck.transform().position().y, 0.8f) << "the wreck is down";
    EXPECT_LT(fallenDish.transform().position().y, dishUp.y - 4.0f) << "the dish came off the mast";
    for (KitArrow* bolt : bolts) EXPECT_LT(bolt->transform().position().y, 0.25f) << "the bolts lie loose";
    const RgbaImage after = shot("breakable-3-wreck-down");
    const glm::u8vec4 now = pixelAt(after, camera, face);
    // Adds up the change in all three channels: 15 in each makes 45 and passes, 10 in each makes
    // 30 and does not.
    const int change = std::abs(now.r - intact.r) + std::abs(now.g - intact.g) + std::abs(now.b - intact.b);
    EXPECT_GT(change, 40) << "the transmitter's face no longer shows there";
}

TEST_F(TemplateLook, ThePlayerSeesTheCrossbowInHandAndItsBoltStuckInTheTransmitter) {
    ASSERT_NE(library->instantiate(*world, "BreakableObjective"), nullptr);
    PlayerRig rig = makePlayer(*world, {0.9f, 0.0f, 5.0f});
    // Turns the player back towards the transmitter, 10 degrees off the axis. From x = 0.9 and z =
    // 5 the aim drifts about 0.75 m by z = 0.76, so the bolt arrives near x = 0.15.
    rig.object->transform().setRotation(fromEuler({0.0f, 190.0f, 0.0f}));
    auto& inventory = rig.weapon->addComponent<WeaponInventory>();
    inventory.buildStandardLoadout();
    run(0.1);
    Weapon& crossbow = *inventory.weapon(10);
    crossbow.owned = true;
    // Without spread the bolt goes exactly where the player looks, so it cannot miss by chance.
    crossbow.spread = 0.0f;
    ASSERT_TRUE(inventory.selectWeapon(10));
    // Waits out the weapon switch, so that the picture shows the crossbow fully raised.
    run(inventory.switchTime + 0.1);
    const RgbaImage held = shot("crossbow-1-in-hand");
    // Hiding the weapon gives a second picture from the same pose, so what differs between the two
    // is the weapon itself.
    inventory.setHolstered(true);
    run(0.05);
    const RgbaImage bare = renderAgain();
    inventory.setHolstered(false);
    run(inventory.switchTime + 0.1);
    // The crossbow fills much of the lower right of the view.
    int covered = 0, looked = 0;
    // Samples every fourth pixel of the lower right quarter: 60 rows of 100, so 6000 in all, of
    // which more than 750 have to differ.
    for (int y = kSize.y / 2; y < kSize.y; y += 4) {
        for (int x = kSize.x / 2; x < kSize.x; x += 4) {
            const glm::u8vec4 a = held.at(x, y), b = bare.at(x, y);
            // The comparison covers the whole sum: a sample counts once its three channel changes
            // add up to more than 30.
            covered += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
            ++looked;
        }
    }
    EXPECT_GT(covered, looked / 8) << "the crossbow in hand";

    rig.input->firePress = true;
    world->runFrames(1, kFrame);
    // Ends the press after a single frame, so the frames that follow do not see it again.
    rig.input->clearPresses();
    KitArrow* bolt = inventory.lastBolt();
    ASSERT_NE(bolt, nullptr);
    // Three frames are 0.06 s, which catches the bolt on its way for the picture.
    world->runFrames(3, kFrame);
    shot("crossbow-2-bolt-away");
    // Capped at 50 frames, or 1 s, so a bolt that never lands fails the next check instead of
    // looping for ever.
    for (int i = 0; bolt->flying() && i < 50; ++i) world->runFrames(1, kFrame);
    ASSERT_TRUE(bolt->stuck());
    EXPECT_EQ(bolt->stuckIn()->name(), "Transmitter");
    inventory.reload();
    run(crossbow.reloadTime + 0.1);
    shot("crossbow-3-bolt-stuck");
    EXPECT_EQ(crossbow.inMagazine, 1) << "loaded again";
}

TEST_F(TemplateLook, TheCutSceneCameraWatchesTheChargeGoOff) {
    GameObject* bomb = library->instantiate(*world, "BombCutscene");
    ASSERT_NE(bomb, nullptr);
    GameObject& cutscene = bomb->transform().find("Cutscene")->gameObject();
    EXPECT_FALSE(cutscene.activeSelf()) << "nothing of it shows before the volume fires";
    const glm::vec3 charge = bomb->transform().find("Charge")->position();
    cutscene.setActive(true); // as the volume does
    // Looked up only after the activation, since the scene's camera is the one expected to become
    // the main one; this test makes no camera of its own.
    Camera* camera = Camera::main(*world);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(&camera->gameObject(), &bomb->transform().find("Cutscene/Cutscene Camera")->gameObject());
    const glm::vec3 ahead = glm::normalize(charge - camera->transform().position());
    // A dot product above 0.98 allows the view to be at most about 11 degrees off the charge.
    EXPECT_GT(glm::dot(camera->transform().forward(), ahead), 0.98f) << "it looks at the charge";

    run(0.15);
    const RgbaImage blast = shot("bomb-1-blast");
    // This point is read in both pictures: in the first it still shows the coloured background, in
    // the second the smoke that has risen to it.
    const glm::vec3 above = charge + glm::vec3(0.0f, 3.3f, 0.0f);
    const glm::u8vec4 before = pixelAt(blast, *camera, above);
    const glm::u8vec4 fire = pixelAt(blast, *camera, charge + glm::vec3(0.0f, 0.8f, 0.0f));
    EXPECT_GT(fire.r, 170) << "the fireball";
    // Brightness alone would also let white or grey through; the lead of red over blue makes it a
    // fire colour.
    EXPECT_GT(fire.r, fire.b + 60);
    run(3.0);
    const RgbaImage burning = shot("bomb-2-burning");
    const glm::u8vec4 smoke = pixelAt(burning, *camera, above);
    // Only feeds the failure message, to show where on the screen the sample was taken.
    const glm::vec3 onScreen = camera->worldToScreen(above, glm::vec2(blast.size));
    EXPECT_GT(std::abs(before.r - before.b), 25) << "coloured sky or ground there at first: " << int(before.r) << " "
                                                 << int(before.g) << " " << int(before.b) << " at " << onScreen.x
                                                 << ", " << onScreen.y;
    // Grey has nearly equal red and blue. The check before it makes sure the spot was not grey
    // from the start, or this one would prove nothing.
    EXPECT_LT(std::abs(smoke.r - smoke.b), 15) << "grey smoke has risen there";
    EXPECT_LT(smoke.r, 140) << "and it is dark";
}

} // namespace
} // namespace df::test
