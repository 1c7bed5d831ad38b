// The window's input: SDL events pushed into a hidden window's queue come out as the touch-input kit's
// devices (names, y-up pixels, per-frame motion), press the interface's buttons without firing, carry a
// script on top of them, and the window keys toggle the developer aids.
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/schema.h"
#include "platform/input/input_map.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/render/window_input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "support/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace df {
namespace {

// Most tests here push made-up SDL events into the queue, call frame(), and then check the
// devices, the interface or the developer aids. frame() has the hidden window hand the queued
// events to its listeners and then steps the world once, so nothing pushed counts before it, and
// events pushed together are seen by the same step. The fixture gives each test its own window,
// world and TouchInput. The two name tests need no window and call static helpers of WindowInput
// directly.
constexpr float kFrame = 1.0f / 60.0f;
// The canvases below take this as their reference resolution, so canvas units equal window pixels
// and the canvas centre is (320, 180).
constexpr glm::ivec2 kWindow{640, 360};

TEST(WindowInputNames, KeysAreNamedAsTheDevicesListThem) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_LCTRL, "left ctrl"}, {SDLK_LSHIFT, "left shift"}, {SDLK_SPACE, "space"}, {SDLK_ESCAPE, "escape"},
        {SDLK_UP, "up"},           {SDLK_DOWN, "down"},         {SDLK_LEFT, "left"},   {SDLK_RIGHT, "right"},
        {SDLK_F1, "f1"},           {SDLK_F12, "f12"},           {SDLK_a, "a"},         {SDLK_z, "z"},
        {SDLK_0, "0"},             {SDLK_9, "9"},               {SDLK_TAB, "tab"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(WindowInput::keyName(key), name);
}

TEST(WindowInputNames, ScreenshotsGoToThePicturesFolder) {
    const char* saved = std::getenv("XDG_PICTURES_DIR");
    // Copied before the variable changes, because the text getenv points to may not survive
    // setenv. Afterwards the pointer only tells whether the variable was set at all, which decides
    // between restoring and unsetting it.
    const std::string keep = saved ? saved : "";
    setenv("XDG_PICTURES_DIR", "/tmp/df-pictures", 1);
    const std::filesystem::path path = WindowInput::screenshotPath();
    EXPECT_EQ(path.parent_path(), "/tmp/df-pictures");
    const std::string file = path.filename().string();
    // A backwards search from position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(file.rfind("dropfront-", 0), 0u) << file;
    EXPECT_EQ(path.extension(), ".png");
    // The middle of the name changes from run to run, so only the length is compared: 10
    // characters of prefix, 15 of digits and dash, 4 of extension, 29 in all.
    EXPECT_EQ(file.size(), std::string("dropfront-20260101-120000.png").size()) << file;
    if (saved) setenv("XDG_PICTURES_DIR", keep.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
}

// Counts its operation's calls, which a button's click event is bound to.
class ClickCounter : public Behaviour {
    DF_TYPE(ClickCounter)

public:
    // The bindings in the tests look the operation up by this string, so the two spellings must
    // match.
    static void describe(TypeBuilder<ClickCounter>& type) { type.op("Count", &ClickCounter::count); }
    void count() { ++clicks; }
    int clicks = 0;
};

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        window = test::openHiddenWindow(kWindow, reason);
        // The skip returns from SetUp and keeps the test body from running, but TearDown still
        // runs, so it must cope with a source that was never set.
        if (!window) GTEST_SKIP() << reason;
        log::setEcho(false);
        input.setSource(std::make_unique<WindowInput>(world, *window));
        // Events from before this test (the window opening) are not part of it.
        window->pumpEvents();
    }
    // The source holds on to the window and the world, so it is dropped while both still exist.
    // The log echo is global and would otherwise stay off for later tests.
    void TearDown() override {
        input.setSource(nullptr);
        log::setEcho(true);
    }

    // SDL copies the event into its queue, so a local one is enough. A failed ASSERT leaves only
    // this helper: the test is marked failed, but its body carries on.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Only the key symbol is filled in; the scancode and the repeat count stay zero.
    static void key(SDL_Keycode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        push(e);
    }
    static void mouseButton(Uint8 button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // Position and relative motion are separate fields and nothing here ties them together, so a
    // caller has to pass values that agree.
    static void mouseMotion(int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        push(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 with y down, unlike the pixel
    // coordinates of the mouse helpers.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    static void axis(SDL_GameControllerAxis which, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(which);
        e.caxis.value = value;
        push(e);
    }
    // The window's queue into the listeners, then one frame.
    void frame() {
        // Pumping comes first so that the step already sees the events; the other way round they
        // would show one frame late.
        window->pumpEvents();
        world.step(kFrame);
    }
    const InputDevices& devices() const { return input.devices(); }

    std::unique_ptr<Window> window; // outlives the world below, whose input listens to it
    World world;
    // Initialised from the world, so it must be declared after it: members are built in
    // declaration order.
    TouchInput& input = TouchInput::of(world);
};

TEST_F(WindowInputTest, KeysAreHeldUntilReleasedAndAQuickTapShowsForOneFrame) {
    key(SDLK_LCTRL, true);
    key(SDLK_SPACE, true);
    frame();
    EXPECT_TRUE(devices().key("left ctrl"));
    EXPECT_TRUE(devices().key("space"));
    // Space gets no event here and must stay held, which shows that a key's state lasts between
    // frames.
    key(SDLK_LCTRL, false);
    frame();
    EXPECT_FALSE(devices().key("left ctrl"));
    EXPECT_TRUE(devices().key("space"));

    // Down and up between two frames: held in the next one, released in the one after.
    key(SDLK_a, true);
    key(SDLK_a, false);
    frame();
    EXPECT_TRUE(devices().key("a"));
    frame();
    EXPECT_FALSE(devices().key("a"));
}

TEST_F(WindowInputTest, TheMouseReportsYUpPositionsAndMotionSummedPerFrame) {
    mouseButton(SDL_BUTTON_LEFT, true, 100, 50);
    mouseButton(SDL_BUTTON_RIGHT, true, 100, 50);
    mouseMotion(103, 54, 3, 4);
    mouseMotion(105, 53, 2, -1);
    frame();
    EXPECT_TRUE(devices().mouseButtons[0]);
    EXPECT_TRUE(devices().mouseButtons[1]) << "SDL's right button is the kit's 1";
    EXPECT_FALSE(devices().mouseButtons[2]);
    // The last position wins: window y 53 becomes 360 - 53 = 307.
    EXPECT_EQ(devices().mousePosition, glm::vec2(105, kWindow.y - 53));
    // The two motions add up: x is 3 + 2 = 5, y is 4 - 1 = 3 downwards, so -3 with y up.
    EXPECT_EQ(devices().mouseDelta, glm::vec2(5, -3)) << "moving down the window is negative y";
    EXPECT_EQ(UiEventSystem::of(world).screenSize(), glm::vec2(kWindow)) << "the interface follows the window";

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    push(wheel);
    mouseButton(SDL_BUTTON_LEFT, false, 105, 53);
    frame();
    EXPECT_EQ(devices().mouseDelta, glm::vec2(0.0f)) << "no motion this frame";
    EXPECT_FLOAT_EQ(devices().scroll, 2.0f);
    EXPECT_FALSE(devices().mouseButtons[0]);
    EXPECT_TRUE(devices().mouseButtons[1]);
    frame();
    EXPECT_FLOAT_EQ(devices().scroll, 0.0f);
}

TEST_F(WindowInputTest, FingersKeepSmallStableIdsInYUpPixels) {
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 99, 0.5f, 0.25f);
    frame();
    ASSERT_EQ(devices().touches.size(), 2u);
    EXPECT_EQ(devices().touches[0].id, 0);
    // 0.25 * 640 = 160 across, and (1 - 0.5) * 360 = 180 up. The second finger gives 320 and (1 -
    // 0.25) * 360 = 270.
    EXPECT_EQ(devices().touches[0].position, glm::vec2(160, 180));
    EXPECT_EQ(devices().touches[1].id, 1);
    EXPECT_EQ(devices().touches[1].position, glm::vec2(320, 270));

    finger(SDL_FINGERMOTION, 77, 0.5f, 0.75f);
    finger(SDL_FINGERUP, 99, 0.5f, 0.25f);
    frame();
    ASSERT_EQ(devices().touches.size(), 2u) << "a finger lifted since the last frame shows once more";
    EXPECT_EQ(devices().touches[0].position, glm::vec2(320, 90));
    frame();
    ASSERT_EQ(devices().touches.size(), 1u);
    EXPECT_EQ(devices().touches[0].id, 0);

    finger(SDL_FINGERDOWN, 55, 0.1f, 0.1f);
    frame();
    ASSERT_EQ(devices().touches.size(), 2u);
    // Id 1 is free again because the lifted finger had left the list in the frame before; id 0 is
    // still held.
    EXPECT_EQ(devices().touches[1].id, 1) << "a new finger takes the smallest free id";
}

TEST_F(WindowInputTest, GamepadAxesAreScaledWithYUpAndTriggersFromZero) {
    axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    frame();
    EXPECT_NEAR(devices().gamepadAxis("leftx"), 0.5f, 1e-3f);
    // The raw range is lopsided, -32768 to 32767, yet both ends must come out as 1 within float
    // rounding. One divisor alone fails: 32768 / 32767 is about 1.00003 and 32767 / 32768 about
    // 0.99997, both outside this comparison.
    EXPECT_FLOAT_EQ(devices().gamepadAxis("lefty"), 1.0f) << "stick pushed up";
    EXPECT_FLOAT_EQ(devices().gamepadAxis("righttrigger"), 1.0f);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame();
    EXPECT_FLOAT_EQ(devices().gamepadAxis("lefty"), 0.0f);
    EXPECT_NEAR(devices().gamepadAxis("leftx"), 0.5f, 1e-3f) << "axes hold until they move";
}

TEST_F(WindowInputTest, AClickAtAButtonsCentreRunsTheOperationBoundToIt) {
    TypeRegistry::global().component<ClickCounter>("ClickCounter");
    GameObject& root = world.createObject("Canvas");
    root.addComponent<Canvas>().referenceResolution = glm::vec2(kWindow);
    root.addComponent<RectTransform>();
    GameObject& object = world.createObject("Fire", &root);
    RectTransform& rect = object.addComponent<RectTransform>();
    rect.anchoredPosition = {100, 50}; // from the canvas's centre, y up
    // With the size below, the button covers x 360 to 480 and y 100 to 160 in window coordinates.
    rect.sizeDelta = {120, 60};
    Button& button = object.addComponent<Button>();
    ClickCounter& counter = world.createObject("Counter").addComponent<ClickCounter>();
    // The counter sits on another object than the button, so the click has to reach it through the
    // binding's target.
    button.onClick.addBinding(EventBinding{&counter.gameObject(), &counter,
                                           ClickCounter::staticTypeInfo()->operation("Count"), Argument{}, false});

    // The centre in window coordinates (y down): 320 + 100, 180 - 50.
    mouseButton(SDL_BUTTON_LEFT, true, 420, 130);
    frame();
    EXPECT_TRUE(button.isPressed());
    mouseButton(SDL_BUTTON_LEFT, false, 420, 130);
    frame();
    EXPECT_EQ(counter.clicks, 1);

    // Pressed off the button, released on it: no click.
    mouseButton(SDL_BUTTON_LEFT, true, 100, 300);
    frame();
    // From (100, 300) the motion (320, -170) ends at (420, 130), the button's centre, so only the
    // place of the press can rule the click out.
    mouseMotion(420, 130, 320, -170);
    mouseButton(SDL_BUTTON_LEFT, false, 420, 130);
    frame();
    EXPECT_EQ(counter.clicks, 1);
}

// The mouse part checks that presses on a button stay away from "Fire" while one on open screen
// reaches it. The touch part then holds a real finger and a scripted one at once, each on its own
// button.
TEST_F(WindowInputTest, AClickOnAButtonNeverFiresAndAScriptPlaysOnTopOfTheWindow) {
    TypeRegistry::global().component<ClickCounter>("ClickCounter");
    auto map = readInputMap(nlohmann::json::parse(R"({"buttons": [{"name": "Fire", "mouseButtons": [0]}]})"), "map");
    ASSERT_TRUE(map.ok());
    input.setMap(*map);
    GameObject& root = world.createObject("Canvas");
    root.addComponent<Canvas>().referenceResolution = glm::vec2(kWindow);
    root.addComponent<RectTransform>();
    const auto makeButton = [&](const char* name, glm::vec2 at) -> ClickCounter& {
        GameObject& object = world.createObject(name, &root);
        RectTransform& rect = object.addComponent<RectTransform>();
        rect.anchoredPosition = at; // from the canvas's centre, y up
        rect.sizeDelta = {120, 60};
        ClickCounter& counter = object.addComponent<ClickCounter>();
        object.addComponent<Button>().onClick.addBinding(
            EventBinding{&object, &counter, ClickCounter::staticTypeInfo()->operation("Count"), Argument{}, false});
        return counter;
    };
    ClickCounter& ok = makeButton("OK", {100, 50});     // window (420, 130), y down
    ClickCounter& next = makeButton("Next", {-200, 0}); // window (120, 180)

    // A quick click (down and up before the frame) and a held one: the interface's, never the gun's.
    std::string fire;
    // Adds one character per frame, '1' if "Fire" is held or was just released. The string grows
    // across calls, so its index is the number of frames watched so far.
    const auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            frame();
            fire += input.getButton("Fire") || input.getButtonUp("Fire") ? '1' : '0';
        }
    };
    mouseButton(SDL_BUTTON_LEFT, true, 420, 130);
    mouseButton(SDL_BUTTON_LEFT, false, 420, 130);
    watch(3);
    mouseButton(SDL_BUTTON_LEFT, true, 420, 130);
    watch(3);
    mouseButton(SDL_BUTTON_LEFT, false, 420, 130);
    watch(2);
    // 3 + 3 + 2 frames were watched, across a quick click and a held one, and none shows the gun
    // firing.
    EXPECT_EQ(fire, "00000000");
    EXPECT_EQ(ok.clicks, 2);
    mouseButton(SDL_BUTTON_LEFT, true, 600, 340); // the open screen: the gun's
    watch(1);
    mouseButton(SDL_BUTTON_LEFT, false, 600, 340);
    watch(2);
    // Skips the eight frames above: held in the first, released in the second, quiet in the third.
    EXPECT_EQ(fire.substr(8), "110");

    // A scripted tap beside a real finger held on the other button: each presses its own, the window's
    // feed neither drops the scripted finger while it is down nor adds a second press of it.
    finger(SDL_FINGERDOWN, 5, 420.0f / kWindow.x, 130.0f / kWindow.y);
    // The script is timed by frame number, and the next frame() is number `at`.
    const std::uint64_t at = world.time().frameCount() + 1;
    // Scripted touches take y-up pixels, so window y 180 is 360 - 180. The script's finger 0
    // reaches the interface as kScriptedTouchIds + 0, which keeps it apart from the real finger 0.
    input.script().touchDown(at, 0, {120, kWindow.y - 180}).touchUp(at + 4, 0);
    frame();
    ASSERT_NE(UiEventSystem::of(world).pressedBy(0 + TouchInput::kScriptedTouchIds), nullptr);
    // These are frames at + 1 to at + 3, with the finger still down; the frame after the loop is
    // at + 4, where it lifts and the click counts.
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_NE(UiEventSystem::of(world).pressedBy(TouchInput::kScriptedTouchIds), nullptr) << "frame " << i;
    }
    frame();
    EXPECT_EQ(next.clicks, 1);
    EXPECT_TRUE(UiEventSystem::of(world).pressedBy(0)) << "the real finger still holds OK";
    finger(SDL_FINGERUP, 5, 420.0f / kWindow.x, 130.0f / kWindow.y);
    frame(); // a lifted finger shows once more
    frame();
    // Two clicks came from the mouse; the third is the real finger's, counted once it lifts.
    EXPECT_EQ(ok.clicks, 3);
    EXPECT_EQ(next.clicks, 1);
}

TEST_F(WindowInputTest, TheWindowKeysToggleTheDeveloperAids) {
    Renderer& renderer = world.addSystem<Renderer>(world, *window);
    ImGuiLayer& layer = world.addSystem<ImGuiLayer>(world, *window);
    // The starting states are read, not assumed, so the checks hold whatever the renderer's
    // defaults are.
    const bool colliders = renderer.showColliders();
    const bool navigation = renderer.showNavigation();
    // Down and up fall in the same frame, so each tap must flip its aid exactly once even though
    // the key is never seen held across frames.
    const auto tap = [&](SDL_Keycode code) {
        key(code, true);
        key(code, false);
        frame();
    };
    tap(SDLK_F4);
    EXPECT_NE(renderer.showColliders(), colliders);
    tap(SDLK_F4);
    EXPECT_EQ(renderer.showColliders(), colliders);
    tap(SDLK_F5);
    EXPECT_NE(renderer.showNavigation(), navigation);
    tap(SDLK_F3);
    EXPECT_TRUE(layer.frameTimeShown());
    tap(SDLK_F6);
    EXPECT_TRUE(layer.inspectorShown());
    frame();
    EXPECT_GT(layer.frameTimes().samples(), 0u);
}

TEST_F(WindowInputTest, ThePointerLockFollowsTheKit) {
    // Tries the mode out first, since not every display supports it. It is switched off again so
    // that the result below can only come from setPointerLocked.
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) GTEST_SKIP() << "no relative mouse mode here: " << SDL_GetError();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    input.setPointerLocked(true);
    frame();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    input.setPointerLocked(false);
    frame();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

} // namespace
} // namespace df
