// The sky-diver on real physics: the move stick in free fall (forces, the "vertical" blend, the shake, the
// heading against the follow camera), the ground ray that opens the parachute, the canopy's forces and tilt,
// the enemy diver that falls without input, and, in the gameplay scene, the touchdown that completes the
// mission once and the stored character's models on the sky-dive level.
#include "skydive/sky_diver.h"

#include "mission/mission_scene.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/test_character.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/graphics/camera.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/constant_force.h"
#include "platform/physics/rigidbody.h"
#include "progress/my_game_constants.h"
#include "skydive/camera_manager.h"
#include "skydive/shaker.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace df::test {
namespace {

// With the frame as long as the physics step, frames(n) covers n physics steps and n × 0.02 s, so
// the tests can turn times into frame counts: 10 frames are 0.2 s, 55 are 1.1 s.
constexpr float kFrame = 0.02f; // the frame and the physics step

// The body's controller as the dive needs it: the "vertical" float and the "Para" trigger. Every "Para"
// starts the Open state afresh, so its clock shows whether the trigger fired again.
std::shared_ptr<const AnimatorController> diveController() {
    // The static is shared by all the controllers built here, and the resolver below returns this
    // one clip whatever name the JSON asks for. The length of 1 s matters: it makes an animator's
    // normalizedTime equal to the seconds since its state began, which the enemy test uses to date
    // the "Para" trigger.
    static const auto hold = [] {
        auto clip = std::make_shared<PoseClip>();
        clip->name = "hold";
        clip->length = 1.0f;
        return std::shared_ptr<const PoseClip>(clip);
    }();
    // Leaving from "any" with a duration of 0 puts the animator in Open at once, so
    // currentStateName can be checked in the very frame the parachute opens.
    auto result = readAnimatorController(nlohmann::json::parse(R"({
      "parameters": {"vertical": {"type": "float"}, "Para": {"type": "trigger"}},
      "entry": "Fall",
      "states": [{"name": "Fall", "clip": "hold"}, {"name": "Open", "clip": "hold"}],
      "transitions": [{"from": "any", "to": "Open", "duration": 0, "canTransitionToSelf": true,
                       "conditions": [{"parameter": "Para"}]}]
    })"),
                                         "DiveTest", "DiveTest.json", [](const std::string&) { return hold; });
    EXPECT_TRUE(result.ok()) << describe(result.errors());
    // A failed read has already been reported by the expectation above; the null keeps the
    // dereference from happening on a result without a value.
    return result.ok() ? *result : nullptr;
}

// Heading in signed degrees: 0 along kForward, 90 along +X, −90 along −X. The y part is dropped
// first, so a pitched body still gives its pure heading.
float yawOf(const glm::vec3& forward) { return signedAngle(kForward, {forward.x, 0.0f, forward.z}, kUp); }

// The tests fill this with designated initializers, which C++ accepts only in declaration order,
// so moving a field here can break their calls.
struct DiveOptions {
    float height = 1000.0f; // of the body above the ground's top
    bool kinematic = false;
    bool enemy = false;
    glm::vec3 modelAngles{0.0f}; // the visible model's local Euler angles
    int groundLayer = 0;
    bool groundTrigger = false;
};

// A diver's body over a ground box whose top is at y = 0: a rigid body of 80 kg without drag, physics not
// turning it, its constant
// force, the animator, the visible model, the canopy (hidden) and the cloud particles under it; the follow
// camera rig looking along +X with a "Dive" state; the scene's shaker. Nothing runs until the first frame.
struct DiveScene {
    explicit DiveScene(const DiveOptions& o = {}) : world(WorldOptions{.fixedDeltaTime = kFrame, .seed = 1}) {
        // The project's real input map is loaded, so the scripted gamepad axes reach the diver
        // through the same bindings as in play.
        EXPECT_TRUE(TouchInput::of(world).loadMap(std::filesystem::path(DF_SOURCE_DIR) / "assets" / "input.json"));
        // Everything is built inside one batch, so the diver's references, the camera rig and the
        // shaker are all in place before the components come to life at endBatch.
        world.beginBatch();
        GameObject& ground = world.createObject("Ground");
        ground.setLayer(o.groundLayer);
        // The box is 1 unit thick and centred at −0.5, which puts its top at exactly y = 0; the
        // body's y position is then its height above the ground.
        ground.transform().setPosition({0.0f, -0.5f, 0.0f});
        BoxCollider& floor = ground.addComponent<BoxCollider>();
        floor.size = {400.0f, 1.0f, 400.0f};
        floor.isTrigger = o.groundTrigger;

        body = &world.createObject("Player Diver");
        body->setTag("Diver");
        body->transform().setPosition({0.0f, o.height, 0.0f});
        rigidbody = &body->addComponent<Rigidbody>();
        rigidbody->mass = 80.0f;
        rigidbody->drag = 0.0f;
        rigidbody->isKinematic = o.kinematic;
        rigidbody->constraints = RigidbodyConstraints::FreezeRotation; // only the diver turns it
        body->addComponent<BoxCollider>().size = {0.5f, 1.8f, 0.5f};
        force = &body->addComponent<ConstantForce>();
        anim = &body->addComponent<Animator>();
        anim->setController(diveController());
        model = &world.createObject("Model", body);
        model->transform().setLocalEulerAngles(o.modelAngles);
        canopy = &world.createObject("Canopy", body);
        canopy->setActive(false);
        clouds = &world.createObject("Clouds", body).addComponent<ParticleSystem>();
        // EnemySkyDiver derives from SkyDiver, so one pointer type serves both and the tests read
        // the same fields whichever diver was made.
        diver = o.enemy ? &body->addComponent<EnemySkyDiver>() : &body->addComponent<SkyDiver>();
        diver->diver = *model;
        diver->Parachute = *canopy;
        diver->cloudParticles = clouds;

        GameObject& rigRoot = world.createObject("Camera Rig");
        // The rig is turned 90 degrees away from the body's starting heading of 0. Were the two
        // aligned, a diver that ignored the camera would pass the "fully forward" case. lookAngle
        // repeats the same 90, so the rig's own angle agrees with its transform.
        rigRoot.transform().setRotation(angleAxis(90.0f, kUp));
        rig = &rigRoot.addComponent<CameraManager>();
        rig->target = *body;
        rig->lookAngle = 90.0f;
        CameraState dive;
        dive.id = "Dive";
        dive.maxAngle = 40.0f;
        dive.cameraZ = -8.0f;
        dive.cameraFov = 70.0f;
        rig->cameraStates = {dive};
        GameObject& pivot = world.createObject("Pivot", &rigRoot);
        GameObject& holder = world.createObject("Holder", &pivot);
        holder.transform().setLocalPosition({0.0f, 0.0f, -6.0f});
        GameObject& lens = world.createObject("Main Camera", &holder);
        lens.setTag("MainCamera");
        lens.addComponent<Camera>();

        // This shaker has no child to move; the tests read just its fields, so none is needed.
        shaker = &world.createObject("Shake").addComponent<Shaker>();
        world.endBatch();
    }

    void frames(int n) { world.runFrames(n, kFrame); }
    // The move stick from the next frame on.
    void stick(float x, float y) {
        // Input is scripted by frame number, and the frame now counted has already run, so the
        // earliest one that can still see the stick is the next. Both axes are written each time,
        // which is why stick(0, 0) is a full release.
        const std::uint64_t at = world.time().frameCount() + 1;
        TouchInput::of(world).script().setGamepadAxis(at, "leftx", x).setGamepadAxis(at, "lefty", y);
    }
    float height() const { return body->transform().position().y; }
    float vertical() const { return anim->getFloat("vertical"); }
    // Degrees between the model's local rotation and the one these Euler angles give.
    float modelAngleTo(const glm::vec3& degrees) const {
        // Comparing rotations rather than Euler numbers makes 350 and −10 degrees the same pitch,
        // so the result does not depend on which way the angles read back.
        return angle(model->transform().localRotation(), fromEuler(degrees));
    }

    // The world owns the objects and components; the pointers below are plain views into it,
    // filled by the constructor and good for as long as this scene lives.
    World world;
    GameObject* body = nullptr;
    Rigidbody* rigidbody = nullptr;
    ConstantForce* force = nullptr;
    Animator* anim = nullptr;
    GameObject* model = nullptr;
    GameObject* canopy = nullptr;
    ParticleSystem* clouds = nullptr;
    SkyDiver* diver = nullptr;
    CameraManager* rig = nullptr;
    Shaker* shaker = nullptr;
};

// Whether a captured log line holds this text.
bool logged(const std::string& text) {
    // The search covers everything captured since the last clearCaptured, so a test that loops
    // over cases has to clear between them or a line from an earlier case will still match.
    for (const LogLine& line : log::captured())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

// The tolerance applies to each component by itself, not to the length of the difference.
void expectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SkyDiverTest : public ::testing::Test {
protected:
    // Echo is a setting of the log, not of the test, so it outlives the test body and TearDown has
    // to turn it back on.
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
    }
    void TearDown() override { log::setEcho(true); }
};

// Each case builds its own scene, so the blend, the fall and the one-second camera delay all start
// from zero. The checks follow that clock: 0.2 s, 0.9 s, 1.1 s and 3.1 s.
TEST_F(SkyDiverTest, TheStickInFreeFallPushesBlendsShakesAndTurnsAgainstTheCamera) {
    struct Case {
        const char* name;
        float stickY;
        // Pulling back gives 0, not −1: a negative stick turns the diver but does not push it
        // backwards.
        float push; // the forward share of the body-relative force, and the "vertical" target
        float shakeSpeed;
        // Forward takes the camera's own 90; back is the opposite way, 90 + 180 = 270, which reads
        // as −90. The centred stick keeps 0, showing that the camera alone does not turn the body.
        float yaw; // the heading once the camera is taken: the rig looks along +X (yaw 90)
    };
    const Case cases[] = {
        {"centred", 0.0f, 0.0f, 10.0f, 0.0f},
        {"fully forward", 1.0f, 1.0f, 6.0f, 90.0f},
        {"pulled back", -1.0f, 0.0f, 10.0f, -90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiveScene s;
        s.stick(0.0f, c.stickY);

        // A damped blend with 0.2 s of damping: 1 − 3/e² of the way after 0.2 s.
        s.frames(10);
        // 1 − 3/e² is about 0.594, so with the stick fully forward "vertical" must lie between
        // 0.574 and 0.614 here; with no push it stays near 0.
        EXPECT_NEAR(s.vertical(), c.push * (1.0f - 3.0f * std::exp(-2.0f)), 0.02f);
        EXPECT_FLOAT_EQ(s.diver->moveAmount, c.push);
        expectVec(s.force->relativeForce, {0.0f, -200.0f, 300.0f * c.push});
        expectVec(s.force->force, glm::vec3(0.0f));
        EXPECT_FLOAT_EQ(s.shaker->shakeSpeed, c.shakeSpeed);
        // The shake runs in all three cases; the stick changes its speed, from 10 down to 6 when
        // pushed forward, and not whether it runs.
        EXPECT_TRUE(s.shaker->startShake);
        EXPECT_FLOAT_EQ(s.shaker->targetShakeAmount, 0.2f);

        // For the first second the camera is not taken, and the heading stays.
        s.frames(35);
        // 10 + 35 frames make 0.9 s, still short of the second. The 10 frames after this block
        // bring the clock to 1.1 s, so the two looks at camHandler bracket the moment.
        EXPECT_EQ(s.diver->camHandler.get(), nullptr);
        EXPECT_NEAR(yawOf(s.body->transform().forward()), 0.0f, 0.01f);
        // 200 N down on 80 kg beside gravity, through the physics steps.
        EXPECT_NEAR(s.rigidbody->velocity().y, -(9.81f * 45.0f + 2.5f * 44.0f) * kFrame, 0.3f);

        s.frames(10);
        EXPECT_EQ(s.diver->camHandler.get(), s.rig);
        EXPECT_EQ(s.rig->activeStateID, "Dive");
        EXPECT_TRUE(s.rig->isController);
        EXPECT_FALSE(s.rig->isSmoothFollow);

        s.frames(100);
        EXPECT_NEAR(yawOf(s.body->transform().forward()), c.yaw, 0.5f);
        EXPECT_NEAR(s.body->transform().forward().y, 0.0f, 1e-3f) << "the body stays level";
        EXPECT_NEAR(s.vertical(), c.push, 0.01f);
        const glm::vec3 v = s.rigidbody->velocity();
        const float across = glm::length(glm::vec2(v.x, v.z));
        // 300 N on 80 kg is 3.75 units/s², which over 3.1 s could build up to about 11.6. The
        // limit of 3 is far lower because the push follows the heading, and its direction changes
        // while the body turns.
        if (c.push > 0.0f) {
            EXPECT_GT(across, 3.0f) << "the forward push moves the body";
        } else {
            EXPECT_LT(across, 0.01f) << "no push, no drift: turning alone does not move it";
        }
    }
}

// The body is kinematic, so it stays at its height and the distance to the ground is exactly the
// one in the table: 49 and 51 lie either side of the 50-unit reach.
TEST_F(SkyDiverTest, TheGroundRayOpensTheParachuteWithinFiftyUnitsOfWhatItCanHit) {
    struct Case {
        const char* name;
        float height;
        int layer;
        bool trigger;
        bool opens;
    };
    const Case cases[] = {
        {"ground 49 below", 49.0f, 0, false, true},
        {"ground 51 below", 51.0f, 0, false, false},
        {"layer 8 is passed", 49.0f, 8, false, false},
        {"layer 9 is passed", 49.0f, 9, false, false},
        {"layer 10 is passed", 49.0f, 10, false, false},
        {"layer 11 counts", 49.0f, 11, false, true},
        {"a trigger volume is passed", 49.0f, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 modelAngles{5.0f, 20.0f, 0.0f};
        DiveScene s({.height = c.height,
                     .kinematic = true,
                     .modelAngles = modelAngles,
                     .groundLayer = c.layer,
                     .groundTrigger = c.trigger});
        s.frames(1);
        // −1793 is ~1792, and 1792 = 256 + 512 + 1024, the bits of layers 8, 9 and 10. The mask
        // therefore keeps all layers but those three, which is why layer 11 still counts.
        EXPECT_EQ(s.diver->ignoreGroundCheckLayers, -1793);
        EXPECT_EQ(s.diver->curSate, c.opens ? DiveState::parachute : DiveState::dive) << "in the first frame";
        // An opening is proved by the first frame alone; a diver that should stay closed gets 20
        // more frames, so a late opening would show up as well.
        if (!c.opens) s.frames(20);
        EXPECT_EQ(s.diver->curSate, c.opens ? DiveState::parachute : DiveState::dive);
        EXPECT_EQ(s.diver->diveGroundCheck, c.opens);
        EXPECT_EQ(s.canopy->activeSelf(), c.opens);
        EXPECT_EQ(s.clouds->isPlaying(), !c.opens);
        EXPECT_EQ(s.anim->currentStateName(), c.opens ? "Open" : "Fall");
        // The model's local angles are recorded at the opening, as the rest pose that the canopy's
        // tilt is later added to. The looser tolerance allows for their passage through a rotation
        // and back.
        if (c.opens) expectVec(s.diver->baseRotation, modelAngles, 0.01f);
    }
}

TEST_F(SkyDiverTest, UnderTheCanopyTheForcesHoldAndTheModelTiltsTheShortWay) {
    // A model pitched −10 degrees reads back as 350: tilting 30 forward goes through 0, not round the circle.
    for (const glm::vec3 base : {glm::vec3(0.0f, 20.0f, 0.0f), glm::vec3(350.0f, 0.0f, 0.0f)}) {
        SCOPED_TRACE("model at " + std::to_string(base.x) + ", " + std::to_string(base.y));
        DiveScene s({.height = 49.0f, .kinematic = true, .modelAngles = base});
        // The ray opens the parachute in the first frame, so by the end of the second the
        // free-fall forces must have given way to the canopy's.
        s.frames(2);
        ASSERT_EQ(s.diver->curSate, DiveState::parachute);
        expectVec(s.force->force, {0.0f, -100.0f, 0.0f});
        expectVec(s.force->relativeForce, {0.0f, -50.0f, 0.0f});

        s.stick(0.0f, 1.0f);
        float widest = 0.0f;
        for (int i = 0; i < 100; ++i) {
            s.frames(1);
            // The end pose cannot tell the two ways round apart, so the largest angle is tracked
            // frame by frame. From 350, the short way to 380 (the same as 20) never leaves the
            // base by more than 30 degrees; the long way down through 180 would reach about 180.
            widest = std::max(widest, s.modelAngleTo(base));
        }
        expectVec(s.force->force, {0.0f, -100.0f, 0.0f});
        // The forward 400 is the stick's share and goes again on release; the two downward parts
        // stay the same throughout.
        expectVec(s.force->relativeForce, {0.0f, -50.0f, 400.0f});
        EXPECT_NEAR(s.vertical(), 1.0f, 0.01f);
        EXPECT_LT(s.modelAngleTo(base + glm::vec3(30.0f, 0.0f, 0.0f)), 0.5f);
        EXPECT_LT(widest, 30.5f) << "the model never turns further than the tilt";

        s.stick(0.0f, 0.0f);
        s.frames(100);
        EXPECT_LT(s.modelAngleTo(base), 0.5f) << "released, it eases back to its angles at the opening";
        expectVec(s.force->force, {0.0f, -100.0f, 0.0f});
        expectVec(s.force->relativeForce, {0.0f, -50.0f, 0.0f});
    }
}

// This body is not kinematic, so it truly falls. At 9.81 + 2.5 units/s² the 10 units from 60 to 50
// take about 1.3 s, some 64 frames, well inside the loop's limit of 150.
TEST_F(SkyDiverTest, AnEnemyDiverFallsUntilFiftyUnitsThenOpensOnceWithoutInput) {
    DiveScene s({.height = 60.0f, .enemy = true});
    s.stick(1.0f, 1.0f); // a player's stick: the enemy never reads it

    float before = s.height();
    bool opened = false;
    for (int i = 0; i < 150 && !opened; ++i) {
        // Keeping the height from before the frame lets the checks after the loop pin the opening
        // between two neighbouring frames: above 50 before it, at or below 50 after it.
        before = s.height();
        s.frames(1);
        opened = s.diver->curSate == DiveState::parachute;
        if (!opened) {
            EXPECT_GT(s.height(), 50.0f);
            expectVec(s.force->relativeForce, {0.0f, -200.0f, 0.0f});
        }
    }
    ASSERT_TRUE(opened);
    EXPECT_GT(before, 50.0f);
    EXPECT_LE(s.height(), 50.0f) << "opened in the first frame with ground in reach";
    EXPECT_TRUE(s.canopy->activeSelf());
    EXPECT_TRUE(s.clouds->isPlaying()) << "its clouds keep running";
    EXPECT_EQ(s.anim->currentStateName(), "Open");

    s.frames(25);
    // 25 frames are 0.5 s, half of the one-second clip. A second "Para" would have restarted Open
    // and left the clock lower.
    EXPECT_NEAR(s.anim->normalizedTime(), 0.5f, 0.03f) << "\"Para\" fired once";
    EXPECT_FLOAT_EQ(s.diver->x, 0.0f);
    EXPECT_FLOAT_EQ(s.diver->y, 0.0f);
    expectVec(s.force->force, {0.0f, -100.0f, 0.0f});
    expectVec(s.force->relativeForce, {0.0f, -50.0f, 0.0f});
    EXPECT_NEAR(yawOf(s.body->transform().forward()), 0.0f, 0.01f) << "it does not turn";
    EXPECT_FALSE(s.shaker->startShake) << "nor shake the camera";
    // By now about 1.8 s have passed, beyond the one-second delay, so the call has had its time to
    // run for the enemy too.
    EXPECT_EQ(s.rig->activeStateID, "Dive") << "its delayed SetCamera is the player's";
}

TEST_F(SkyDiverTest, BothDiversReadTheirFieldsFromAFileWithTheStateByName) {
    // The lookup by name below works on the global registry, so the types must be registered
    // first.
    app::registerAllTypes(TypeRegistry::global());
    for (const char* type : {"SkyDiver", "EnemySkyDiver"}) {
        SCOPED_TRACE(type);
        const TypeInfo* info = TypeRegistry::global().find(type);
        ASSERT_NE(info, nullptr);
        std::unique_ptr<Component> made = info->create();
        std::vector<LoadError> errors;
        FieldRead read("level.json", errors);
        // The component is made by its type's factory and filled outside any world, so this covers
        // the reading of the fields and none of the diver's behaviour.
        info->readFields(*made,
                         {{"curSate", "parachute"},
                          {"diveGroundDis", 40},
                          {"parachuteGroundDis", 3},
                          {"ignoreGroundCheckLayers", -1793},
                          {"baseRotation", {1, 2, 3}}},
                         read);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().expected);
        // The cast holds for both types, since an EnemySkyDiver is a SkyDiver.
        const auto& diver = static_cast<const SkyDiver&>(*made);
        EXPECT_EQ(diver.curSate, DiveState::parachute);
        EXPECT_FLOAT_EQ(diver.diveGroundDis, 40.0f);
        EXPECT_FLOAT_EQ(diver.parachuteGroundDis, 3.0f);
        EXPECT_EQ(static_cast<LayerMask>(diver.ignoreGroundCheckLayers), SkyDiver::kGroundLayers);
        EXPECT_EQ(diver.baseRotation, glm::vec3(1, 2, 3));

        // The same error list is used again; it was empty after the first read, so a count of 1
        // belongs to the unknown state name alone.
        info->readFields(*made, {{"curSate", "open"}}, read);
        EXPECT_EQ(errors.size(), 1u) << "a state it does not have is refused";
    }
}

// --- In the gameplay scene

class SkyDiverMission : public MissionScene {
protected:
    // Views of the objects made for the latest load; the scene's world owns them, and they are
    // replaced at the next load.
    struct Placed {
        GameObject* body = nullptr;
        SkyDiver* diver = nullptr;
        Animator* anim = nullptr;
        GameObject* sceneModel = nullptr;
        GameObject* sceneCanopy = nullptr;
        std::vector<GameObject*> models;   // LandingChars
        std::vector<GameObject*> canopies; // ParachuteList
    };

    // The level's diver body as the gameplay scene has it, under the level object of `level`, resting
    // `height` above the floor, with three characters' models and parachutes beside it.
    void placeDiver(int level, float height, DiveState state, bool inTrigger = false) {
        // The set-up is stored here and runs during load(), after placeDiver has returned, so the
        // arguments are captured by value; references to them would dangle.
        configure = [this, level, height, state, inTrigger](MissionObjects& objects) {
            World& w = *world;
            GameObject& holder = *objects.level(level).object;
            // Tests load the scene several times in one body. Without this reset the lists would
            // keep growing, and models[2] would still point into the scene before.
            placed = Placed{};
            placed.body = &w.createObject("Player Diver", &holder);
            placed.body->setTag("Diver");
            placed.body->transform().setPosition({-6.0f, height, 6.0f});
            // Kinematic, so the diver hangs at its height and the ground distance stays as the
            // test chose it.
            placed.body->addComponent<Rigidbody>().isKinematic = true;
            placed.body->addComponent<BoxCollider>().size = {0.5f, 1.8f, 0.5f};
            placed.body->addComponent<ConstantForce>();
            placed.anim = &placed.body->addComponent<Animator>();
            placed.anim->setController(diveController());
            placed.sceneModel = &w.createObject("Scene Model", placed.body);
            placed.sceneCanopy = &w.createObject("Scene Canopy", placed.body);
            placed.sceneCanopy->setActive(false);
            placed.diver = &placed.body->addComponent<SkyDiver>();
            placed.diver->diver = *placed.sceneModel;
            placed.diver->Parachute = *placed.sceneCanopy;
            // Starting in the parachute state lets a test go straight to the touchdown, without
            // falling or waiting for the opening.
            placed.diver->curSate = state;
            for (int k = 0; k < 3; ++k) {
                GameObject& model = makeCharacter(w, "Landing Model " + std::to_string(k), &holder);
                // The model gets an animator of its own, so the test can tell which of the two
                // animators ends up with the bones.
                model.addComponent<Animator>();
                model.setActive(false);
                GameObject& canopy = w.createObject("Canopy " + std::to_string(k), &holder);
                canopy.setActive(false);
                placed.models.push_back(&model);
                placed.canopies.push_back(&canopy);
                placed.diver->LandingChars.push_back(model);
                placed.diver->ParachuteList.push_back(canopy);
            }
            objects.gsh->DiverInTrigger = inTrigger;
        };
    }

    Placed placed;
};

TEST_F(SkyDiverMission, TouchdownCompletesTheMissionOnceUnlessTheDestinationHasIt) {
    for (const bool inTrigger : {false, true}) {
        SCOPED_TRACE(inTrigger ? "inside the destination volume" : "outside the destination volume");
        placeDiver(1, 4.0f, DiveState::parachute, inTrigger);
        load();
        // Both values are read again on each pass, after the load, so what an earlier pass earned
        // does not count in the comparison.
        const int cash = MyGameConstants::getCash();
        const int unlocked = prefs().getInt(MyGameConstants::unlockedLevelPref, 1);

        steps(1);
        ASSERT_TRUE(placed.diver->parachuteGroundCheck) << "the 5-unit ray hits from 4 up";
        EXPECT_EQ(m.gp[3]->activeSelf(), inTrigger) << "gp_4 goes at once";
        EXPECT_FALSE(m.completeDialog->activeSelf());

        const double landed = world->time().time();
        // The wait is capped at 1 s, ten times the delay of 0.1 s. Inside the destination volume
        // it runs to the cap, which gives a wrong completion time to appear.
        runUntil([this] { return m.completeDialog->activeSelf(); }, 1.0);
        if (inTrigger) {
            EXPECT_FALSE(m.completeDialog->activeSelf()) << "the destination volume completes it, not the diver";
            EXPECT_TRUE(m.gp[3]->activeSelf());
            EXPECT_EQ(MyGameConstants::getCash(), cash);
            continue;
        }
        ASSERT_TRUE(m.completeDialog->activeSelf());
        const double after = world->time().time() - landed;
        EXPECT_GE(after, 0.1 - 1e-6);
        // The upper limit leaves room for whole frames: the delay can end between two of them, and
        // the dialog is seen only once a frame has run.
        EXPECT_LT(after, 0.1 + 2.5 * kMissionFrame);

        // The diver still hangs within reach of the ground, so another second of frames would let
        // a repeated touchdown pay again; exactly 100 more shows that it did not.
        run(1.0);
        EXPECT_EQ(MyGameConstants::getCash(), cash + 100) << "the level's reward, paid once";
        EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref, 1), unlocked + 1);
    }
}

TEST_F(SkyDiverMission, TheStoredCharactersModelsAreTakenOnTheSkyDiveLevelOnly) {
    struct Case {
        const char* name;
        int level;
        int character;
        bool taken;
    };
    const Case cases[] = {
        {"level 1", 1, 2, true},
        {"level 2", 2, 2, false},
        {"level 1, a character without models", 1, 5, false},
    };
    // The models are taken when the level is 1 and the stored number has an entry in the lists.
    // These hold three, numbered 0 to 2, so 2 takes the last and 5 has none; the diver then keeps
    // the scene's own model and canopy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::clearCaptured();
        // Both preferences must be stored before load(), because the diver makes its choice as the
        // scene starts.
        prefs().setInt(MyGameConstants::currentLevelPref, c.level);
        prefs().setInt(MyGameConstants::characterPrefs, c.character);
        // At 200 units the ground is out of the 50-unit reach, so the parachute cannot open and
        // hide whether the chosen canopy was left switched off.
        placeDiver(c.level, 200.0f, DiveState::dive);
        load();
        steps(1);

        const SkyDiver& d = *placed.diver;
        GameObject* model = c.taken ? placed.models[2] : placed.sceneModel;
        GameObject* canopy = c.taken ? placed.canopies[2] : placed.sceneCanopy;
        EXPECT_EQ(d.diver.get(), model);
        EXPECT_EQ(d.Parachute.get(), canopy);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(placed.models[k]->activeSelf(), c.taken && k == 2) << k;
        EXPECT_FALSE(canopy->activeSelf()) << "the parachute waits for the opening";
        if (c.taken) {
            Transform* hips = placed.models[2]->transform().find("Hips");
            ASSERT_NE(hips, nullptr);
            EXPECT_EQ(placed.anim->boneTransform(Bone::Hips), hips) << "the body's animator drives the model";
            // The model's own animator must have let go of the skeleton; with both bound to it,
            // two animators would pose the same bones.
            EXPECT_EQ(placed.models[2]->getComponent<Animator>()->boneTransform(Bone::Hips), nullptr);
        }
        // Level 2 logs nothing although its models are not taken: the message is for a number
        // without an entry, not for a level where no choice is made.
        EXPECT_EQ(logged("no diver model and parachute for character 5"), c.character == 5);
    }
}

} // namespace
} // namespace df::test
