// The touch-input kit: button edges in exactly one frame from every kind of source, axes from keys, the
// gamepad, the on-screen joystick and swipes, the on-screen controls shown and hidden by the devices in
// use, mouse presses the interface takes, the input map's checks and the shipped map's names.
#include "platform/input/touch_input.h"

#include "platform/engine/log.h"
#include "platform/input/input_map.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_swipe_area.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kFrame = 0.1f; // long frames make the key easing easy to follow

InputMap testMap() {
    auto map = readInputMap(nlohmann::json::parse(R"({
      "buttons": [
        {"name": "Fire", "keys": ["left ctrl"], "mouseButtons": [0], "gamepadButtons": ["x"],
         "touchButtons": ["Fire"], "gamepadAxis": "righttrigger", "pressPoint": 0.5}
      ],
      "axes": [
        {"name": "Horizontal", "positiveKeys": ["d"], "negativeKeys": ["a"], "gamepadAxis": "leftx",
         "dpad": "x", "sensitivity": 3, "gravity": 2, "deadZone": 0.2, "snap": true},
        {"name": "Joystick Move X", "joystick": "Move", "joystickAxis": "x"},
        {"name": "Joystick Move Y", "joystick": "Move", "joystickAxis": "y"},
        {"name": "Mouse X", "mouseMotion": "x", "swipe": "x", "motionScale": 0.1},
        {"name": "Mouse Y", "mouseMotion": "y", "swipe": "y", "motionScale": 0.1, "invert": true}
      ]
    })"),
                            "test map");
    // An EXPECT, because gtest's ASSERT macros only work in functions returning void. A map that
    // fails to parse is reported here, and the empty map returned next keeps the failed result
    // from being dereferenced.
    EXPECT_TRUE(map.ok()) << describe(map.errors());
    return map.ok() ? *map : InputMap{};
}

// Gives each test a world of its own, so scripted frame numbers and held keys never carry over
// from one test to another. Tests write events into `script` under absolute frame numbers, step
// the world, then read the result through `input`.
class TouchInputTest : public ::testing::Test {
protected:
    // The captured log is cleared because it outlives a single test, and the warning counts must
    // see only what this one wrote. The canvas root has to exist before `control` is called, which
    // parents its objects to it.
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        input.setMap(testMap());
        GameObject& root = world.createObject("Controls");
        root.addComponent<Canvas>();
        root.addComponent<RectTransform>();
        canvas = &root;
    }
    // Echo is a process-wide setting, so it is turned back on for whatever test runs next.
    void TearDown() override { log::setEcho(true); }

    // An on-screen control centred on `centre` of the 1280x720 window.
    template <class T>
    T& control(glm::vec2 centre, glm::vec2 size) {
        GameObject& object = world.createObject("Control", canvas);
        RectTransform& rect = object.addComponent<RectTransform>();
        // Positions are given in window pixels but anchored from the window's middle, half of
        // 1280x720. A centre of (100, 100) therefore becomes (-540, -260).
        rect.anchoredPosition = centre - glm::vec2(640, 360);
        rect.sizeDelta = size;
        // Added after the rectangle has its place and size. The world's object keeps the
        // component; callers set further fields, such as `buttonName`, through the returned
        // reference.
        return object.addComponent<T>();
    }

    // The order of these members matters: `input` is looked up from `world` and `script` from
    // `input`, and members are initialised in the order they are declared.
    World world{WorldOptions{.seed = 1}};
    TouchInput& input = TouchInput::of(world);
    ScriptedInput& script = input.script();
    GameObject* canvas = nullptr;
};

TEST_F(TouchInputTest, ButtonEdgesAreTrueInExactlyOneFrameWhateverTheSource) {
    // Covers 60 to 140 on both axes, so the scripted finger at (100, 100) lands in its middle.
    control<TouchButton>({100, 100}, {80, 80}).buttonName = "Fire";
    const struct {
        const char* source;
        // Takes the absolute frames of the press and the release, so one loop can drive every
        // source on the same timetable.
        std::function<void(ScriptedInput&, std::uint64_t down, std::uint64_t up)> plan;
    } cases[] = {
        {"key", [](ScriptedInput& s, auto d, auto u) { s.pressKey(d, "left ctrl").releaseKey(u, "left ctrl"); }},
        {"mouse", [](ScriptedInput& s, auto d, auto u) { s.pressMouse(d, 0).releaseMouse(u, 0); }},
        {"gamepad",
         [](ScriptedInput& s, auto d, auto u) { s.pressGamepadButton(d, "x").releaseGamepadButton(u, "x"); }},
        {"trigger", [](ScriptedInput& s, auto d,
                       auto u) { s.setGamepadAxis(d, "righttrigger", 0.9f).setGamepadAxis(u, "righttrigger", 0.2f); }},
        {"touch button",
         [](ScriptedInput& s, auto d, auto u) {
             s.touchDown(d, 4, {100, 100}).touchUp(u, 4);
         }},
    };
    input.setPointerLocked(true); // the mouse case must not press the touch button through the pointer
    for (const auto& c : cases) {
        // The world is not reset between cases, so each plan is laid out from the current frame
        // count. The steps below run frames start + 1 to start + 7: the press comes in the second
        // and the release in the fifth.
        const std::uint64_t start = world.time().frameCount();
        c.plan(script, start + 2, start + 5);
        // One character per frame for each query, so a failure shows the whole course of the press
        // and not just the frame that went wrong.
        std::string held, down, up;
        for (int i = 0; i < 7; ++i) {
            world.step(kFrame);
            held += input.getButton("Fire") ? '1' : '0';
            down += input.getButtonDown("Fire") ? '1' : '0';
            up += input.getButtonUp("Fire") ? '1' : '0';
        }
        // Held covers frames 2 to 4. The release frame already reads as not held and carries the
        // up edge instead, and the two quiet frames after it show that neither edge repeats.
        EXPECT_EQ(held, "0111000") << c.source;
        EXPECT_EQ(down, "0100000") << c.source;
        EXPECT_EQ(up, "0000100") << c.source;
    }
}

// With frames of 0.1 s the value climbs by 3 x 0.1 = 0.3 and falls by 2 x 0.1 = 0.2 a frame. The
// fourth frame would reach 1.2 and is held at 1. Raw ignores the easing and follows the keys at
// once.
TEST_F(TouchInputTest, KeyAxesEaseInSnapAndFallBackWhileRawJumps) {
    // The world is new, so its first step is frame 1 and row i of the table is frame i + 1. In
    // frame 8 one key goes down as the other comes up: without snap, 0.9 would only ease down
    // towards the other side instead of reading -0.3.
    script.pressKey(1, "d").releaseKey(5, "d").pressKey(7, "d").pressKey(8, "a").releaseKey(8, "d");
    const struct {
        float value, raw;
    } frames[] = {
        {0.3f, 1},   {0.6f, 1}, {0.9f, 1}, {1, 1}, // sensitivity 3 per second
        {0.8f, 0},   {0.6f, 0},                    // gravity 2 per second
        {0.9f, 1},                                 // eased up from 0.6
        {-0.3f, -1},                               // snap: the opposite key starts from zero
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        world.step(kFrame);
        EXPECT_NEAR(input.getAxis("Horizontal"), frames[i].value, 1e-5f) << "frame " << i + 1;
        EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), frames[i].raw) << "frame " << i + 1;
    }
}

// Rows in turn: 0.1 lies inside the dead zone of 0.2 and reads 0; 0.5 passes unchanged, not
// rescaled from the zone's edge; -0.5 plus the pad's 1 gives 0.5; 0.7 plus the key's 1 is 1.7,
// held to 1.
TEST_F(TouchInputTest, GamepadStickAndPadAddToKeysWithinTheDeadZoneAndRange) {
    const struct {
        float stick;
        bool padRight, keyRight;
        float raw;
    } cases[] = {
        {0.1f, false, false, 0}, {0.5f, false, false, 0.5f}, {-0.5f, true, false, 0.5f}, {0.7f, false, true, 1}};
    for (const auto& c : cases) {
        const std::uint64_t f = world.time().frameCount() + 1;
        script.setGamepadAxis(f, "leftx", c.stick);
        // Each row sets all three sources, releasing those it does not use, so nothing pressed for
        // an earlier row leaks into this one. Releasing something that was never pressed has to do
        // nothing.
        c.padRight ? script.pressGamepadButton(f, "dpright") : script.releaseGamepadButton(f, "dpright");
        c.keyRight ? script.pressKey(f, "d") : script.releaseKey(f, "d");
        world.step(kFrame);
        EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), c.raw) << "stick " << c.stick;
    }
}

// Deflection is the finger's offset from the centre divided by the reach. (200, 125) is 75 px off,
// so -0.75. (500, 600) gives (3, 4), whose length is 5, and scaling it back to length 1 leaves
// (0.6, 0.8): the direction survives and only the length is cut.
TEST_F(TouchInputTest, OnScreenJoystickDeflectsWithTheDragAndCentresOnRelease) {
    OnScreenJoystick& stick = control<OnScreenJoystick>({200, 200}, {200, 200}); // reach 100 px
    script
        .touchDown(1, 0, {250, 200}) // half right
        .touchMove(2, 0, {200, 125}) // three quarters down
        .touchMove(3, 0, {500, 600}) // far outside: held on the unit circle
        .touchUp(4, 0);
    const struct { float x, y; } frames[] = {{0.5f, 0}, {0, -0.75f}, {0.6f, 0.8f}, {0, 0}};
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        world.step(kFrame);
        EXPECT_NEAR(input.getAxis("Joystick Move X"), frames[i].x, 1e-5f) << "frame " << i + 1;
        EXPECT_NEAR(input.getAxis("Joystick Move Y"), frames[i].y, 1e-5f) << "frame " << i + 1;
        // Read from the control as well as through the map, so a failure tells a wrong deflection
        // from a wrong binding.
        EXPECT_NEAR(stick.horizontal(), frames[i].x, 1e-5f) << "frame " << i + 1;
    }
    // A finger that starts outside the stick does not move it.
    script.touchDown(6, 1, {600, 600}).touchMove(7, 1, {200, 200});
    // The loop above ended on frame 4, so these are frames 5 to 7 and both the touch and its move
    // have arrived before the axis is read.
    world.runFrames(3, kFrame);
    EXPECT_FLOAT_EQ(input.getAxis("Joystick Move X"), 0);
}

TEST_F(TouchInputTest, SwipesAndMouseMotionAreScaledPerFrameDeltas) {
    control<TouchSwipeArea>({960, 360}, {640, 720}); // the right half of the window
    script.swipe(1, 2, {800, 300}, {1000, 340}, 4);  // 50 px right and 10 px up in each of frames 2 to 5
    // Lands in the middle of the swipe, to show that the two sources add up within one frame
    // instead of one replacing the other.
    script.moveMouse(3, {30, 0});
    std::vector<float> x, y;
    for (int i = 0; i < 7; ++i) {
        world.step(kFrame);
        x.push_back(input.getAxisRaw("Mouse X"));
        y.push_back(input.getAxisRaw("Mouse Y"));
    }
    // Each value is pixels times the motion scale of 0.1: 50 px give 5, and frame 3 adds the
    // mouse's 30 px for 8. Frame 1 only puts the finger down, so it reads 0. Nothing is multiplied
    // by the frame time.
    const std::vector<float> wantX{0, 5, 8, 5, 5, 0, 0};
    const std::vector<float> wantY{0, -1, -1, -1, -1, 0, 0}; // inverted
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(x[i], wantX[i], 1e-4f) << "frame " << i + 1;
        EXPECT_NEAR(y[i], wantY[i], 1e-4f) << "frame " << i + 1;
    }
}

// A misspelt name must neither stop the game nor fill the log, as these queries are typically made
// every frame. Two queries for "Fly" give one warning, and the unknown axis gets its own.
TEST_F(TouchInputTest, UnknownNamesReadAsNothingWithOneWarning) {
    world.step(kFrame);
    EXPECT_FALSE(input.getButton("Fly"));
    EXPECT_FALSE(input.getButtonDown("Fly"));
    EXPECT_FLOAT_EQ(input.getAxis("Roll"), 0);
    EXPECT_EQ(log::count("touch input: no button \"Fly\" in the input map"), 1);
    EXPECT_EQ(log::count("touch input: no axis \"Roll\" in the input map"), 1);
    // Emptying the log shows that the memory of what was warned about is kept apart from it, and
    // that it is shared by all three button queries: `getButtonUp` is new here, yet stays silent.
    log::clearCaptured();
    EXPECT_FALSE(input.getButtonUp("Fly"));
    EXPECT_TRUE(log::captured().empty());
}

// The rows form one sequence, since each starts from the visibility and the held inputs the last
// one left. Rows with an empty name only bring the controls back, so that the device after them
// has something to hide.
TEST_F(TouchInputTest, TouchControlsShowOnATouchAndHideOnAnyOtherDevice) {
    EXPECT_EQ(input.touchControlsVisible(), kTouchControlsShownAtStart);
    using Plan = std::function<void(ScriptedInput&, std::uint64_t)>;
    const struct {
        const char* use;
        Plan plan;
        bool visible;
    } cases[] = {
        {"a finger down",
         [](ScriptedInput& s, auto f) {
             // No control is created in this test, so the finger lands on nothing: any touch on
             // the screen brings the controls up, not just one on a control.
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"a key", [](ScriptedInput& s, auto f) { s.pressKey(f, "w").releaseKey(f + 1, "w"); }, false},
        {"a finger again",
         [](ScriptedInput& s, auto f) {
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"the mouse moved",
         [](ScriptedInput& s, auto f) {
             s.moveMouse(f, {3, 0});
         },
         false},
        {"",
         [](ScriptedInput& s, auto f) {
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"a mouse button", [](ScriptedInput& s, auto f) { s.pressMouse(f, 1).releaseMouse(f + 1, 1); }, false},
        {"",
         [](ScriptedInput& s, auto f) {
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"the wheel", [](ScriptedInput& s, auto f) { s.scroll(f, 1); }, false},
        {"",
         [](ScriptedInput& s, auto f) {
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"a gamepad button",
         [](ScriptedInput& s, auto f) { s.pressGamepadButton(f, "a").releaseGamepadButton(f + 1, "a"); }, false},
        {"",
         [](ScriptedInput& s, auto f) {
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"a stick nudged within its rest", [](ScriptedInput& s, auto f) { s.setGamepadAxis(f, "leftx", 0.3f); }, true},
        {"the stick pushed", [](ScriptedInput& s, auto f) { s.setGamepadAxis(f, "leftx", 0.9f); }, false},
        {"",
         [](ScriptedInput& s, auto f) {
             // The stick is still at 0.9 here, as no row returns it to rest. The touch must win
             // all the same, and the next row checks that a stick which merely stays pushed does
             // not hide the controls again. Only a change counts as use.
             s.touchDown(f, 1, {20, 20}).touchUp(f + 1, 1);
         },
         true},
        {"the stick held where it was", [](ScriptedInput&, auto) {}, true},
        {"a key while a finger is on the screen",
         [](ScriptedInput& s, auto f) {
             // The key goes down between the touch and its lift, and is still held when the finger
             // has gone. Neither the press nor the holding may hide the controls, and the next row
             // checks the same for its release.
             s.touchDown(f, 2, {20, 20}).pressKey(f + 1, "c").touchUp(f + 2, 2);
         },
         true},
        {"that key, held from then, released", [](ScriptedInput& s, auto f) { s.releaseKey(f, "c"); }, true},
        {"a key and a finger in one frame",
         [](ScriptedInput& s, auto f) {
             // The key is scripted ahead of the finger, yet the touch decides when both come in
             // one frame.
             s.pressKey(f, "x").touchDown(f, 2, {20, 20}).touchUp(f + 1, 2);
         },
         true},
    };
    for (const auto& c : cases) {
        // Plans count from the next frame and reach at most two frames past it, so the four frames
        // run below cover every event and leave a quiet one before the check.
        c.plan(script, world.time().frameCount() + 1);
        world.runFrames(4, kFrame);
        EXPECT_EQ(input.touchControlsVisible(), c.visible) << c.use;
    }
}

TEST_F(TouchInputTest, HiddenTouchControlsAreNotDrawnCatchNothingAndLetGo) {
    TouchButton& fire = control<TouchButton>({100, 100}, {80, 80});
    fire.buttonName = "Fire";
    OnScreenJoystick& stick = control<OnScreenJoystick>({400, 200}, {200, 200});
    UiEventSystem& ui = UiEventSystem::of(world);
    // Asks the interface's own draw order instead of a flag on the control, so it tests what would
    // reach the screen. The order is kept in a local because `begin` and `end` must come from the
    // same sequence.
    const auto drawn = [&](const Selectable& c) {
        const auto order = ui.drawOrder();
        return std::find(order.begin(), order.end(), c.gameObject().getComponent<RectTransform>()) != order.end();
    };

    input.setTouchControlsVisible(false);
    world.step(kFrame);
    EXPECT_FALSE(drawn(fire));
    EXPECT_FALSE(ui.catchesPointer({100, 100})) << "a hidden control lets the pointer through";

    // The finger that shows them presses what it lands on.
    const std::uint64_t f = world.time().frameCount() + 1;
    // Both controls are still hidden when this frame begins, so they have to be shown before the
    // touches are matched to what lies under them. The second finger is 50 px right of the stick's
    // centre with a reach of 100 px, hence 0.5.
    script.touchDown(f, 0, {100, 100}).touchDown(f, 1, {450, 200});
    world.step(kFrame);
    EXPECT_TRUE(drawn(fire));
    EXPECT_TRUE(input.getButton("Fire"));
    EXPECT_FLOAT_EQ(stick.horizontal(), 0.5f);

    // Hidden from outside (or by a device) while held: both let go, and stay let go under the fingers.
    input.setTouchControlsVisible(false);
    // Hiding must look to the game like a normal release, with its up edge. Otherwise a held Fire
    // would stay down with no control left to let it go.
    world.step(kFrame);
    EXPECT_FALSE(input.getButton("Fire"));
    EXPECT_TRUE(input.getButtonUp("Fire"));
    EXPECT_EQ(stick.deflection(), glm::vec2(0.0f));
    // A stick still following this finger would read full right, 100 px from its centre. It must
    // remain centred although the finger never left the screen.
    script.touchMove(world.time().frameCount() + 1, 1, {500, 200});
    world.step(kFrame);
    EXPECT_EQ(stick.deflection(), glm::vec2(0.0f));
    EXPECT_TRUE(ui.pointerOnInterface(1)) << "the finger stays the interface's until it is lifted";

    // The game switching the controls' group off holds as well: shown only when both allow it.
    script.touchUp(world.time().frameCount() + 1, 0).touchUp(world.time().frameCount() + 1, 1);
    // Both fingers are lifted before the controls are shown again, so the last check depends only
    // on the two visibility settings.
    world.step(kFrame);
    input.setTouchControlsVisible(true);
    fire.gameObject().setActive(false);
    world.step(kFrame);
    EXPECT_FALSE(drawn(fire));
    EXPECT_TRUE(drawn(stick));
}

TEST_F(TouchInputTest, AMousePressTheInterfaceTakesNeverReachesTheMap) {
    // A dialog panel (catches pointers) with a button on it, in the middle of the window.
    GameObject& panel = world.createObject("Panel", canvas);
    RectTransform& panelRect = panel.addComponent<RectTransform>();
    // Covers 440 to 840 by 210 to 510 in the window, with the button at 590 to 690 by 335 to 385.
    // So (640, 360) is on the button, (800, 400) on the panel alone and (100, 100) outside both.
    panelRect.sizeDelta = {400, 300};
    panel.addComponent<Image>().raycastTarget = true;
    GameObject& ok = world.createObject("OK", &panel);
    ok.addComponent<RectTransform>().sizeDelta = {100, 50};
    int clicks = 0;
    ok.addComponent<Button>().onClick.addListener([&] { ++clicks; });

    // Presses at `at`, drags one frame later and releases `frames` after the press, then runs one
    // more frame to catch anything late. A '1' marks a frame where any of the three Fire queries
    // was true, so a stray edge shows even without a hold.
    const auto press = [&](glm::vec2 at, int button, std::uint64_t frames, glm::vec2 drag = glm::vec2(0.0f)) {
        const std::uint64_t f = world.time().frameCount() + 1;
        script.setMousePosition(f, at).pressMouse(f, button).moveMouse(f + 1, drag).releaseMouse(f + frames, button);
        std::string fire;
        float look = 0.0f;
        for (std::uint64_t i = 0; i < frames + 2; ++i) {
            world.step(kFrame);
            fire += input.getButton("Fire") || input.getButtonDown("Fire") || input.getButtonUp("Fire") ? '1' : '0';
            // Sums sizes, so that movement one way cannot cancel movement the other way. Let
            // through, the 30 px drag would show up as 3.
            look += std::abs(input.getAxisRaw("Mouse X"));
        }
        return std::pair{fire, look};
    };
    EXPECT_EQ(press({640, 360}, 0, 1).first, "000") << "a click on the button";
    EXPECT_EQ(clicks, 1);
    const auto [held, look] = press({640, 360}, 0, 4, {30, 0});
    EXPECT_EQ(held, "000000") << "held and dragged on the button";
    EXPECT_FLOAT_EQ(look, 0.0f) << "a drag on the interface turns nothing";
    EXPECT_EQ(press({800, 400}, 0, 2).first, "0000") << "on the bare panel";
    // Shows that the zeros above come from the interface and not from a dead binding: two held
    // frames, the frame of the up edge, then nothing.
    EXPECT_EQ(press({100, 100}, 0, 2).first, "1110") << "off the interface the gun fires";

    // A press on the interface stays its own when the dialog closes under it, to the release and past it.
    const std::uint64_t f = world.time().frameCount() + 1;
    script.setMousePosition(f, {640, 360}).pressMouse(f, 0).releaseMouse(f + 3, 0);
    std::string fire;
    for (int i = 0; i < 5; ++i) {
        world.step(kFrame);
        // Closed only after the press has been delivered, so who owns it is settled at the press.
        // Were it looked up anew each frame, the rest of the hold would start firing once the
        // panel was gone.
        if (i == 0) panel.setActive(false);
        fire += input.getButton("Fire") || input.getButtonDown("Fire") || input.getButtonUp("Fire") ? '1' : '0';
    }
    EXPECT_EQ(fire, "00000");

    // A press that began with the pointer held for looking is the game's; unlocking under it presses nothing.
    panel.setActive(true);
    input.setPointerLocked(true);
    const std::uint64_t g = world.time().frameCount() + 1;
    script.setMousePosition(g, {640, 360}).pressMouse(g, 0).releaseMouse(g + 3, 0);
    world.step(kFrame);
    // The press went in under the lock, in frame g, and the pointer now sits over the OK button.
    // The loop covers g + 1 to g + 4 with the release in g + 3, so Fire stays held for two frames
    // and then ends.
    input.setPointerLocked(false);
    fire.clear();
    for (int i = 0; i < 4; ++i) {
        world.step(kFrame);
        fire += input.getButton("Fire") ? '1' : '0';
    }
    EXPECT_EQ(fire, "1100");
    // The two clicks are the first press and the one held and dragged, which also began and ended
    // on the button. The press whose dialog closed under it adds none.
    EXPECT_EQ(clicks, 2) << "the press from the locked pointer clicked nothing";
}

// Locations are JSON pointers to the faulty value, and a repeated name is reported at its second
// use. A missing field has no place of its own, so its parent object is named. Unknown fields and
// sections are refused too, so a typing slip cannot pass unnoticed.
TEST(InputMap, RefusesMistakesAtTheirPlace) {
    const struct {
        const char* json;
        const char* location;
        const char* expected;
    } cases[] = {
        {R"({"buttons": [{"name": "Fire", "keys": ["leftctrl"]}]})", "/buttons/0/keys/0", "a key name"},
        {R"({"buttons": [{"name": "Fire"}, {"name": "Fire"}]})", "/buttons/1/name", "a name no other button has"},
        {R"({"buttons": [{"name": "Fire", "mouseButtons": [7]}]})", "/buttons/0/mouseButtons/0", "a whole number"},
        {R"({"buttons": [{"name": "Fire", "gamepadButtons": ["trigger"]}]})", "/buttons/0/gamepadButtons/0",
         "a gamepad button name"},
        {R"({"axes": [{"name": "Mouse X", "mouseMotion": "z"}]})", "/axes/0/mouseMotion", "\"x\" or \"y\""},
        {R"({"axes": [{"name": "Move", "joystick": "Move"}]})", "/axes/0", "a \"joystickAxis\""},
        {R"({"axes": [{"name": "Move", "speed": 3}]})", "/axes/0/speed", "an axis field"},
        {R"({"axes": [{"sensitivity": 3}]})", "/axes/0", "a \"name\""},
        {R"({"axis": []})", "/axis", "an input map section"},
    };
    for (const auto& c : cases) {
        const auto map = readInputMap(nlohmann::json::parse(c.json), "input.json");
        // Must end the test, since `front()` on an empty error list is undefined.
        ASSERT_FALSE(map.ok()) << c.json;
        const LoadError& e = map.errors().front();
        EXPECT_EQ(e.file, "input.json");
        EXPECT_EQ(e.location, c.location) << c.json;
        // Looks for a fragment, so the rest of the message can be reworded without breaking the
        // table.
        EXPECT_NE(e.expected.find(c.expected), std::string::npos) << e.message();
    }
}

TEST(InputMap, TheShippedMapBindsEveryNameTheGameReads) {
    // Built from the source directory fixed at compile time, so the test finds the asset whatever
    // directory it is run from.
    const auto map = loadInputMap(std::filesystem::path(DF_SOURCE_DIR) / "assets" / "input.json", "assets/input.json");
    ASSERT_TRUE(map.ok()) << describe(map.errors());
    std::vector<std::string> buttons{"Left",
                                     "Right",
                                     "Forward",
                                     "Back",
                                     "Fire",
                                     "Zoom",
                                     "Reload",
                                     "Fire Mode",
                                     "Jump",
                                     "Crouch",
                                     "Prone",
                                     "Lean Left",
                                     "Lean Right",
                                     "Use",
                                     "Toggle Camera",
                                     "Throw Grenade",
                                     "Melee Attack",
                                     "Toggle Flashlight",
                                     "Holster Weapon",
                                     "Drop Weapon",
                                     "Bullet Time",
                                     "Toggle Deadzone Aiming",
                                     "Help",
                                     "Main Menu",
                                     "Pause",
                                     "Select Next Weapon",
                                     "Select Previous Weapon",
                                     "Select Next Grenade",
                                     "Cancel"};
    for (int i = 0; i <= 9; ++i) buttons.push_back("Select Weapon " + std::to_string(i));
    // EXPECT lets the loop go on, so a single run lists every name that is missing.
    for (const std::string& name : buttons) EXPECT_NE(map->button(name), nullptr) << name;
    for (const char* name :
         {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse Scroll Wheel", "Joystick Move X", "Joystick Move Y",
          "Joystick Look X", "Joystick Look Y", "Xbox R Trigger", "Xbox L Trigger", "Xbox Dpad X", "Xbox Dpad Y"})
        EXPECT_NE(map->axis(name), nullptr) << name;
    // Checked again with ASSERT, because the EXPECT in the loop carries on after a failure and the
    // next line dereferences the pointer.
    ASSERT_NE(map->button("Cancel"), nullptr);
    EXPECT_EQ(map->button("Cancel")->keys, std::vector<std::string>{"escape"}) << "escape is the back key";
    EXPECT_EQ(map->axis("Mouse X")->swipe, InputAxisPart::X) << "swipes look around";
    EXPECT_EQ(map->axis("Joystick Look X")->joystick, "Look");
}

} // namespace
} // namespace df
