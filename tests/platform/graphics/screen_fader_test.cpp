// The screen fader: alpha over real time, whatever the game's time scale.
#include "platform/graphics/screen_fader.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// Drives one fader through a fade in, a fade out and an instant fade by stepping a world whose
// time scale is zero, and reads the overlay colour after each step. The fader comes from the
// world, so stepping the world is what advances it.
TEST(ScreenFader, FadesOverRealTimeWhileTheGameIsPaused) {
    World world;
    world.time().setTimeScale(0.0f);
    ScreenFader& fader = ScreenFader::of(world);
    EXPECT_EQ(&ScreenFader::of(world), &fader) << "one per world";
    EXPECT_EQ(fader.overlay().a, 0.0f) << "nothing drawn before any fade";

    const glm::vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
    fader.fadeIn(black, 1.0f);
    EXPECT_FLOAT_EQ(fader.overlay().a, 1.0f) << "a fade in starts covered";
    EXPECT_TRUE(fader.fading());

    struct Step {
        float realSeconds;
        float alpha;
    };
    // Steps add up: 0.25 s leaves 0.75, 0.75 s leaves 0.25, and 1.25 s overshoots the one-second
    // fade and must stop at 0.
    for (const Step step : {Step{0.25f, 0.75f}, Step{0.5f, 0.25f}, Step{0.5f, 0.0f}}) {
        world.step(step.realSeconds);
        EXPECT_NEAR(fader.overlay().a, step.alpha, 1e-4f);
    }
    EXPECT_FALSE(fader.fading());
    EXPECT_EQ(world.time().time(), 0.0) << "game time stood still throughout";

    const glm::vec4 half(1.0f, 0.2f, 0.1f, 0.5f);
    fader.fadeOut(half, 2.0f);
    EXPECT_FLOAT_EQ(fader.overlay().a, 0.0f) << "a fade out starts clear";
    // Halfway through two seconds, half of the colour's 0.5 alpha gives 0.25.
    world.step(1.0f);
    EXPECT_NEAR(fader.overlay().a, 0.25f, 1e-4f) << "the colour's own alpha scales the cover";
    world.runFrames(10, 1.0f);
    EXPECT_EQ(fader.overlay(), half) << "stays covered";

    fader.fadeIn(black, 0.0f);
    EXPECT_EQ(fader.overlay().a, 0.0f) << "an instant fade in is already clear";
}

} // namespace
} // namespace df
