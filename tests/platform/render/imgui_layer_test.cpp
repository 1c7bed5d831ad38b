// The interface as the window draws it: the sprites' shapes and the Filled images' cuts, then pixels read
// back from a hidden window (panels and texts where their rect layout puts them, half-filled images,
// the developer aids' inspector writing fields through the schema).
#include "platform/engine/log.h"
#include "platform/input/touch_input.h"
#include "platform/render/dev_object_panel.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/ui_fonts.h"
#include "platform/render/ui_shapes.h"
#include "platform/render/window.h"
#include "platform/services/ad_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_library.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"
#include "platform/engine/schema.h"
#include "support/display.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Tests a point against each convex piece: it is inside when it lies to the left of, or on, every
// edge. For the edge (0,0) to (1,0) and the point (0.5, 1) the cross product is 1 × 1 - 0 × 0.5 =
// 1, so that edge accepts it. This holds only for counter-clockwise pieces; a clockwise one would
// reject its own interior.
bool inside(const std::vector<ConvexPolygon>& pieces, glm::vec2 p) {
    for (const ConvexPolygon& poly : pieces) {
        bool in = true;
        for (std::size_t i = 0; i < poly.size() && in; ++i) {
            const glm::vec2 a = poly[i];
            const glm::vec2 b = poly[(i + 1) % poly.size()];
            const glm::vec2 e = b - a;
            in = e.x * (p.y - a.y) - e.y * (p.x - a.x) >= 0.0f;
        }
        if (in) return true;
    }
    return false;
}

// Adds the pieces up one by one, so overlapping pieces would count twice and push the fill ratios
// below off their expected values.
float area(const std::vector<ConvexPolygon>& pieces) {
    float sum = 0.0f;
    for (const ConvexPolygon& p : pieces) sum += polygonArea(p);
    return sum;
}

TEST(UiShapes, EverySpriteFitsItsRectWithCounterClockwisePieces) {
    // The rect is neither square nor at the origin (120 by 60, starting at 10, 20), so a shape
    // that swaps its axes or forgets the offset falls outside it.
    const UiRect rect{{10.0f, 20.0f}, {130.0f, 80.0f}};
    for (const Sprite& sprite : SpriteCatalog::all()) {
        const std::vector<ConvexPolygon> pieces = spriteShape(sprite.shape, rect);
        ASSERT_FALSE(pieces.empty()) << sprite.name;
        for (const ConvexPolygon& piece : pieces) {
            // A positive area means counter-clockwise order, which the cutting and the point test
            // both rely on.
            EXPECT_GT(polygonArea(piece), 0.0f) << sprite.name;
            for (glm::vec2 p : piece) {
                EXPECT_GE(p.x, rect.min.x - 0.01f) << sprite.name;
                EXPECT_LE(p.x, rect.max.x + 0.01f) << sprite.name;
                EXPECT_GE(p.y, rect.min.y - 0.01f) << sprite.name;
                EXPECT_LE(p.y, rect.max.y + 0.01f) << sprite.name;
            }
        }
    }
    EXPECT_TRUE(spriteShape(SpriteShape::Circle, UiRect{{5, 5}, {5, 40}}).empty()) << "a rect with no width";
}

// One cut and what must remain of it. `shown` and `hidden` are sample points that tell apart cuts
// of equal area, such as the left half and the right half.
struct FillCase {
    const char* what;
    SpriteShape shape;
    FillMethod method;
    int origin;
    float amount;
    float areaFraction;         // of the whole shape's area
    glm::vec2 shown, hidden;    // points as fractions of the rect (y up)
};

// GoogleTest finds this overload through the argument's namespace and prints the case's
// description when it fails, instead of the raw bytes of the struct. It has to stay in the same
// namespace as FillCase.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.what; }

class UiFill : public ::testing::TestWithParam<FillCase> {};

// Builds the whole shape, cuts it, and compares areas as a ratio, so the expected fraction holds
// for a circle as well as a rectangle.
TEST_P(UiFill, CutsTheShapeFromItsOrigin) {
    const FillCase& c = GetParam();
    // The square rect matters for the radial cases: there a 45 degree sweep runs exactly along the
    // diagonal.
    const UiRect rect{{10.0f, 20.0f}, {110.0f, 120.0f}};
    const std::vector<ConvexPolygon> whole = spriteShape(c.shape, rect);
    const std::vector<ConvexPolygon> cut = fillPieces(whole, rect, c.method, c.origin, c.amount);
    EXPECT_NEAR(area(cut) / area(whole), c.areaFraction, 0.01f);
    // Maps a fraction of the rect to a point: (0.25, 0.5) becomes (10 + 25, 20 + 50) = (35, 70).
    const auto at = [&](glm::vec2 f) { return rect.min + rect.size() * f; };
    // At zero nothing is left to be shown, so the case's `shown` point is only a filler and is not
    // checked.
    if (c.amount > 0.0f) {
        EXPECT_TRUE(inside(cut, at(c.shown)));
    }
    EXPECT_FALSE(inside(cut, at(c.hidden)));
    for (const ConvexPolygon& piece : cut) EXPECT_GT(polygonArea(piece), 0.0f) << "cut pieces stay counter-clockwise";
}

// Origins as these cases use them: 0 is left and 1 right for Horizontal, 0 bottom and 1 top for
// Vertical, and 0 bottom, 1 right, 2 top for Radial360. Radial sweeps run clockwise, so a quarter
// from the bottom covers the lower left and a half from the right covers the lower part of the
// circle. In the last case `hidden` lies outside the rect, because a full image hides nothing
// inside it.
INSTANTIATE_TEST_SUITE_P(
    Fills, UiFill,
    ::testing::Values(
        FillCase{"left half", SpriteShape::Rectangle, FillMethod::Horizontal, 0, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        FillCase{"right quarter", SpriteShape::Rectangle, FillMethod::Horizontal, 1, 0.25f, 0.25f, {0.9f, 0.5f}, {0.6f, 0.5f}},
        FillCase{"bottom", SpriteShape::Rectangle, FillMethod::Vertical, 0, 0.3f, 0.3f, {0.5f, 0.1f}, {0.5f, 0.5f}},
        FillCase{"top", SpriteShape::Rectangle, FillMethod::Vertical, 1, 0.5f, 0.5f, {0.5f, 0.9f}, {0.5f, 0.1f}},
        FillCase{"360 from the bottom, a quarter: clockwise to the left", SpriteShape::Rectangle,
                 FillMethod::Radial360, 0, 0.25f, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        FillCase{"360 from the top, half: the right side", SpriteShape::Rectangle, FillMethod::Radial360, 2, 0.5f,
                 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        FillCase{"360 three quarters leave the last quadrant", SpriteShape::Rectangle, FillMethod::Radial360, 0,
                 0.75f, 0.75f, {0.75f, 0.75f}, {0.75f, 0.25f}},
        FillCase{"a circle half swept", SpriteShape::Circle, FillMethod::Radial360, 1, 0.5f, 0.5f, {0.5f, 0.25f},
                 {0.5f, 0.75f}},
        FillCase{"180 from the bottom edge, half: the left side", SpriteShape::Rectangle, FillMethod::Radial180, 0,
                 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        FillCase{"90 from the bottom left corner, half: above the diagonal", SpriteShape::Rectangle,
                 FillMethod::Radial90, 0, 0.5f, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        FillCase{"nothing at zero", SpriteShape::Rectangle, FillMethod::Radial360, 0, 0.0f, 0.0f, {0.5f, 0.5f},
                 {0.25f, 0.25f}},
        FillCase{"everything at one", SpriteShape::RoundedRectangle, FillMethod::Radial90, 3, 1.0f, 1.0f,
                 {0.5f, 0.5f}, {-0.5f, 0.5f}}));

// prepare() returns true when it had to rebuild the atlas. The calls build on each other: each
// compares its request with the scale and styles left by the ones before, so their order cannot be
// changed freely.
TEST(UiFonts, TheAtlasIsRebuiltOnlyForANewScaleStepOrStyle) {
    ImFontAtlas atlas;
    UiFonts fonts;
    const std::uint8_t normal = UiFonts::styleBit(FontStyle::Normal);
    const std::uint8_t bold = UiFonts::styleBit(FontStyle::Bold);
    ASSERT_TRUE(fonts.prepare(atlas, 1.0f, normal));
    EXPECT_FALSE(fonts.prepare(atlas, 1.0f, normal));
    EXPECT_FALSE(fonts.prepare(atlas, 1.04f, normal)) << "a window being resized a little keeps its atlas";
    EXPECT_TRUE(fonts.prepare(atlas, 1.5f, normal));
    EXPECT_FLOAT_EQ(fonts.builtScale(), 1.5f);
    EXPECT_TRUE(fonts.prepare(atlas, 1.5f, static_cast<std::uint8_t>(normal | bold)));
    EXPECT_FALSE(fonts.prepare(atlas, 1.5f, normal)) << "a style once loaded stays";

    // Picked after the last rebuild, so all the fonts compared below come from the same atlas.
    const ImFont* twenty = fonts.pick(FontStyle::Normal, 30.0f);
    ASSERT_NE(twenty, nullptr);
    EXPECT_FLOAT_EQ(twenty->FontSize, 30.0f) << "20 canvas units at a scale of 1.5";
    // Asking for 31 must return the next size up, not the nearer 30, because shrinking a glyph
    // looks better than stretching it.
    EXPECT_GE(fonts.pick(FontStyle::Normal, 31.0f)->FontSize, 31.0f) << "never scaled up when a bigger one exists";
    EXPECT_NE(fonts.pick(FontStyle::Bold, 30.0f), twenty);
    EXPECT_EQ(fonts.pick(FontStyle::Italic, 30.0f), twenty) << "a style not loaded draws as normal";
    EXPECT_NE(fonts.developer(), nullptr);
}

// --- Drawn into a hidden window

constexpr glm::ivec2 kWindow{640, 360};

// Gives each test a hidden window, a world with the interface layer, and a canvas as large as the
// window, so that rects can be checked as pixel positions. Tests add elements, call draw() and
// examine the image it returns.
class ImGuiLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        window = test::openHiddenWindow(kWindow, reason);
        // Without a window the test body is skipped, but GoogleTest still calls TearDown. That is
        // why TearDown touches only the log and not the layer or the canvas, which are still null
        // here.
        if (!window) GTEST_SKIP() << reason;
        log::setEcho(false);
        TouchInput::of(world);
        layer = &world.addSystem<ImGuiLayer>(world, *window);
        GameObject& root = world.createObject("Canvas");
        canvas = &root.addComponent<Canvas>();
        canvas->referenceResolution = glm::vec2(kWindow); // one canvas unit is one pixel
        root.addComponent<RectTransform>();
    }
    void TearDown() override { log::setEcho(true); }

    // An element anchored to the canvas's bottom left, its own bottom left at `min` (canvas units).
    GameObject& element(const std::string& name, glm::vec2 min, glm::vec2 size) {
        GameObject& object = world.createObject(name, &canvas->gameObject());
        RectTransform& rect = object.addComponent<RectTransform>();
        // With both anchors on the same point, sizeDelta is the size itself; with the pivot there
        // too, anchoredPosition places the bottom left corner. Spread anchors would add part of
        // the canvas's size to it.
        rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
        rect.anchoredPosition = min;
        rect.sizeDelta = size;
        return object;
    }
    // One frame over a black screen, read back.
    RgbaImage draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window->drawableSize().x, window->drawableSize().y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The layer draws inside this step, so the clear has to come before it and the read-back
        // after it.
        world.step(kFrame);
        return window->readPixels();
    }
    // A pixel by the kit's coordinates (y up from the bottom left).
    static glm::u8vec4 pixel(const RgbaImage& image, int x, int yUp) { return image.at(x, image.size.y - 1 - yUp); }
    // The thresholds leave room for blending and rounding, so a slightly mixed edge pixel can
    // still count as red.
    static bool red(glm::u8vec4 p) { return p.r > 200 && p.g < 60 && p.b < 60; }
    // All three channels must be high, so white text counts and a pure red panel does not.
    static bool bright(glm::u8vec4 p) { return p.r > 128 && p.g > 128 && p.b > 128; }

    std::unique_ptr<Window> window; // outlives the world below, whose layer listens to it
    World world;
    ImGuiLayer* layer = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(ImGuiLayerTest, APanelAndATextAreDrawnWhereTheirRectsAre) {
    // The panel covers x 40 to 240 and y 30 to 130. The probes below lie two or three pixels to
    // either side of its edges, clear of any smoothing on the edge itself.
    Image& panel = element("Panel", {40, 30}, {200, 100}).addComponent<Image>();
    panel.color = {1, 0, 0, 1};
    // The label covers x 360 to 600 and y 200 to 300, so its centre is (480, 250). It does not
    // touch the panel.
    Text& text = element("Label", {360, 200}, {240, 100}).addComponent<Text>();
    text.text = "HELLO";
    text.fontSize = 40;
    text.color = {1, 1, 1, 1};
    text.alignment = TextAnchor::MiddleCenter;

    const RgbaImage image = draw();
    ASSERT_EQ(image.size, window->drawableSize());
    EXPECT_TRUE(red(pixel(image, 140, 80))) << "the panel's centre";
    EXPECT_TRUE(red(pixel(image, 42, 32))) << "just inside its bottom left";
    EXPECT_TRUE(red(pixel(image, 237, 127))) << "just inside its top right";
    EXPECT_FALSE(red(pixel(image, 37, 80))) << "left of it";
    EXPECT_FALSE(red(pixel(image, 140, 133))) << "above it";

    // The text's lit pixels sit inside its rect, centred in it.
    glm::ivec2 low(kWindow), high(-1);
    int lit = 0;
    for (int y = 0; y < image.size.y; ++y) {
        for (int x = 0; x < image.size.x; ++x) {
            // The whole window is scanned, not just the label's rect, so text drawn in the wrong
            // place would widen the bounds and fail the checks. The red panel is passed over here.
            if (!bright(pixel(image, x, y))) continue;
            ++lit;
            low = glm::min(low, glm::ivec2(x, y));
            high = glm::max(high, glm::ivec2(x, y));
        }
    }
    // The bounds start inverted, low at the window's size and high at -1, and mean something only
    // once a pixel has been found. The test therefore stops here if there are too few.
    ASSERT_GT(lit, 200) << "the text was drawn";
    EXPECT_GE(low.x, 360);
    EXPECT_LE(high.x, 600);
    EXPECT_GE(low.y, 200);
    EXPECT_LE(high.y, 300);
    EXPECT_NEAR((low.x + high.x) * 0.5f, 480.0f, 6.0f);
    EXPECT_NEAR((low.y + high.y) * 0.5f, 250.0f, 8.0f);
    EXPECT_GT(high.y - low.y, 20) << "about as tall as 40 px capitals";

    // Aligned to the lower right instead, it moves into that corner.
    text.alignment = TextAnchor::LowerRight;
    const RgbaImage moved = draw();
    int right = -1, bottom = kWindow.y;
    // Scans the label's rect with a margin of 10 pixels on each side, so text that runs slightly
    // over the edge is still seen.
    for (int y = 190; y < 310; ++y) {
        for (int x = 350; x < 610; ++x) {
            if (!bright(pixel(moved, x, y))) continue;
            right = std::max(right, x);
            bottom = std::min(bottom, y);
        }
    }
    EXPECT_NEAR(right, 598, 4);
    EXPECT_NEAR(bottom, 210, 8) << "the baseline's descent stays inside the rect";

    // Too long for one line, it wraps at the rect's width into lines stacked about its middle.
    text.text = "HELLO HELLO HELLO";
    // Centring is restored first, so the block of lines can be checked against the middle of the
    // rect, y = 250.
    text.alignment = TextAnchor::MiddleCenter;
    const RgbaImage wrapped = draw();
    glm::ivec2 wrapLow(kWindow), wrapHigh(-1);
    for (int y = 0; y < kWindow.y; ++y) {
        for (int x = 0; x < kWindow.x; ++x) {
            if (!bright(pixel(wrapped, x, y))) continue;
            wrapLow = glm::min(wrapLow, glm::ivec2(x, y));
            wrapHigh = glm::max(wrapHigh, glm::ivec2(x, y));
        }
    }
    EXPECT_GE(wrapLow.x, 360);
    EXPECT_LE(wrapHigh.x, 600);
    EXPECT_GT(wrapHigh.y - wrapLow.y, 55) << "two lines of 40 px, where one line of capitals is under 30";
    EXPECT_NEAR((wrapLow.y + wrapHigh.y) * 0.5f, 250.0f, 10.0f);
}

TEST_F(ImGuiLayerTest, AHalfFilledImageCoversAboutHalfItsRect) {
    Image& bar = element("Bar", {100, 100}, {200, 100}).addComponent<Image>();
    bar.color = {1, 0, 0, 1};
    bar.type = ImageType::Filled;
    // Both methods must cover half the area but reach it differently, one with a straight cut and
    // one with a sweep. The origin is left at its default for both.
    for (FillMethod method : {FillMethod::Horizontal, FillMethod::Radial360}) {
        bar.fillMethod = method;
        bar.setFillAmount(0.5f);
        const RgbaImage image = draw();
        int covered = 0, leftHalf = 0;
        for (int y = 100; y < 200; ++y) {
            for (int x = 100; x < 300; ++x) {
                // Counts pixels over exactly the bar's rect, 200 × 100 = 20000, so half a fill is
                // about 10000 and the tolerance of 0.03 allows 600 more or fewer.
                if (!red(pixel(image, x, y))) continue;
                ++covered;
                if (x < 200) ++leftHalf;
            }
        }
        const float fraction = static_cast<float>(covered) / (200.0f * 100.0f);
        EXPECT_NEAR(fraction, 0.5f, 0.03f) << static_cast<int>(method);
        if (method == FillMethod::Horizontal) {
            EXPECT_EQ(leftHalf, covered) << "filled from the left";
        } else {
            // The sweep's edge runs up the middle of the bar, where a few pixels may fall on the
            // right side, so nine tenths is enough here while the straight cut must match exactly.
            EXPECT_GT(leftHalf, covered * 9 / 10) << "swept clockwise from the bottom, over the left";
        }
    }
    // The point checked below was covered by both half fills, so it shows that the amount of zero
    // took effect.
    bar.setFillAmount(0.0f);
    const RgbaImage empty = draw();
    EXPECT_FALSE(red(pixel(empty, 150, 150)));
}

TEST_F(ImGuiLayerTest, APictureFillsItsRectUprightTintedByTheImagesColour) {
    // Four quadrants of 4x4 pixels: red top left, green top right, blue bottom left, white bottom right.
    test::TempDir assets("imgui-picture");
    RgbaImage quadrants;
    quadrants.size = {8, 8};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Row 0 is the top of the picture, unlike the canvas, where y grows upwards. If the
            // layer mixed the two up, red and blue would trade places in the checks below.
            const bool right = x >= 4;
            const bool bottom = y >= 4;
            const glm::u8vec4 c = !bottom ? (right ? glm::u8vec4(0, 255, 0, 255) : glm::u8vec4(255, 0, 0, 255))
                                          : (right ? glm::u8vec4(255) : glm::u8vec4(0, 0, 255, 255));
            // Appends four bytes per pixel, row by row from the top left, which is the layout
            // writePng is given.
            quadrants.pixels.insert(quadrants.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    std::string error;
    ASSERT_TRUE(writePng(assets / "pictures" / "card.png", quadrants, error)) << error;
    world.addSystem<PictureLibrary>(assets.path());

    Image& card = element("Card", {100, 100}, {200, 100}).addComponent<Image>();
    // The name carries neither folder nor extension; it refers to the file written above as
    // pictures/card.png.
    card.picture = "card";
    card.sprite = "Circle";                                          // a picture takes the sprite's place
    const auto at = [](const RgbaImage& image, float fx, float fy) { // fractions of the card, y up
        return pixel(image, 100 + static_cast<int>(fx * 200.0f), 100 + static_cast<int>(fy * 100.0f));
    };
    // The samples at a quarter and three quarters fall in the middle of each quadrant, 50 by 25
    // pixels from its borders, so blending between neighbouring colours cannot reach them and the
    // match can be exact.
    const RgbaImage shown = draw();
    EXPECT_EQ(at(shown, 0.25f, 0.75f), glm::u8vec4(255, 0, 0, 255)) << "top left";
    EXPECT_EQ(at(shown, 0.75f, 0.75f), glm::u8vec4(0, 255, 0, 255)) << "top right";
    EXPECT_EQ(at(shown, 0.25f, 0.25f), glm::u8vec4(0, 0, 255, 255)) << "bottom left";
    EXPECT_EQ(at(shown, 0.75f, 0.25f), glm::u8vec4(255)) << "bottom right";
    EXPECT_EQ(at(shown, 0.02f, 0.02f), glm::u8vec4(0, 0, 255, 255)) << "the corner a circle leaves out";
    EXPECT_EQ(pixel(shown, 95, 150), glm::u8vec4(0, 0, 0, 255)) << "nothing outside the rect";

    // The tint multiplies channel by channel: white (1,1,1) by red gives red, and green (0,1,0) by
    // red gives black.
    card.color = {1, 0, 0, 1};
    const RgbaImage tinted = draw();
    EXPECT_EQ(at(tinted, 0.75f, 0.25f), glm::u8vec4(255, 0, 0, 255)) << "white times red";
    EXPECT_EQ(at(tinted, 0.75f, 0.75f), glm::u8vec4(0, 0, 0, 255)) << "green times red";

    // A picture that cannot be read draws the sprite in its place, and is reported once.
    log::clearCaptured();
    card.picture = "missing";
    card.color = {1, 1, 1, 1};
    // The first draw meets the missing file and the second repeats the request. Only two frames
    // can show that the failure is reported once rather than on every frame.
    draw();
    const RgbaImage fallback = draw();
    EXPECT_EQ(at(fallback, 0.5f, 0.5f), glm::u8vec4(255)) << "the circle's middle";
    EXPECT_EQ(at(fallback, 0.02f, 0.02f), glm::u8vec4(0, 0, 0, 255)) << "outside the circle";
    int reports = 0;
    // The comparison gives 0 or 1, so the sum is the number of captured lines that name the file.
    for (const LogLine& line : log::captured()) reports += line.text.find("pictures/missing.png") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(ImGuiLayerTest, ACoinIsAGoldDiscWithADarkerRimAndRing) {
    // The rect is 100 by 100 at (100, 100), so the disc's centre is (150, 150) and its radius 50.
    // The probes go straight up from there: 32 pixels out for the ring, 36 for the gap and 46 for
    // the rim.
    Image& coin = element("Coin", {100, 100}, {100, 100}).addComponent<Image>();
    coin.sprite = "Coin";
    const RgbaImage image = draw();
    const glm::u8vec4 face = pixel(image, 150, 150);
    const glm::u8vec4 between = pixel(image, 150, 186); // between the ring (a third out) and the rim
    const glm::u8vec4 ring = pixel(image, 150, 182);
    const glm::u8vec4 rim = pixel(image, 150, 196);
    EXPECT_GT(face.r, 230);
    EXPECT_GT(face.g, 170);
    EXPECT_LT(face.b, 80) << "gold from the sprite's own tint, on a white image";
    EXPECT_EQ(between, face);
    // The margins fix the order of brightness: the face is lightest, then the ring, then the rim.
    EXPECT_LT(ring.r, face.r - 30);
    EXPECT_LT(rim.r, ring.r - 20) << "the rim darker still";
    // This corner pixel is about 66 from the centre, well beyond the radius of 50.
    EXPECT_EQ(pixel(image, 103, 103), glm::u8vec4(0, 0, 0, 255)) << "round: the rect's corner stays clear";
}

// The shipped look of an on-screen button, once over a white sky and once over black ground: the light
// glyph stands out from its dark disc on both, and over the dark the disc's light rim shows its edge.
TEST_F(ImGuiLayerTest, AControlsGlyphReadsOnABrightSkyAndOnDarkGround) {
    // The sky fills the left half, x 0 to 320, and the right half keeps the black of the clear. It
    // is created first because later elements are expected to draw over earlier ones.
    element("Sky", {0, 0}, {320, 360}).addComponent<Image>(); // white
    for (int side = 0; side < 2; ++side) {
        // The discs start at x = 40 and x = 360, so both sit at the same place within their half
        // and one set of offsets serves for both.
        const float x = 40.0f + 320.0f * static_cast<float>(side);
        Image& disc = element("Disc", {x, 100}, {120, 120}).addComponent<Image>();
        disc.sprite = "ControlDisc";
        // At an alpha of 0.55 the disc lets 45 % of a white sky through, about 115 of 255, plus
        // roughly 7 from its own dark colour. Over black only its own colour remains, which is why
        // the rim is needed there.
        disc.color = {0.04f, 0.05f, 0.06f, 0.55f};
        Image& glyph = element("Icon", {x + 30, 130}, {60, 60}).addComponent<Image>();
        glyph.sprite = "IconPause";
        glyph.color = {1.0f, 1.0f, 1.0f, 0.95f};
    }
    const RgbaImage image = draw();
    const auto grey = [](glm::u8vec4 p) { return (p.r + p.g + p.b) / 3; };
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "on the sky" : "on the ground");
        const int x = 40 + 320 * side;
        // 19 of the glyph's 60 pixels is 0.32, the middle of the left bar. The row y = 160 runs
        // through the centre of both the glyph and the disc.
        const int bar = grey(pixel(image, x + 30 + 19, 160)); // in the left bar (0.22 to 0.42 of the glyph)
        const int between = grey(pixel(image, x + 60, 160));  // between the bars: the disc
        const int outside = grey(pixel(image, x - 10, 160));  // beside the disc
        EXPECT_GT(bar, 225) << "the glyph is light";
        EXPECT_GT(bar - between, 110) << "and stands out from the disc";
        if (side == 0) {
            EXPECT_GT(outside - between, 100) << "the disc darkens the sky behind it";
        } else {
            // The disc spans y 100 to 220, so this is two pixels below its top edge, on the rim.
            const int rim = grey(pixel(image, x + 60, 100 + 118));
            EXPECT_GT(rim - outside, 120) << "the rim outlines the disc on the dark";
        }
    }
}

TEST_F(ImGuiLayerTest, TheAdvertsCloseButtonEndsItWithoutPaying) {
    AdService& ads = AdService::of(world);
    int paid = 0;
    // Counts completions, so that closing the advert early can be seen to grant nothing.
    ads.addCompletionListener([&] { ++paid; });
    // Sends a press and a release through SDL's queue and lets the window deliver them, the same
    // path as real input. No frame is drawn afterwards, so the click has to take effect while the
    // events are handled.
    const auto click = [&](glm::ivec2 at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
            SDL_PushEvent(&e);
        }
        window->pumpEvents();
    };
    // The close button: 56 pixels square, 16 in from the top right corner (window coordinates, y down).
    const glm::ivec2 close{kWindow.x - 16 - 28, 16 + 28};

    ASSERT_TRUE(ads.showRewardedVideo(nullptr));
    // The panel is drawn once before any click, and the two flags below are read after that frame.
    const RgbaImage image = draw();
    EXPECT_TRUE(layer->interfaceCovered());
    EXPECT_TRUE(layer->wantsMouse()) << "the game's pointers stop under the panel";
    // The image is read with y down here, matching the window coordinates of the button. The probe
    // is 24 pixels from the button's centre both ways, inside its half-width of 28 but near a
    // corner, away from whatever is drawn in the middle.
    const glm::u8vec4 corner = image.at(close.x - 24, close.y - 24);
    const glm::u8vec4 panel = image.at(kWindow.x / 2, kWindow.y - 10);
    EXPECT_GT(corner.r, panel.r + 20) << "the button stands out of the panel";
    // A click on the panel but far from the button must not close the advert; without this check a
    // panel that closes on any click would pass.
    click({100, 300});
    EXPECT_TRUE(ads.rewardedVideoPlaying()) << "a click beside the button";
    click(close);
    EXPECT_FALSE(ads.rewardedVideoPlaying());
    EXPECT_EQ(paid, 0);

    ads.setFill(AdFill::Placeholders);
    ads.showInterstitial(2);
    draw();
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        // SDL gives finger positions as fractions of the window, not pixels: the button's centre
        // (596, 44) becomes about (0.93, 0.12).
        e.tfinger.x = static_cast<float>(close.x) / static_cast<float>(kWindow.x);
        e.tfinger.y = static_cast<float>(close.y) / static_cast<float>(kWindow.y);
        SDL_PushEvent(&e);
    }
    window->pumpEvents();
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::None) << "a tap closes the interstitial";
    // One more frame is drawn before asking, so that the layer has had a chance to notice that the
    // panel is gone.
    draw();
    EXPECT_FALSE(layer->interfaceCovered());
}

// A behaviour whose fields the inspector edits.
class InspectedThing : public Behaviour {
    DF_TYPE(InspectedThing)

public:
    // Binds each name to its member. These names are what writeField looks up, and the three
    // fields cover a number, a string and a vector.
    static void describe(TypeBuilder<InspectedThing>& type) {
        type.field("speed", &InspectedThing::speed).field("label", &InspectedThing::label).field("offset",
                                                                                                &InspectedThing::offset);
    }
    float speed = 1.0f;
    std::string label = "a";
    glm::vec3 offset{0.0f};
};

TEST(DevInspector, WritesFieldsBackThroughTheSchemaAndRefusesWhatDoesNotFit) {
    // The echo is a setting of the log itself, not of this test, so it is turned back on at the
    // end. The checks in between are all EXPECT, which do not leave the function when they fail,
    // so that last line is still reached.
    log::setEcho(false);
    TypeRegistry::global().component<InspectedThing>("InspectedThing");
    World world;
    InspectedThing& thing = world.createObject("Thing").addComponent<InspectedThing>();
    EXPECT_TRUE(DevInspector::writeField(thing, "speed", 2.5f));
    EXPECT_TRUE(DevInspector::writeField(thing, "label", "b"));
    // A vector is written as a JSON array with one number per component.
    EXPECT_TRUE(DevInspector::writeField(thing, "offset", nlohmann::json::array({1, 2, 3})));
    EXPECT_FLOAT_EQ(thing.speed, 2.5f);
    EXPECT_EQ(thing.label, "b");
    EXPECT_EQ(thing.offset, glm::vec3(1, 2, 3));

    // Drops the lines captured so far, so the warning found below can only come from the refused
    // write.
    log::clearCaptured();
    EXPECT_FALSE(DevInspector::writeField(thing, "speed", "fast"));
    EXPECT_FLOAT_EQ(thing.speed, 2.5f) << "a refused value leaves the field as it was";
    bool warned = false;
    // rfind with position 0 matches only at the start of the line, so this asks whether the text
    // begins with the prefix.
    for (const LogLine& line : log::captured()) warned = warned || line.text.rfind("inspector: ", 0) == 0;
    EXPECT_TRUE(warned) << "the refusal is logged";
    // A name the type never described is refused as well, even with a value that would fit some
    // field.
    EXPECT_FALSE(DevInspector::writeField(thing, "nothing", 1));
    log::setEcho(true);
}

} // namespace
} // namespace df
