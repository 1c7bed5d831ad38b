// The window under a real (or private virtual) display: clearing, reading back, PNG round trip.
#include "platform/render/window.h"

#include "platform/engine/log.h"
#include "support/display.h"
#include "support/png_read.h"
#include "support/temp_dir.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <SDL.h>

namespace df {
namespace {

// The plain tests build images by hand to pin down row order and the refusal of bad sizes.
// WindowTest opens a small hidden window for each test, paints it with GL clears and compares the
// pixels read back directly or from a saved PNG. Painting must come before readPixels or
// swapBuffers, which capture what is in the buffer at that moment. The last test draws nothing and
// follows SDL events from the queue to the listeners.
TEST(RgbaImage, AtCountsRowsFromTheTopAndIsZeroOutside) {
    RgbaImage image;
    image.size = {2, 2};
    image.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(image.at(1, 0), glm::u8vec4(5, 6, 7, 8));
    EXPECT_EQ(image.at(0, 1), glm::u8vec4(9, 10, 11, 12));
    EXPECT_EQ(image.at(2, 0), glm::u8vec4(0));
    EXPECT_EQ(image.at(0, -1), glm::u8vec4(0));
}

TEST(WritePng, RefusesAnImageWhosePixelsDoNotMatchItsSize) {
    test::TempDir dir("window");
    RgbaImage image;
    image.size = {4, 4};
    // A 4 by 4 image needs 4 * 4 * 4 = 64 bytes, so 10 cannot match.
    image.pixels.resize(10);
    std::string error;
    EXPECT_FALSE(writePng(dir.path() / "bad.png", image, error));
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        window = test::openHiddenWindow(glm::ivec2{160, 90}, reason);
        if (!window) GTEST_SKIP() << reason;
    }

    // glClear obeys the scissor box, so a scissor left on would paint only part of the window. The
    // sizes are the drawable's, which can differ from the window's on a high-density display.
    void clearTo(glm::vec4 colour) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window->drawableSize().x, window->drawableSize().y);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, ReadsBackWhatWasDrawnTopRowFirstAndWritesItAsPng) {
    EXPECT_EQ(window->size(), glm::ivec2(160, 90));
    EXPECT_FALSE(window->fullscreen());
    clearTo({1.0f, 0.5f, 0.0f, 1.0f});
    // A blue band over the top ten rows: GL counts from the bottom, the image from the top.
    glEnable(GL_SCISSOR_TEST);
    // The box's origin is its bottom-left corner: for a drawable 90 pixels high, y starts at 80
    // and the band reaches the top edge.
    glScissor(0, window->drawableSize().y - 10, window->drawableSize().x, 10);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const RgbaImage image = window->readPixels();
    ASSERT_EQ(image.size, window->drawableSize());
    EXPECT_EQ(image.at(5, 2), glm::u8vec4(0, 0, 255, 255));
    const glm::u8vec4 below = image.at(5, image.size.y - 3);
    EXPECT_EQ(below.r, 255);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(below.g, 128, 1);
    EXPECT_EQ(below.b, 0);

    test::TempDir dir("window");
    std::string error;
    ASSERT_TRUE(writePng(dir.path() / "frame.png", image, error)) << error;
    const auto back = test::readPng(dir.path() / "frame.png", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->size, image.size);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST_F(WindowTest, AScreenshotIsTakenAtTheNextSwapOnly) {
    test::TempDir dir("window");
    // The "shots" folder is not made here, so saving the picture has to create it.
    const auto path = dir.path() / "shots" / "one.png";
    log::setEcho(false);
    log::clearCaptured();
    window->requestScreenshot(path);
    // Painted after the request: a green picture proves that the pixels are taken at the swap and
    // not when it was asked for.
    clearTo({0.0f, 1.0f, 0.0f, 1.0f});
    window->swapBuffers();
    EXPECT_TRUE(log::contains("screenshot: " + path.string()));
    std::string error;
    const auto shot = test::readPng(path, error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->at(shot->size.x / 2, shot->size.y / 2), glm::u8vec4(0, 255, 0, 255));

    // With the first file gone, any file found after the second swap would have to be a new
    // picture.
    std::filesystem::remove(path);
    clearTo({0.0f, 0.0f, 1.0f, 1.0f});
    window->swapBuffers();
    EXPECT_FALSE(std::filesystem::exists(path)) << "one request, one picture";
    log::setEcho(true);
}

TEST_F(WindowTest, ListenersHearEventsInOrderUntilRemovedAndQuitEndsThePump) {
    std::vector<int> heard;
    const int first = window->addEventListener([&](const SDL_Event& e) {
        // The window's own events come through the same listeners, so everything but the test's
        // event is ignored.
        if (e.type == SDL_USEREVENT) heard.push_back(1);
    });
    window->addEventListener([&](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) heard.push_back(2);
    });
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    EXPECT_TRUE(window->pumpEvents());
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));

    window->removeEventListener(first);
    // The first push copied the event, so the same variable can be sent again.
    SDL_PushEvent(&user);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit makes the pump return false, but the user event queued before it is still
    // delivered, to the remaining listener only, which adds the last 2.
    EXPECT_FALSE(window->pumpEvents());
    EXPECT_TRUE(window->closeRequested());
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 2}));
}

} // namespace
} // namespace df
