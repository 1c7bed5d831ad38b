// The interface: rect layout at different window sizes and clear of advert banners, slider values and
// their change event, and buttons pressed, released and clicked by pointers coming in through the
// scripted input source.
#include "platform/engine/log.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/services/ad_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace df {
namespace {

// Builds small canvases in a fresh world and checks them in two ways. Layout tests set a window
// size and read back the rectangles in pixels, with y upwards. Pointer tests queue touches and
// mouse presses under frame numbers, then run the world so that they reach the controls as input
// would. Entries have to be queued before their frame runs. Button events go into a shared journal
// in the order they are raised, so one comparison covers both which events came and their order.
constexpr float kFrame = 1.0f / 60.0f;

// Allows a thousandth of a pixel, since scaled positions are floats; `what` names the case in a
// failure.
void expectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        canvas = &makeCanvas("Canvas", 0);
    }
    void TearDown() override { log::setEcho(true); }

    // Canvases differ only in name and sortOrder; the higher order lies in front and gets pointers
    // first.
    Canvas& makeCanvas(const std::string& name, int sortOrder) {
        GameObject& object = world.createObject(name);
        Canvas& c = object.addComponent<Canvas>();
        c.sortOrder = sortOrder;
        object.addComponent<RectTransform>();
        return c;
    }
    // An element on `parent` with a fixed size, its pivot at `position` from the parent's centre.
    template <class T>
    T& element(GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
        // Anchors and pivot keep their defaults, which centre the element. In a 1280 x 720 window,
        // position {0, 0} with size {400, 40} covers x 440 to 840 and y 340 to 380.
        GameObject& object = world.createObject(name, &parent);
        RectTransform& rect = object.addComponent<RectTransform>();
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return object.addComponent<T>();
    }
    // The listeners copy the name because they run long after this call has returned. Each event
    // adds a line such as "Play.press" to the journal.
    Button& button(const std::string& name, glm::vec2 position, glm::vec2 size = {200, 100}) {
        Button& b = element<Button>(canvas->gameObject(), name, position, size);
        b.onPress.addListener([this, name] { journal.push_back(name + ".press"); });
        b.onRelease.addListener([this, name] { journal.push_back(name + ".release"); });
        b.onClick.addListener([this, name] { journal.push_back(name + ".click"); });
        return b;
    }
    // The centre of the 1280x720 window, in pixels.
    static glm::vec2 centre() { return {640, 360}; }

    World world{WorldOptions{.seed = 1}};
    TouchInput& input = TouchInput::of(world);
    Canvas* canvas = nullptr;
    std::vector<std::string> journal;
};

TEST_F(UiTest, LayoutFollowsTheWindowSizeThroughTheCanvasScale) {
    GameObject& root = canvas->gameObject();
    // A corner badge: anchored to the top right, 20 units in.
    RectTransform& badge = world.createObject("Badge", &root).addComponent<RectTransform>();
    badge.anchorMin = badge.anchorMax = badge.pivot = {1, 1};
    badge.anchoredPosition = {-20, -20};
    // With the pivot in the top right corner the size grows left and down: the right side is 1280
    // - 20 = 1260 and the left 1260 - 100 = 1160; the top is 700 and the bottom 650.
    badge.sizeDelta = {100, 50};
    // A bar stretched along the bottom, 20 units in from each side, and a box centred inside it.
    RectTransform& bar = world.createObject("Bar", &root).addComponent<RectTransform>();
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};
    bar.anchoredPosition = {0, 10};
    // Between spread anchors the size is added to the span: 1280 - 40 = 1240 wide, from 20 to
    // 1260. Both vertical anchors are 0, so the height is simply 80, from 10 to 90.
    bar.sizeDelta = {-40, 80};
    RectTransform& inner = world.createObject("Inner", &bar.gameObject()).addComponent<RectTransform>();
    // Takes its place from the bar, not the canvas: the bar's centre is (640, 50), so the box
    // covers 620 to 660 and 30 to 70.
    inner.sizeDelta = {40, 40};

    const struct {
        glm::vec2 screen;
        // 0 scales by width and 1 by height. The 1920 x 720 case depends on it: by height the
        // scale is 720 / 720 = 1, by width it would be 1920 / 1280 = 1.5.
        float match;
        float scale;
        UiRect badge, bar, inner; // in pixels
    } cases[] = {
        {{1280, 720}, 0, 1, {{1160, 650}, {1260, 700}}, {{20, 10}, {1260, 90}}, {{620, 30}, {660, 70}}},
        {{2560, 1440}, 0, 2, {{2320, 1300}, {2520, 1400}}, {{40, 20}, {2520, 180}}, {{1240, 60}, {1320, 140}}},
        // A wider window matched on height keeps the scale and stretches the canvas sideways.
        {{1920, 720}, 1, 1, {{1800, 650}, {1900, 700}}, {{20, 10}, {1900, 90}}, {{940, 30}, {980, 70}}},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        // The same elements serve all cases, so their rectangles have to follow the new size
        // without being set up again.
        UiEventSystem::of(world).setScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale) << what;
        expectRect(badge.screenRect(), c.badge.min, c.badge.max, what + " badge");
        expectRect(bar.screenRect(), c.bar.min, c.bar.max, what + " bar");
        expectRect(inner.screenRect(), c.inner.min, c.inner.max, what + " inner");
    }
}

bool overlaps(const UiRect& a, const AdRect& b) {
    constexpr float kEdge = 1e-3f; // rectangles that only touch do not overlap
    // Two rectangles overlap only if they do so on both axes. The margin on each comparison keeps
    // shared edges, and rounding of them, from counting.
    return a.min.x < b.max.x - kEdge && b.min.x < a.max.x - kEdge && a.min.y < b.max.y - kEdge &&
           b.min.y < a.max.y - kEdge;
}

TEST_F(UiTest, TheLayoutKeepsClearOfTheBannersThatShow) {
    canvas->matchWidthOrHeight = 0.5f;
    // The complete dialog of a mission: a backdrop over the canvas with a centred panel (it would reach
    // over the big banner at the left), and a hint along the bottom (over the banner there).
    RectTransform& backdrop = world.createObject("Backdrop", &canvas->gameObject()).addComponent<RectTransform>();
    backdrop.anchorMin = {0, 0};
    backdrop.anchorMax = {1, 1};
    backdrop.sizeDelta = {0, 0};
    RectTransform& panel = world.createObject("Panel", &backdrop.gameObject()).addComponent<RectTransform>();
    panel.sizeDelta = {720, 560};
    RectTransform& hint = world.createObject("Hint", &canvas->gameObject()).addComponent<RectTransform>();
    hint.anchorMin = hint.anchorMax = {0.5f, 0};
    hint.anchoredPosition = {0, 30};
    hint.sizeDelta = {800, 40};

    AdService& ads = AdService::of(world);
    // Nothing fills the request yet, so the layout must not give up a strip for a banner that was
    // only asked for.
    ads.showBanner();
    expectRect(backdrop.screenRect(), {0, 0}, {1280, 720}, "no fill: no banner, the whole window");

    ads.setFill(AdFill::Placeholders);
    // Asked for again because the first request came while there was no fill and showed nothing.
    ads.showBanner();
    ads.showBigBanner(BannerPosition::Left);
    for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(800, 480), glm::vec2(2560, 1440)}) {
        const std::string what = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        UiEventSystem::of(world).setScreenSize(screen);
        // The rectangles are optional, and reading them this way is valid only while both banners
        // show.
        const AdRect banner = *ads.bannerRect(screen);
        const AdRect big = *ads.bigBannerRect(screen);
        // The canvas area starts where the strips end: right of the big banner and above the small
        // one, up to the far corner of the window.
        expectRect(backdrop.screenRect(), {big.max.x, banner.max.y}, screen, what + " backdrop");
        // The panel is centred in what is left, not in the window. With a big banner 300 wide at
        // 1280, the centre moves from 640 to (300 + 1280) / 2 = 790.
        EXPECT_NEAR(panel.screenRect().center().x, (big.max.x + screen.x) * 0.5f, 1e-2f) << what;
        for (const RectTransform* element : {&backdrop, &panel, &hint}) {
            for (const AdRect& ad : {banner, big})
                EXPECT_FALSE(overlaps(element->screenRect(), ad)) << what << " " << element->gameObject().name();
        }
    }
    ads.hideBanner();
    ads.hideBigBanner();
    // The window still has the size of the loop's last case, hence 2560 x 1440.
    expectRect(backdrop.screenRect(), {0, 0}, {2560, 1440}, "the banners gone, the whole window again");
    EXPECT_EQ(panel.screenRect().center(), glm::vec2(1280, 720));
}

TEST_F(UiTest, SliderClampsRoundsAndRaisesItsEventOnlyOnChange) {
    Slider& slider = element<Slider>(canvas->gameObject(), "Slider", {0, 0}, {400, 40});
    slider.setRange(0, 10);
    std::vector<float> raised;
    slider.onValueChanged.addListener([&](const Argument& a) { raised.push_back(a.asFloat()); });

    const struct {
        bool whole;
        float set;
        float value;
        bool raises;
    } cases[] = {
        {false, 2.5f, 2.5f, true}, {false, 2.5f, 2.5f, false}, // the same value again: no event
        {false, 14, 10, true},     {false, 99, 10, false},     // clamped to the top it already had
        {false, -3, 0, true},      {true, 3.4f, 3, true},      {true, 3.2f, 3, false}, {true, 7.6f, 8, true},
    };
    // The cases form a chain: each starts from the value the one before left, and whether an event
    // is due depends on it. After 14 is clamped to 10, setting 99 gives 10 again and stays silent.
    // Reordering them changes the expected events.
    for (const auto& c : cases) {
        slider.setWholeNumbers(c.whole);
        // Counted after the switch to whole numbers, so only events from setValue itself are
        // compared.
        const std::size_t before = raised.size();
        slider.setValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.value) << "set " << c.set;
        ASSERT_EQ(raised.size(), before + (c.raises ? 1 : 0)) << "set " << c.set;
        if (c.raises) {
            EXPECT_FLOAT_EQ(raised.back(), c.value) << "the event carries the new value";
        }
    }
}

TEST_F(UiTest, SliderFollowsAPointerDraggedAlongIt) {
    Slider& slider = element<Slider>(canvas->gameObject(), "Slider", {0, 0}, {400, 40}); // x 440..840
    slider.setRange(0, 100);
    slider.setWholeNumbers(true);
    std::vector<float> raised;
    slider.onValueChanged.addListener([&](const Argument& a) { raised.push_back(a.asFloat()); });
    // The value is the pointer's share of the 400 pixel width: (540 - 440) / 400 gives 25 and (740
    // - 440) / 400 gives 75. At x 2000 the pointer has left the slider but still drags it, clamped
    // to 100. Lifting it adds no event.
    input.script().touchDown(1, 0, {540, 360}).touchMove(2, 0, {740, 365}).touchMove(3, 0, {2000, 360}).touchUp(4, 0);
    world.runFrames(4, kFrame);
    EXPECT_EQ(raised, (std::vector<float>{25, 75, 100}));
    EXPECT_FLOAT_EQ(slider.value(), 100);
}

TEST_F(UiTest, ButtonPressReleaseAndClickComeFromPointers) {
    button("Play", {0, 0});
    ScriptedInput& script = input.script();
    script.touchDown(1, 0, centre()).touchUp(3, 0);                               // a tap: click
    script.touchDown(5, 0, centre()).touchMove(6, 0, {100, 100}).touchUp(7, 0);   // slid off: no click
    script.touchDown(9, 0, {100, 100}).touchMove(10, 0, centre()).touchUp(11, 0); // pressed elsewhere
    script.setMousePosition(13, centre()).pressMouse(13, 0).releaseMouse(14, 0);  // the mouse clicks too
    // The last entry is for frame 14, so 15 frames play the whole script.
    world.runFrames(15, kFrame);
    // The tap gives three lines, the touch that slid off gives two without a click, the one
    // pressed elsewhere gives none, and the mouse gives three.
    EXPECT_EQ(journal, (std::vector<std::string>{"Play.press", "Play.release", "Play.click", "Play.press",
                                                 "Play.release", "Play.press", "Play.release", "Play.click"}));
}

TEST_F(UiTest, OnlyTheTopmostAnsweringControlTakesThePress) {
    button("Back", {0, 0});
    // Back covers x 540 to 740 and Front 590 to 790. A tap at 660 therefore hits both, and one at
    // 560 only Back.
    Button& front = button("Front", {50, 0}); // later sibling: drawn over Back where they overlap
    Canvas& popup = makeCanvas("Popup", 5);
    Button& dialog = element<Button>(popup.gameObject(), "Dialog", {-300, 0}, {100, 100});
    dialog.onClick.addListener([this] { journal.push_back("Dialog.click"); });
    Canvas& under = makeCanvas("Under", -5);
    // Same place and size as Dialog, x 290 to 390, but on the lowest canvas, so it can be reached
    // only when nothing above takes the press.
    Button& hidden = element<Button>(under.gameObject(), "Hidden", {-300, 0}, {100, 100});
    hidden.onClick.addListener([this] { journal.push_back("Hidden.click"); });

    // Plays one touch at a point and returns a copy of the journal lines it caused; the journal is
    // cleared first, so taps do not mix.
    auto tap = [&](glm::vec2 at) {
        journal.clear();
        // Script frames count from the start of the world, so each tap is placed on the next frame
        // to run and the one after it.
        const std::uint64_t f = world.time().frameCount() + 1;
        input.script().touchDown(f, 3, at).touchUp(f + 1, 3);
        world.runFrames(2, kFrame);
        return journal;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(tap({660, 360}), (Lines{"Front.press", "Front.release", "Front.click"})) << "the overlap";
    EXPECT_EQ(tap({560, 360}), (Lines{"Back.press", "Back.release", "Back.click"})) << "Back alone";
    EXPECT_EQ(tap({340, 360}), (Lines{"Dialog.click"})) << "the higher canvas over the lower";

    // Unlike switching the object or the component off, as done further down, this leaves the
    // button in the way of pointers.
    front.setInteractable(false);
    EXPECT_EQ(tap({660, 360}), Lines{}) << "a non-interactable control answers nothing and still covers";
    EXPECT_EQ(tap({560, 360}), (Lines{"Back.press", "Back.release", "Back.click"}));
    front.gameObject().setActive(false);
    EXPECT_EQ(tap({660, 360}), (Lines{"Back.press", "Back.release", "Back.click"})) << "an inactive one is gone";

    // With the component disabled the press falls through to the canvas below, where Hidden
    // answers.
    dialog.setEnabled(false);
    EXPECT_EQ(tap({340, 360}), (Lines{"Hidden.click"}));
    // Fills the window on the popup canvas, so it lies in front of Hidden without being a control
    // itself.
    Image& backdrop = element<Image>(popup.gameObject(), "Backdrop", {0, 0}, {1280, 720});
    backdrop.raycastTarget = true;
    EXPECT_EQ(tap({340, 360}), Lines{}) << "a backdrop image stops pointers";
}

TEST_F(UiTest, AHeldButtonDisabledMidPressIsReleasedOnce) {
    Button& hold = button("Gas", {0, 0});
    input.script().touchDown(1, 0, centre()).touchUp(4, 0);
    // Stops with the finger still down: the press is on frame 1 and the lift on frame 4.
    world.runFrames(2, kFrame);
    EXPECT_TRUE(hold.isPressed());
    hold.setEnabled(false);
    // These frames include the lift on frame 4. Disabling has already released the button, so the
    // lift must add neither a second release nor a click.
    world.runFrames(3, kFrame);
    EXPECT_FALSE(hold.isPressed());
    EXPECT_EQ(journal, (std::vector<std::string>{"Gas.press", "Gas.release"}));
}

} // namespace
} // namespace df
