// The helicopter panel on the real touch-input kit, its joystick dragged by scripted touches: the announced
// code's priority, each flag from its button operation and from the stick's thresholds, one announcement
// per physics step, the lean poses ending 3 s after each start, the music key, the schema; and the grenade
// counter following the grenade weapon's count once a second of game time.
#include "controls/control_panel.h"

#include "controls/controls_types.h"
#include "controls/gernade_count_handler.h"
#include "controls/panel_input.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/schema.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_input.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/weapon.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kStep = test::kKitStep; // one physics step per frame unless a test says otherwise
using Codes = std::vector<PressedKeyCode>;

// The paratrooper's controller: its three pose bools, idle to begin with, and one state without a clip.
std::shared_ptr<const AnimatorController> leanController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "ParaTrooper";
    controller->parameters = {{.name = "isIdle", .defaultBool = true}, {.name = "isLeft"}, {.name = "isRight"}};
    controller->states.push_back(AnimatorState{.name = "Idle"});
    return controller;
}

// A headless kit world with a canvas holding the steering joystick (centred at (200, 200) of the window,
// 100 px of drag for full deflection) and a speed-up button bound as a scene binds it, the paratrooper with
// its animator, and the panel with its music source. Every announcement is recorded.
struct PanelScene {
    PanelScene() {
        log::setEcho(false);
        registerControlsTypes(TypeRegistry::global());
        world = test::makeKitWorld();
        script = &TouchInput::of(*world).script();

        GameObject& canvas = world->createObject("Controls");
        canvas.addComponent<Canvas>();
        canvas.addComponent<RectTransform>();
        stick = &onCanvas<OnScreenJoystick>(canvas, "Steering", {200, 200}, {200, 200});
        speedUp = &onCanvas<Button>(canvas, "SpeedUp", {900, 200}, {120, 120});

        GameObject& trooper = world->createObject("ParaTrooper");
        pose = &trooper.addComponent<Animator>();
        pose->setController(leanController());

        GameObject& panelObject = world->createObject("Panel");
        music = &panelObject.addComponent<AudioSource>();
        music->setClip(AudioClip::fromFloat("music", 8000, 1, std::vector<float>(8000 * 10, 0.0f)));
        music->setLoop(true);
        music->setVolume(0.0f);
        panel = &panelObject.addComponent<ControlPanel>();
        panel->joystickValue = stick;
        panel->ParaTrooper = trooper;
        panel->MusicSound = music;
        bind(speedUp->onPress, "SpeedUpPressed");
        bind(speedUp->onRelease, "SpeedUpReleaseed");
        panel->KeyPressed.addListener([this](const Codes& codes) {
            announced.push_back(codes);
            announcedAtStep.push_back(world->time().fixedStepCount());
        });
    }
    ~PanelScene() {
        world.reset();
        log::setEcho(true);
    }

    template <class T>
    T& onCanvas(GameObject& canvas, const char* name, glm::vec2 centre, glm::vec2 size) {
        GameObject& object = world->createObject(name, &canvas);
        RectTransform& rect = object.addComponent<RectTransform>();
        rect.anchoredPosition = centre - glm::vec2(640, 360);
        rect.sizeDelta = size;
        return object.addComponent<T>();
    }
    void bind(Event& event, const char* operation) {
        const OperationInfo* op = ControlPanel::staticTypeInfo()->operation(operation);
        ASSERT_NE(op, nullptr) << operation;
        event.addBinding(EventBinding{.object = &panel->gameObject(), .component = panel, .op = op});
    }
    // Runs one of the panel's button operations as a scene binding would.
    void press(const char* operation) {
        const OperationInfo* op = ControlPanel::staticTypeInfo()->operation(operation);
        ASSERT_NE(op, nullptr) << operation;
        op->invoke(*panel);
    }
    // The stick held at deflection (h, v) from the next frame on.
    void holdStick(float h, float v) { script->touchDown(next(), 7, glm::vec2(200.0f + 100.0f * h, 200.0f + 100.0f * v)); }
    void releaseStick() { script->touchUp(next(), 7); }

    std::uint64_t next() const { return world->time().frameCount() + 1; }
    void frames(int n, float dt = kStep) { world->runFrames(n, dt); }
    double now() const { return world->time().time(); }
    bool idle() const { return pose->getBool("isIdle"); }
    // Frames until `done` holds (at most `seconds` of game time); the game time it held at, or nothing.
    std::optional<double> timeWhen(const std::function<bool()>& done, double seconds) {
        for (double end = now() + seconds; now() < end;) {
            frames(1);
            if (done()) return now();
        }
        return std::nullopt;
    }
    Codes last() const { return announced.empty() ? Codes{PressedKeyCode(-1)} : announced.back(); }

    std::unique_ptr<World> world;
    ScriptedInput* script = nullptr;
    OnScreenJoystick* stick = nullptr;
    Button* speedUp = nullptr;
    Animator* pose = nullptr;
    AudioSource* music = nullptr;
    ControlPanel* panel = nullptr;
    std::vector<Codes> announced;
    std::vector<std::uint64_t> announcedAtStep;
};

struct ButtonRow {
    const char* pressOp;
    const char* releaseOp;
    bool ControlPanel::*flag;
    PressedKeyCode code;
    bool steeredByStick; // the joystick step decides this flag in every frame
};

const ButtonRow kButtons[] = {
    {"SpeedUpPressed", "SpeedUpReleaseed", &ControlPanel::IsSpeedup, PressedKeyCode::SpeedUpPressed, false},
    {"SpeedDownPressed", "SpeedDownReleased", &ControlPanel::IsSpeedDown, PressedKeyCode::SpeedDownPressed, false},
    {"ForwardButtonPressed", "ForwardButtonReleased", &ControlPanel::IsForward, PressedKeyCode::ForwardPressed, true},
    {"BackButtonPressed", "BackButtonReleased", &ControlPanel::IsBack, PressedKeyCode::BackPressed, true},
    {"LeftButtonPressed", "LefBtuttonReleased", &ControlPanel::IsLeft, PressedKeyCode::LeftPressed, true},
    {"RightButtonPressed", "RightButtonReleased", &ControlPanel::IsRight, PressedKeyCode::RightPressed, true},
    {"TrunedLeftButtonPressed", "TrunedLeftButtonReleased", &ControlPanel::IsTurnLeft, PressedKeyCode::TurnLeftPressed,
     false},
    {"TrunedRightButtonPressed", "TrunedRightButtonReleased", &ControlPanel::IsTurnRight,
     PressedKeyCode::TurnRightPressed, false},
};

TEST(ControlPanel, EachButtonOperationSetsAndClearsItsOwnFlagOnly) {
    PanelScene scene;
    scene.frames(1);
    for (const ButtonRow& row : kButtons) {
        SCOPED_TRACE(row.pressOp);
        scene.press(row.pressOp);
        for (const ButtonRow& other : kButtons) EXPECT_EQ(scene.panel->*other.flag, &other == &row) << other.pressOp;
        scene.frames(1);
        EXPECT_EQ(scene.last(), Codes{row.code});
        // The stick, centred, takes the direction flags back in the same frame's joystick step.
        EXPECT_EQ(scene.panel->*row.flag, !row.steeredByStick);
        scene.press(row.pressOp);
        scene.press(row.releaseOp);
        EXPECT_FALSE(scene.panel->*row.flag);
        scene.frames(1);
        EXPECT_EQ(scene.last(), Codes{});
    }
}

TEST(ControlPanel, TheAnnouncedCodeIsThatOfTheFirstSetFlagInCodeOrder) {
    PanelScene scene;
    scene.frames(1);
    // Flags k..7 on: the code announced is k's, and only k's.
    for (std::size_t k = 0; k < std::size(kButtons); ++k) {
        for (std::size_t i = k; i < std::size(kButtons); ++i) scene.press(kButtons[i].pressOp);
        scene.frames(1);
        EXPECT_EQ(scene.last(), Codes{kButtons[k].code}) << "from " << kButtons[k].pressOp;
        for (const ButtonRow& row : kButtons) scene.press(row.releaseOp);
    }
    // Flags 7 down to 0 on, as a player's fingers might land: the lowest code wins every time.
    for (std::size_t k = std::size(kButtons); k-- > 0;) {
        for (std::size_t i = k; i < std::size(kButtons); ++i) scene.press(kButtons[i].pressOp);
        scene.frames(1);
        EXPECT_EQ(scene.last(), Codes{kButtons[k].code});
        for (const ButtonRow& row : kButtons) scene.press(row.releaseOp);
    }
}

TEST(ControlPanel, AButtonBoundInTheSceneHoldsSpeedUpWhileAFingerIsOnIt) {
    PanelScene scene;
    scene.script->touchDown(scene.next(), 3, {900, 200});
    scene.frames(1);
    EXPECT_TRUE(scene.panel->IsSpeedup);
    scene.frames(3);
    EXPECT_TRUE(scene.panel->IsSpeedup);
    EXPECT_EQ(scene.last(), Codes{PressedKeyCode::SpeedUpPressed});
    scene.script->touchUp(scene.next(), 3);
    scene.frames(1);
    EXPECT_FALSE(scene.panel->IsSpeedup);
    scene.frames(1);
    EXPECT_EQ(scene.last(), Codes{});
}

TEST(ControlPanel, TheStickSetsTheDirectionFlagsPastTheirThresholds) {
    const struct {
        float h, v;
        bool forward, back, left, right;
    } cases[] = {
        {0.0f, 0.7f, true, false, false, false},   // forward past 0.6
        {0.0f, 0.5f, false, false, false, false},  // short of it
        {0.0f, -0.7f, false, false, false, false}, // backward needs more than -0.8
        {0.0f, -0.9f, false, true, false, false},
        {0.5f, 0.0f, false, false, false, true},
        {-0.5f, 0.0f, false, false, true, false},
        {0.3f, -0.3f, false, false, false, false}, // short of 0.4 to either side
        {0.45f, 0.65f, true, false, false, true},  // corners set both of their flags
        {-0.45f, -0.85f, false, true, true, false},
    };
    PanelScene scene;
    scene.frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick at (" << c.h << ", " << c.v << ")");
        scene.holdStick(c.h, c.v);
        scene.frames(2);
        ASSERT_NEAR(scene.stick->horizontal(), c.h, 1e-4f);
        ASSERT_NEAR(scene.stick->vertical(), c.v, 1e-4f);
        EXPECT_EQ(scene.panel->IsForward, c.forward);
        EXPECT_EQ(scene.panel->IsBack, c.back);
        EXPECT_EQ(scene.panel->IsLeft, c.left);
        EXPECT_EQ(scene.panel->IsRight, c.right);
        scene.releaseStick();
        scene.frames(1);
        EXPECT_FALSE(scene.panel->IsForward || scene.panel->IsBack || scene.panel->IsLeft || scene.panel->IsRight)
            << "the centred stick clears them";
    }
}

TEST(ControlPanel, AnnouncesOnceEveryPhysicsStepWithAtMostOneCode) {
    PanelScene scene;
    scene.frames(1); // the panel takes part in physics steps once it has started
    const std::uint64_t before = scene.world->time().fixedStepCount();
    scene.frames(20, 0.05f); // two or three physics steps a frame
    const std::uint64_t idleSteps = scene.world->time().fixedStepCount() - before;
    ASSERT_GE(idleSteps, 45u);
    ASSERT_EQ(scene.announced.size(), idleSteps);
    for (std::size_t i = 0; i < scene.announced.size(); ++i) {
        EXPECT_EQ(scene.announced[i], Codes{}) << "step " << i;
        if (i > 0) {
            EXPECT_EQ(scene.announcedAtStep[i], scene.announcedAtStep[i - 1] + 1) << "one in each step";
        }
    }

    // Speeding up with the stick forward: both flags are on for the flight controller, one code announced.
    scene.press("SpeedUpPressed");
    scene.holdStick(0.0f, 0.7f);
    scene.announced.clear();
    scene.frames(10, 0.05f);
    ASSERT_GE(scene.announced.size(), 20u);
    for (const Codes& codes : scene.announced) EXPECT_EQ(codes, Codes{PressedKeyCode::SpeedUpPressed});
    EXPECT_TRUE(scene.panel->IsSpeedup);
    EXPECT_TRUE(scene.panel->IsForward);
    scene.press("SpeedUpReleaseed");
    scene.frames(1);
    EXPECT_EQ(scene.last(), Codes{PressedKeyCode::ForwardPressed});
}

TEST(ControlPanel, ALeanEndsThreeSecondsAfterItStartedWhateverTheButtonsDo) {
    PanelScene scene;
    scene.frames(1);
    const double first = scene.now();
    scene.press("LeftButtonPressed");
    EXPECT_TRUE(scene.pose->getBool("isLeft"));
    EXPECT_FALSE(scene.idle());
    scene.world->runSeconds(0.5, kStep);
    scene.press("LefBtuttonReleased");
    EXPECT_TRUE(scene.pose->getBool("isLeft")) << "releasing does not end the lean";
    scene.world->runSeconds(0.5, kStep);
    const double second = scene.now();
    scene.press("LeftButtonPressed"); // a second lean, about a second after the first
    scene.press("RightButtonPressed");
    EXPECT_TRUE(scene.pose->getBool("isRight"));

    // The first lean's end sets the idle pose although the later ones are still running.
    const auto leftEnded = scene.timeWhen([&] { return !scene.pose->getBool("isLeft"); }, 3.0);
    ASSERT_TRUE(leftEnded);
    EXPECT_NEAR(*leftEnded - first, ControlPanel::kLeanSeconds, kStep + 1e-6);
    EXPECT_TRUE(scene.idle());
    EXPECT_TRUE(scene.pose->getBool("isRight"));
    EXPECT_TRUE(scene.panel->hasRoutines());

    const auto rightEnded = scene.timeWhen([&] { return !scene.pose->getBool("isRight"); }, 3.0);
    ASSERT_TRUE(rightEnded);
    EXPECT_NEAR(*rightEnded - second, ControlPanel::kLeanSeconds, kStep + 1e-6);
    EXPECT_TRUE(scene.idle());
    scene.frames(2);
    EXPECT_FALSE(scene.panel->hasRoutines()) << "the second left lean ended with the right one";
    EXPECT_TRUE(scene.idle());
}

TEST(ControlPanel, HoldingTheStickToOneSideStartsALeanEveryFrameAndEachEndsOnItsOwn) {
    PanelScene scene;
    scene.frames(1);
    scene.holdStick(0.5f, 0.0f);
    const double first = scene.now() + kStep; // the frame in which the finger lands
    for (int frame = 0; frame < 10; ++frame) {
        scene.frames(1);
        EXPECT_TRUE(scene.panel->IsRight) << "frame " << frame;
    }
    scene.releaseStick();
    const double last = scene.now();
    scene.frames(1);
    EXPECT_FALSE(scene.panel->IsRight);
    EXPECT_TRUE(scene.pose->getBool("isRight"));

    // Idle when the first lean ends; the nine after it keep running, each ending 3 s after its start.
    const auto firstEnded = scene.timeWhen([&] { return scene.idle(); }, 3.0);
    ASSERT_TRUE(firstEnded);
    EXPECT_NEAR(*firstEnded - first, ControlPanel::kLeanSeconds, kStep + 1e-6);
    EXPECT_FALSE(scene.pose->getBool("isRight"));
    const auto allEnded = scene.timeWhen([&] { return !scene.panel->hasRoutines(); }, 1.0);
    ASSERT_TRUE(allEnded);
    EXPECT_NEAR(*allEnded - last, ControlPanel::kLeanSeconds, kStep + 1e-6);
    EXPECT_TRUE(scene.idle());
}

TEST(ControlPanel, TheMusicKeySwitchesTheMusicOnUnlessItIsAtFullVolume) {
    const struct {
        float volume;
        bool playing;
        bool keyHeld;
        float volumeAfter;
        bool playingAfter;
        bool restarted;
    } cases[] = {
        {0.0f, false, true, 1.0f, true, true},
        {0.4f, true, true, 1.0f, true, true},    // turned up and started again
        {1.0f, false, true, 1.0f, false, false}, // full volume: nothing happens, even stopped
        {1.0f, true, true, 1.0f, true, false},
        {0.0f, false, false, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << (c.playing ? ", playing" : "")
                                        << (c.keyHeld ? ", key held" : ""));
        PanelScene scene;
        scene.panel->KeyPressed.removeListeners(); // the key works with nobody listening
        scene.music->setVolume(c.volume);
        if (c.playing) scene.music->play();
        scene.frames(10);
        const float playedBefore = scene.music->time();
        if (c.keyHeld) scene.script->tapKey(scene.next(), "m", 2);
        scene.frames(3);
        EXPECT_FLOAT_EQ(scene.music->volume(), c.volumeAfter);
        EXPECT_EQ(scene.music->isPlaying(), c.playingAfter);
        if (c.playing && c.playingAfter) {
            EXPECT_EQ(scene.music->time() < playedBefore, c.restarted);
        }
    }
}

TEST(ControlPanel, FilesNameItsFieldsAndAKeyTheInputDevicesKnow) {
    PanelScene scene; // registers the controls' types
    const TypeInfo* type = TypeRegistry::global().find("ControlPanel");
    ASSERT_NE(type, nullptr);
    std::vector<LoadError> errors;
    FieldCheck check("Heli.json", errors);
    type->checkFields({{"MusicOffOn", "space"}, {"IsSpeedup", true}}, check);
    EXPECT_TRUE(errors.empty());
    type->checkFields({{"MusicOffOn", "emm"}}, check);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message().find("MusicOffOn"), std::string::npos) << errors[0].message();
    EXPECT_NE(errors[0].message().find("emm"), std::string::npos) << errors[0].message();

    errors.clear();
    FieldRead read("Heli.json", errors);
    type->readFields(*scene.panel, {{"MusicOffOn", "space"}}, read);
    EXPECT_TRUE(errors.empty());
    scene.script->tapKey(scene.next(), "m", 2);
    scene.frames(3);
    EXPECT_FALSE(scene.music->isPlaying()) << "m is no longer the music key";
    scene.script->tapKey(scene.next(), "space", 2);
    scene.frames(3);
    EXPECT_TRUE(scene.music->isPlaying());
    EXPECT_TRUE(TypeRegistry::global().find("GernadeCountHandler"));
}

// The counter on a label, reading a grenade weapon (no magazine: each throw takes one from its count).
struct CounterScene {
    CounterScene() {
        log::setEcho(false);
        world = test::makeKitWorld();
        GameObject& weaponObject = world->createObject("Grenade");
        grenade = &weaponObject.addComponent<Weapon>();
        grenade->magazineSize = 0;
        grenade->inMagazine = 0;
        grenade->ammo = 5;
        counterObject = &world->createObject("GernadeCount");
        label = &counterObject->addComponent<Text>();
        label->text = "x0";
        counter = &counterObject->addComponent<GernadeCountHandler>();
        counter->Ref = grenade;
    }
    ~CounterScene() {
        world.reset();
        log::setEcho(true);
    }
    void seconds(double s, float dt = kStep) { world->runSeconds(s, dt); }

    std::unique_ptr<World> world;
    Weapon* grenade = nullptr;
    GameObject* counterObject = nullptr;
    Text* label = nullptr;
    GernadeCountHandler* counter = nullptr;
};

// The panel of PanelScene flown through the game's input map: keys, gamepad and the on-screen "Heli Up" button
// (centred at (1100, 200)) all reach the panel through PanelInput.
struct PanelInputScene : PanelScene {
    PanelInputScene() {
        EXPECT_TRUE(TouchInput::of(*world).loadMap(std::filesystem::path(DF_SOURCE_DIR) / "assets" / "input.json"));
        GameObject& canvas = *world->find("Controls");
        onCanvas<TouchButton>(canvas, "Heli Up", {1100, 200}, {120, 120}).buttonName = "Heli Up";
        input = &panel->gameObject().addComponent<PanelInput>();
        input->panel = panel;
    }
    PanelInput* input = nullptr;
};

TEST(PanelInput, EveryKeyOfTheHelicopterControlsHoldsItsCommandWhileHeld) {
    struct Row {
        const char* key;
        bool ControlPanel::*flag;
        PressedKeyCode code;
    };
    const Row rows[] = {
        {"space", &ControlPanel::IsSpeedup, PressedKeyCode::SpeedUpPressed},
        {"left shift", &ControlPanel::IsSpeedDown, PressedKeyCode::SpeedDownPressed},
        {"w", &ControlPanel::IsForward, PressedKeyCode::ForwardPressed},
        {"up", &ControlPanel::IsForward, PressedKeyCode::ForwardPressed},
        {"s", &ControlPanel::IsBack, PressedKeyCode::BackPressed},
        {"a", &ControlPanel::IsLeft, PressedKeyCode::LeftPressed},
        {"d", &ControlPanel::IsRight, PressedKeyCode::RightPressed},
        {"q", &ControlPanel::IsTurnLeft, PressedKeyCode::TurnLeftPressed},
        {"e", &ControlPanel::IsTurnRight, PressedKeyCode::TurnRightPressed},
    };
    PanelInputScene scene;
    scene.frames(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        scene.script->pressKey(scene.next(), row.key);
        scene.frames(3);
        // Held across frames: the panel's own joystick step, which runs first, does not take it back.
        EXPECT_TRUE(scene.panel->*row.flag);
        EXPECT_EQ(scene.last(), Codes{row.code});
        scene.script->releaseKey(scene.next(), row.key);
        scene.frames(2);
        EXPECT_FALSE(scene.panel->*row.flag);
        EXPECT_EQ(scene.last(), Codes{});
    }
}

TEST(PanelInput, TheGamepadAndTheOnScreenButtonFlyTheSameCommands) {
    PanelInputScene scene;
    scene.script->pressGamepadButton(scene.next(), "a");
    scene.frames(2);
    EXPECT_TRUE(scene.panel->IsSpeedup);
    scene.script->releaseGamepadButton(scene.next(), "a");
    scene.script->setGamepadAxis(scene.next(), "lefttrigger", 1.0f);
    scene.frames(2);
    EXPECT_FALSE(scene.panel->IsSpeedup);
    EXPECT_TRUE(scene.panel->IsSpeedDown) << "the left trigger";
    scene.script->setGamepadAxis(scene.next(), "lefttrigger", 0.0f);
    scene.script->pressGamepadButton(scene.next(), "rightshoulder");
    scene.frames(2);
    EXPECT_FALSE(scene.panel->IsSpeedDown);
    EXPECT_TRUE(scene.panel->IsTurnRight);
    scene.script->releaseGamepadButton(scene.next(), "rightshoulder");

    // A finger on the on-screen button; and the stick pushed forward at the same time, which still steers.
    scene.script->touchDown(scene.next(), 3, {1100, 200});
    scene.holdStick(0.0f, 0.9f);
    scene.frames(2);
    EXPECT_TRUE(scene.panel->IsSpeedup);
    EXPECT_TRUE(scene.panel->IsForward);
    EXPECT_FALSE(scene.panel->IsTurnRight);
    scene.script->touchUp(scene.next(), 3);
    scene.releaseStick();
    scene.frames(2);
    EXPECT_FALSE(scene.panel->IsSpeedup);
    EXPECT_FALSE(scene.panel->IsForward);
}

TEST(PanelInput, AKeyHeldWhenTheControlsGoAwayLetsGoOfItsCommand) {
    PanelInputScene scene;
    scene.script->pressKey(scene.next(), "space");
    scene.script->pressKey(scene.next(), "q");
    scene.frames(2);
    ASSERT_TRUE(scene.panel->IsSpeedup);
    scene.input->setEnabled(false);
    EXPECT_FALSE(scene.panel->IsSpeedup) << "the craft would climb for ever";
    EXPECT_FALSE(scene.panel->IsTurnLeft);
    scene.input->setEnabled(true);
    scene.frames(1);
    EXPECT_TRUE(scene.panel->IsSpeedup) << "still held: back on";
}

TEST(GernadeCountHandler, TheLabelShowsTheCountASecondAfterStartAndFollowsEachThrow) {
    CounterScene scene;
    scene.seconds(0.9);
    EXPECT_EQ(scene.label->text, "x0") << "the scene's text for the first second";
    scene.seconds(0.15);
    EXPECT_EQ(scene.label->text, "5");
    EXPECT_EQ(scene.counter->textComponent.get(), scene.label);

    ASSERT_TRUE(scene.grenade->takeRound());
    scene.seconds(1.0);
    EXPECT_EQ(scene.label->text, "4");
    while (scene.grenade->takeRound()) {}
    scene.seconds(1.0);
    EXPECT_EQ(scene.label->text, "0") << "an empty stock shows the digit";
    EXPECT_TRUE(scene.counterObject->activeSelf());
    scene.grenade->ammo = -12; // the weapon's count is signed: shown with its minus sign
    scene.seconds(1.0);
    EXPECT_EQ(scene.label->text, "-12");
}

TEST(GernadeCountHandler, TheRefreshWaitsWhilePausedAndStopsForGoodWhenDeactivated) {
    CounterScene scene;
    scene.seconds(1.05);
    ASSERT_EQ(scene.label->text, "5");
    scene.world->time().setTimeScale(0.0f);
    scene.grenade->ammo = 3;
    scene.world->runFrames(150, kStep); // three real seconds
    EXPECT_EQ(scene.label->text, "5");
    scene.world->time().setTimeScale(1.0f);
    scene.seconds(1.0);
    EXPECT_EQ(scene.label->text, "3");

    scene.counterObject->setActive(false);
    scene.grenade->ammo = 2;
    scene.seconds(1.5);
    scene.counterObject->setActive(true);
    scene.seconds(2.5);
    EXPECT_EQ(scene.label->text, "3") << "the refresh is not started again";
}

} // namespace
} // namespace df
