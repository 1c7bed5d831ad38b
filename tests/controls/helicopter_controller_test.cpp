// The helicopter's flight model on the real physics world, commanded through a real control panel: the
// engine force's rotor rates and sound pitch on the ground and in the air, the speed-up and speed-down steps,
// each command flag's effect on hMove, hTurn and the body, the lift fading with height, the floating force,
// the forward thrust, isBlast stopping every force, the rotors' spin and the schema.
#include "controls/controls_types.h"
#include "controls/helicopter_controller.h"

#include "controls/control_panel.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/math.h"
#include "platform/engine/schema.h"
#include "platform/engine/transform.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kStep = 0.02f; // the physics scene's fixed step, one step per frame
using Codes = std::vector<PressedKeyCode>;

// A craft of 2 kg without gravity (so every velocity change is the controller's), its two rotors, a looping
// engine sound and a panel that the test drives: the panel is disabled so that its joystick step does not
// clear the flags; announce() raises its event with the codes its announce step would send.
class Helicopter : public test::PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        registerHelicopterTypes(TypeRegistry::global());
        world.addSystem<AudioSystem>(world, AudioOptions{.device = AudioOptions::Device::Null, .assetDir = {}});
        GameObject& craft = sphere("Helicopter", {0.0f, 0.0f, 0.0f}, 0.5f, 2.0f);
        body = craft.getComponent<Rigidbody>();
        body->setUseGravity(false);
        body->setAngularDrag(0.0f);
        sound = &craft.addComponent<AudioSource>();
        sound->setClip(AudioClip::fromFloat("rotor", 8000, 1, std::vector<float>(8000, 0.0f)));
        sound->setLoop(true);
        sound->setPlayOnAwake(false);
        mainRotor = &object("MainRotor", {0.0f, 1.0f, 0.0f}).addComponent<HeliRotorController>();
        tailRotor = &object("TailRotor", {0.0f, 0.0f, -3.0f}).addComponent<HeliRotorController>();
        panel = &object("Panel", {}).addComponent<ControlPanel>();
        panel->setEnabled(false);
        heli = &craft.addComponent<HelicopterController>();
        heli->HelicopterSound = sound;
        heli->ControlPanel = panel;
        heli->HelicopterModel = body;
        heli->MainRotorController = mainRotor;
        heli->SubRotorController = tailRotor;
        heli->speed = 1.0f;
        steps(1); // starts everything: the controller subscribes to the panel
    }

    void placeAt(float y) {
        body->transform().setPosition({0.0f, y, 0.0f});
        body->setVelocity(glm::vec3(0.0f));
    }
    void announce() { panel->KeyPressed.invoke(panel->pressedCodes()); }
    // One physics step with the panel's announcement before it.
    void commandStep() {
        announce();
        steps(1);
    }
    void clearFlags() {
        for (bool* flag : {&panel->IsSpeedup, &panel->IsSpeedDown, &panel->IsForward, &panel->IsBack, &panel->IsLeft,
                           &panel->IsRight, &panel->IsTurnLeft, &panel->IsTurnRight})
            *flag = false;
    }

    Rigidbody* body = nullptr;
    AudioSource* sound = nullptr;
    HeliRotorController* mainRotor = nullptr;
    HeliRotorController* tailRotor = nullptr;
    ControlPanel* panel = nullptr;
    HelicopterController* heli = nullptr;
};

TEST_F(Helicopter, EngineForceSetsRotorRatesAndPitchFromTheShownForce) {
    struct Case {
        float force;
        bool onGround;
        float mainRate, tailRate, pitch;
        bool playing;
    };
    const Case cases[] = {
        {0.0f, true, 0.0f, 0.0f, 0.0f, false}, // on the ground 0 stops the sound
        {2.0f, true, 160.0f, 80.0f, 0.05f, true},     {10.0f, true, 800.0f, 400.0f, 0.25f, true},
        {0.0f, false, 1200.0f, 600.0f, 0.375f, true}, // in the air below 10 shows 15
        {2.0f, false, 1200.0f, 600.0f, 0.375f, true}, {10.0f, false, 800.0f, 400.0f, 0.25f, true},
        {50.0f, false, 3000.0f, 2000.0f, 1.2f, true}, // main rotor clamped at 3000, pitch at 1.2
        {40.0f, true, 3000.0f, 1600.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.force) + (c.onGround ? " on the ground" : " in the air"));
        heli->IsOnGround = c.onGround;
        heli->setEngineForce(c.force);
        EXPECT_FLOAT_EQ(heli->EngineForce(), c.force) << "the force itself is stored, not the shown one";
        EXPECT_FLOAT_EQ(mainRotor->RotarSpeed(), c.mainRate);
        EXPECT_FLOAT_EQ(tailRotor->RotarSpeed(), c.tailRate);
        EXPECT_FLOAT_EQ(sound->pitch(), c.pitch);
        EXPECT_EQ(sound->isPlaying(), c.playing);
        EXPECT_EQ(heli->isStart, c.playing);
    }
}

TEST_F(Helicopter, SoundStartsOnceAndIsNotRestartedByLaterChanges) {
    heli->setEngineForce(0.5f);
    ASSERT_TRUE(sound->isPlaying());
    steps(10);
    const float played = sound->time();
    ASSERT_GT(played, 0.0f);
    heli->setEngineForce(1.0f);
    EXPECT_FLOAT_EQ(sound->time(), played) << "a running engine sound is not started again";
}

TEST_F(Helicopter, SpeedUpHeldFromRestClimbsToFiftyAndStays) {
    panel->SpeedUpPressed();
    commandStep();
    EXPECT_FLOAT_EQ(heli->EngineForce(), 0.5f);
    EXPECT_TRUE(sound->isPlaying()) << "the first change starts the engine sound";
    for (int i = 1; i < 100; ++i) commandStep();
    EXPECT_FLOAT_EQ(heli->EngineForce(), 50.0f);
    for (int i = 0; i < 20; ++i) commandStep();
    EXPECT_FLOAT_EQ(heli->EngineForce(), 50.0f);

    // A force that a scene set off the half steps still stops at 50.
    heli->setEngineForce(49.8f);
    commandStep();
    EXPECT_FLOAT_EQ(heli->EngineForce(), 50.0f);
    commandStep();
    EXPECT_FLOAT_EQ(heli->EngineForce(), 50.0f);
}

TEST_F(Helicopter, SpeedDownKeepsHalfInTheAirAndStopsOnTheGround) {
    struct Case {
        bool onGround;
        float first, second;
        bool playingAfter;
    };
    for (const Case& c : {Case{false, 0.5f, 0.5f, true}, Case{true, 0.5f, 0.0f, false}}) {
        SCOPED_TRACE(c.onGround ? "on the ground" : "in the air");
        heli->IsOnGround = c.onGround;
        heli->setEngineForce(1.0f);
        panel->SpeedDownPressed();
        commandStep();
        EXPECT_FLOAT_EQ(heli->EngineForce(), c.first);
        commandStep();
        EXPECT_FLOAT_EQ(heli->EngineForce(), c.second);
        EXPECT_EQ(sound->isPlaying(), c.playingAfter);
        panel->SpeedDownReleased();
    }
}

TEST_F(Helicopter, EachFlagMovesItsAxisOrTurnsInTheAirAndOnlyDecaysOnTheGround) {
    struct Case {
        const char* name;
        std::function<void(ControlPanel&)> press;
        glm::vec2 airMove; // hMove after one command step from (0.5, -0.5) in the air
        float yawSign;     // the sign of the body's yaw rate after it
    };
    const float t = kStep;
    const Case cases[] = {
        {"forward", [](ControlPanel& p) { p.ForwardButtonPressed(); }, {0.5f - t, -0.5f + t}, 0.0f},
        {"back", [](ControlPanel& p) { p.BackButtonPressed(); }, {0.5f - t, -0.5f - t}, 0.0f},
        {"left", [](ControlPanel& p) { p.IsLeft = true; }, {0.5f - t, -0.5f + t}, 0.0f},
        {"right", [](ControlPanel& p) { p.IsRight = true; }, {0.5f + t, -0.5f + t}, 0.0f},
        {"turn right", [](ControlPanel& p) { p.TrunedRightButtonPressed(); }, {0.5f - t, -0.5f + t}, 1.0f},
        {"turn left", [](ControlPanel& p) { p.TrunedLeftButtonPressed(); }, {0.5f - t, -0.5f + t}, -1.0f},
    };
    for (bool onGround : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onGround ? " on the ground" : " in the air"));
            clearFlags();
            c.press(*panel);
            heli->IsOnGround = onGround;
            heli->hMove = {0.5f, -0.5f};
            heli->TurnForce = 0.0f; // no yaw from hMove.x, so only the turn commands turn the body
            body->setAngularVelocity(glm::vec3(0.0f));
            heli->OnKeyPressed({PressedKeyCode::SpeedUpPressed}); // the code's value is not read
            const glm::vec2 expected = onGround ? glm::vec2(0.5f - t, -0.5f + t) : c.airMove;
            EXPECT_NEAR(heli->hMove.x, expected.x, 1e-6f);
            EXPECT_NEAR(heli->hMove.y, expected.y, 1e-6f);
            steps(1);
            const float yaw = body->angularVelocity().y;
            const float sign = onGround ? 0.0f : c.yawSign;
            if (sign == 0.0f)
                EXPECT_NEAR(yaw, 0.0f, 1e-6f);
            else
                EXPECT_GT(yaw * sign, 0.01f);
        }
    }
}

TEST_F(Helicopter, GroundStopsMovementButEngineCommandsOfTheSameCodeStillApply) {
    heli->IsOnGround = true;
    heli->setEngineForce(2.0f);
    panel->SpeedUpPressed();
    panel->ForwardButtonPressed();
    panel->TrunedRightButtonPressed();
    heli->OnKeyPressed({PressedKeyCode::SpeedUpPressed});
    EXPECT_FLOAT_EQ(heli->EngineForce(), 2.5f);
    EXPECT_EQ(heli->hMove, glm::vec2(0.0f));
    // An empty announcement applies nothing but the decay.
    heli->hMove = {-0.5f, 0.25f};
    heli->OnKeyPressed({});
    EXPECT_FLOAT_EQ(heli->EngineForce(), 2.5f);
    EXPECT_NEAR(heli->hMove.x, -0.5f + kStep, 1e-6f);
    EXPECT_NEAR(heli->hMove.y, 0.25f - kStep, 1e-6f);
}

TEST_F(Helicopter, ForwardHeldReachesOneInFiftyStepsAndReleasedSettlesWithinAStepOfZero) {
    panel->ForwardButtonPressed();
    for (int i = 0; i < 49; ++i) commandStep();
    EXPECT_LT(heli->hMove.y, 1.0f);
    commandStep();
    EXPECT_NEAR(heli->hMove.y, 1.0f, 1e-5f);
    for (int i = 0; i < 5; ++i) commandStep();
    EXPECT_EQ(heli->hMove.y, 1.0f) << "clamped at full forward";

    panel->ForwardButtonReleased();
    for (int i = 0; i < 50; ++i) commandStep();
    EXPECT_LE(std::abs(heli->hMove.y), kStep);
    float previous = heli->hMove.y;
    for (int i = 0; i < 6; ++i) {
        commandStep();
        EXPECT_LT(std::abs(heli->hMove.y), kStep);
        if (previous != 0.0f) {
            EXPECT_LT(previous * heli->hMove.y, 0.0f) << "alternates around 0";
        }
        previous = heli->hMove.y;
    }
}

TEST_F(Helicopter, LiftFadesWithHeightOverEffectiveHeight) {
    heli->setEngineForce(10.0f);
    panel->SpeedUpPressed(); // the lift process, not the floating force
    struct Case {
        float height, factor;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{50.0f, 0.5f}, Case{100.0f, 0.0f}, Case{150.0f, 0.0f}}) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        EXPECT_FLOAT_EQ(heli->liftFactor(c.height), c.factor);
        placeAt(c.height);
        steps(1); // engine force × factor × mass up: 10 × factor m/s² for one step
        EXPECT_NEAR(body->velocity().y, 10.0f * c.factor * kStep, 1e-4f);
    }
    // Speed-down pushes down by the same lift.
    clearFlags();
    panel->SpeedDownPressed();
    placeAt(50.0f);
    steps(1);
    EXPECT_NEAR(body->velocity().y, -5.0f * kStep, 1e-4f);
    // On the ground with neither command: no lift and no floating force.
    clearFlags();
    heli->IsOnGround = true;
    heli->floatStrength = 100.0f;
    placeAt(0.0f);
    steps(1);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-6f);
}

TEST_F(Helicopter, FloatingForceForwardThrustAndNoBackwardThrust) {
    // floatStrength 100 and a 0.02 s step: 2 N floating, and 4 N more with the forward command, on 2 kg.
    heli->floatStrength = 100.0f;
    placeAt(10.0f);
    steps(1);
    EXPECT_NEAR(body->velocity().y, 1.0f * kStep, 1e-4f);

    placeAt(10.0f);
    panel->ForwardButtonPressed();
    heli->hMove = {0.0f, 0.5f};
    steps(1); // thrust 0.5 × 10 × 2 = 10 N forward: 5 m/s²
    EXPECT_NEAR(body->velocity().y, 3.0f * kStep, 1e-4f);
    EXPECT_NEAR(body->velocity().z, 5.0f * kStep, 1e-4f);

    clearFlags();
    placeAt(10.0f);
    heli->hMove = {0.0f, -1.0f};
    steps(1);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-6f) << "backward commands give no thrust";
}

TEST_F(Helicopter, SidewaysCommandSmoothsIntoYaw) {
    struct Case {
        float x, turn;
    };
    // TurnForce 3, turnTiltForcePercent 1.5: right is shaped by the tilt, left is not.
    for (const Case& c : {Case{1.0f, 1.5f}, Case{0.5f, 1.5f}, Case{0.0f, 0.0f}, Case{-1.0f, -3.0f}}) {
        SCOPED_TRACE("x " + std::to_string(c.x));
        EXPECT_FLOAT_EQ(heli->turnFor(c.x), c.turn);
    }
    heli->hMove = {1.0f, 0.0f};
    steps(1);
    EXPECT_NEAR(heli->hTurn, 1.5f * kStep * 3.0f, 1e-6f); // lerp(0, 1.5, 0.06)
    EXPECT_GT(body->angularVelocity().y, 0.0f);
    steps(200);
    EXPECT_NEAR(heli->hTurn, 1.5f, 1e-3f);
    heli->hMove = {-1.0f, 0.0f};
    steps(200);
    EXPECT_NEAR(heli->hTurn, -3.0f, 1e-3f);
}

TEST_F(Helicopter, BlastStopsEveryForce) {
    heli->setEngineForce(20.0f);
    heli->floatStrength = 100.0f;
    heli->hMove = {1.0f, 1.0f};
    heli->hTurn = 2.0f;
    panel->SpeedUpPressed();
    panel->ForwardButtonPressed();
    panel->TrunedRightButtonPressed();
    heli->isBlast = true;
    for (int i = 0; i < 10; ++i) commandStep();
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body->angularVelocity(), glm::vec3(0.0f));

    heli->isBlast = false; // the same commands do push a whole craft
    commandStep();
    EXPECT_GT(body->velocity().y, 0.0f);
    EXPECT_GT(body->velocity().z, 0.0f);
    EXPECT_GT(body->angularVelocity().y, 0.0f);
}

TEST_F(Helicopter, RotorsSpinAboutTheirAxisFromTheirStartingAngles) {
    struct Case {
        Axis axis;
        glm::vec3 original;
        float rate;
        glm::vec3 expected; // after 0.1 s
    };
    const Case cases[] = {
        {Axis::X, {0.0f, 0.0f, 30.0f}, 1200.0f, {120.0f, 0.0f, 30.0f}},
        {Axis::Y, {10.0f, 0.0f, 0.0f}, 600.0f, {10.0f, 60.0f, 0.0f}},
        {Axis::Z, {0.0f, 45.0f, 0.0f}, 3000.0f, {0.0f, 45.0f, 300.0f}},            // 300° past 0, no more
        {static_cast<Axis>(7), {0.0f, 20.0f, 0.0f}, 200.0f, {20.0f, 20.0f, 0.0f}}, // unknown axes act as X
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        GameObject& o = object("Rotor", {});
        o.transform().setLocalEulerAngles(c.original);
        auto& rotor = o.addComponent<HeliRotorController>();
        rotor.RotateAxis = c.axis;
        rotor.setRotarSpeed(c.rate);
        steps(5);
        EXPECT_NEAR(rotor.rotateDegree, c.expected[c.axis == Axis::Y ? 1 : c.axis == Axis::Z ? 2 : 0], 1e-2f);
        const glm::quat expected = fromEuler(c.expected);
        EXPECT_GT(std::abs(glm::dot(o.transform().localRotation(), expected)), 0.99999f);
    }
    // A full turn and more wraps into 0 … 360.
    GameObject& o = object("Fast", {});
    auto& rotor = o.addComponent<HeliRotorController>();
    rotor.setRotarSpeed(3000.0f);
    steps(25); // 1500 degrees
    EXPECT_NEAR(rotor.rotateDegree, 60.0f, 1e-2f);
}

TEST(HeliRotorController, RotarSpeedIsKeptWithinZeroToThreeThousand) {
    World world;
    auto& rotor = world.createObject("Rotor").addComponent<HeliRotorController>();
    struct Case {
        float given, kept;
    };
    for (const Case& c : {Case{1200.0f, 1200.0f}, Case{3000.0f, 3000.0f}, Case{3000.5f, 3000.0f}, Case{-5.0f, 0.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        rotor.setRotarSpeed(c.given);
        EXPECT_EQ(rotor.RotarSpeed(), c.kept) << c.given;
    }
}

TEST_F(Helicopter, FilesNameTheFieldsAndRefuseOutOfRangeValues) {
    const TypeInfo* heliType = TypeRegistry::global().find("HelicopterController");
    const TypeInfo* rotorType = TypeRegistry::global().find("HeliRotorController");
    ASSERT_NE(heliType, nullptr);
    ASSERT_NE(rotorType, nullptr);
    std::vector<LoadError> errors;
    FieldCheck check("Heli.json", errors);
    heliType->checkFields({{"EffectiveHeight", 80.0}, {"speed", 2.0}, {"IsOnGround", true}}, check);
    rotorType->checkFields({{"RotateAxis", "Z"}, {"RotarSpeed", 900.0}}, check);
    EXPECT_TRUE(errors.empty());
    heliType->checkFields({{"EffectiveHeight", 0.0}}, check);
    rotorType->checkFields({{"RotarSpeed", 3500.0}}, check);
    rotorType->checkFields({{"RotateAxis", "W"}}, check);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].message().find("EffectiveHeight"), std::string::npos) << errors[0].message();
    EXPECT_NE(errors[1].message().find("RotarSpeed"), std::string::npos) << errors[1].message();
    EXPECT_NE(errors[2].message().find("RotateAxis"), std::string::npos) << errors[2].message();

    errors.clear();
    FieldRead read("Heli.json", errors);
    heliType->readFields(*heli, {{"EngineForce", 12.0}, {"TurnForce", 4.0}, {"speed", 2.0}}, read);
    rotorType->readFields(*mainRotor, {{"RotateAxis", "Y"}, {"RotarSpeed", 900.0}}, read);
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(heli->EngineForce(), 12.0f);
    EXPECT_FLOAT_EQ(heli->TurnForce, 4.0f);
    EXPECT_FLOAT_EQ(heli->speed, 2.0f);
    EXPECT_EQ(mainRotor->RotateAxis, Axis::Y);
    EXPECT_FLOAT_EQ(mainRotor->RotarSpeed(), 900.0f);
}

} // namespace
} // namespace df
