// The clip animation player: playing, wrap modes, cross-fades and clips from files.
#include "platform/anim/animation.h"

#include "platform/anim/anim_library.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// A clip that moves the child "Lid" along x from `from` to `to` over one second.
std::shared_ptr<const AnimationClip> slide(const std::string& name, float from, float to, WrapMode wrap) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1.0f;
    c->wrap = wrap;
    AnimationClip::Curve curve;
    curve.path = "Lid";
    // With equal ends, as in the cross-fade test, the clip holds the lid at one x, so any other x
    // must come from blending.
    curve.position = {{0.0f, {from, 0.0f, 0.0f}}, {1.0f, {to, 0.0f, 0.0f}}};
    c->curves.push_back(curve);
    return c;
}

// The player sits on "Box" and the lid is its child "Lid", the name the curves from slide() use as
// their path. Renaming either side alone would leave the clips with nothing to move.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        GameObject& box = world.createObject("Box");
        lid = &world.createObject("Lid", &box).transform();
        player = &box.addComponent<Animation>();
        // Leaves the start of each clip to the test's own play() or crossFade() call.
        player->setPlayAutomatically(false);
    }
    float x() const { return lid->localPosition().x; }

    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
    Transform* lid = nullptr;
    Animation* player = nullptr;
};

TEST_F(AnimationTest, CrossFadeEndsOnTheTargetClipAlone) {
    player->addClip(slide("Idle", 1.0f, 1.0f, WrapMode::Loop));
    player->addClip(slide("Walk", 5.0f, 5.0f, WrapMode::Loop));
    ASSERT_TRUE(player->play("Idle"));
    world.runFrames(5, 0.02f);
    EXPECT_FLOAT_EQ(x(), 1.0f);
    player->crossFade("Walk", 0.3f);
    // Idle holds x at 1 and Walk at 5, so x shows Walk's share of the blend. Seven frames are 0.14
    // s of the 0.3 s fade; an even fade would put x near 1 + 4 * 0.47 = 2.9.
    world.runFrames(7, 0.02f); // about halfway through the fade
    EXPECT_GT(x(), 2.0f);
    EXPECT_LT(x(), 4.0f);
    EXPECT_TRUE(player->isPlaying("Idle"));
    // Together with the seven frames before, this makes 0.34 s, just past the end of the fade.
    world.runFrames(10, 0.02f);
    EXPECT_FLOAT_EQ(x(), 5.0f);
    EXPECT_FALSE(player->isPlaying("Idle"));
    EXPECT_TRUE(player->isPlaying("Walk"));
    // Cross-fading to the clip already playing keeps its time.
    const float t = player->time("Walk");
    player->crossFade("Walk");
    world.step(0.02f);
    // Walk has run for well under its one-second length, so its time has not wrapped and the two
    // values can be compared directly. A restarted clip would be back near 0.02.
    EXPECT_NEAR(player->time("Walk"), t + 0.02f, 1e-5f);
}

struct WrapCase {
    WrapMode wrap;
    // The clip goes from 0 to 4 in one second. Looping, 1.25 s is 0.25 s into the second pass, so
    // x is 1; the other two modes hold the end at 4 and differ only in whether the clip still
    // counts as playing.
    float xAfter1_25s;
    bool playingAfter;
};

class AnimationWrapTest : public AnimationTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(AnimationWrapTest, TheEndOfTheClipFollowsItsWrapMode) {
    const WrapCase& c = GetParam();
    player->addClip(slide("Open", 0.0f, 4.0f, c.wrap));
    player->play("Open");
    world.runFrames(50, 0.025f); // 1.25 s
    EXPECT_NEAR(x(), c.xAfter1_25s, 1e-3f);
    EXPECT_EQ(player->isPlaying("Open"), c.playingAfter);
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimationWrapTest,
                         ::testing::Values(WrapCase{WrapMode::Once, 4.0f, false}, // stops on its last pose
                                           WrapCase{WrapMode::Loop, 1.0f, true},
                                           WrapCase{WrapMode::Clamp, 4.0f, true}));

TEST_F(AnimationTest, UnknownClipWarnsAndStopPlaysNothing) {
    player->addClip(slide("Open", 0.0f, 4.0f, WrapMode::Loop));
    EXPECT_FALSE(player->play("Close"));
    EXPECT_TRUE(log::contains("animation on \"Box\": no clip \"Close\""));
    player->play("Open");
    world.runFrames(10, 0.02f);
    player->stop();
    // Read after stop(), so the test checks that later frames leave the lid where it is, not which
    // pose stop() chooses.
    const float held = x();
    world.runFrames(10, 0.02f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(x(), held);
}

TEST(AnimationFileTest, ShippedChestClipPlaysUnderItsOwnName) {
    log::setEcho(false);
    log::clearCaptured();
    World world;
    world.addSystem<AnimLibrary>(std::filesystem::path(DF_SOURCE_DIR) / "assets");
    GameObject& chest = world.createObject("ChestBox");
    Transform& head = world.createObject("ChestBoxHead", &chest).transform();
    // The library finds the clip by its file name, "ChestOpening", while the player knows it by
    // the name stored in the clip, "Opening".
    auto clip = world.system<AnimLibrary>()->animationClip("ChestOpening");
    ASSERT_NE(clip, nullptr);
    Animation& player = chest.addComponent<Animation>();
    player.setPlayAutomatically(false);
    player.addClip(clip);
    ASSERT_TRUE(player.play("Opening"));
    world.runSeconds(2.0, 0.02f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_LT(angle(head.localRotation(), fromEuler({-105.0f, 0.0f, 0.0f})), 0.5f) << "the lid stays open";
    // Neither loading the file nor playing the clip may log anything.
    EXPECT_TRUE(log::captured().empty());
}

} // namespace
} // namespace df
