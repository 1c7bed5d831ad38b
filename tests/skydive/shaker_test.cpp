// The camera shake on a real world: a short shake's random glides and the glide back, a zero-length shake,
// the "Jump" button, the rest position taken at scene start, the draws from the world's seeded generator,
// and the scene's shaker.
#include "skydive/shaker.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/input_map.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace df::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
const glm::vec3 kRest{0.0f, 0.5f, -1.0f};

InputMap jumpMap() {
    auto map = readInputMap(nlohmann::json::parse(R"({
      "buttons": [ {"name": "Jump", "keys": ["space"]} ],
      "axes": []
    })"),
                            "jump map");
    EXPECT_TRUE(map.ok()) << describe(map.errors());
    return map.ok() ? *map : InputMap{};
}

// A shaker with its shaken child resting at kRest; nothing runs until the first frame.
struct ShakeScene {
    explicit ShakeScene(std::uint64_t seed = 1) : world(WorldOptions{.seed = seed}) {
        TouchInput::of(world).setMap(jumpMap());
        GameObject& holder = world.createObject("Shake");
        shaker = &holder.addComponent<Shaker>();
        shaker->shakeDuration = 0.5f;
        shaker->shakeAmount = 0.3f;
        shaker->shakeSpeed = 10.0f;
        cam = &world.createObject("Camera", &holder);
        cam->transform().setLocalPosition(kRest);
        world.createObject("Second child", &holder);
    }

    void frames(int n) { world.runFrames(n, kFrame); }
    float offset() const { return glm::length(cam->transform().localPosition() - kRest); }
    std::uint64_t nextFrame() const { return world.time().frameCount() + 1; }

    World world;
    Shaker* shaker = nullptr;
    GameObject* cam = nullptr;
};

class ShakerTest : public ::testing::Test {
protected:
    void SetUp() override { log::setEcho(false); }
    void TearDown() override { log::setEcho(true); }
};

// The shaken child's offsets from rest, frame by frame, of one StartShake(0.1, 0.2), with the number of
// frames that drew a target.
struct ShortShake {
    std::vector<glm::vec3> path;
    int shakingFrames = 0;
};

ShortShake shortShake(std::uint64_t seed) {
    ShakeScene s(seed);
    s.frames(1);
    ShortShake out;
    s.shaker->StartShake(0.1f, 0.2f);
    for (int i = 0; i < 90; ++i) {
        const bool shaking = s.shaker->startShake;
        s.frames(1);
        if (shaking) ++out.shakingFrames;
        out.path.push_back(s.cam->transform().localPosition() - kRest);
    }
    return out;
}

TEST_F(ShakerTest, ShortShakeGlidesAmongRandomPointsThenBack) {
    const ShortShake shake = shortShake(7);
    EXPECT_GE(shake.shakingFrames, 6);
    EXPECT_LE(shake.shakingFrames, 7);

    float largest = 0.0f;
    for (int i = 0; i < shake.shakingFrames; ++i) {
        const float away = glm::length(shake.path[i]);
        EXPECT_LE(away, 0.2f + 1e-5f) << "frame " << i;
        largest = std::max(largest, away);
        if (i > 0) {
            EXPECT_NE(shake.path[i], shake.path[i - 1]) << "frame " << i;
        }
    }
    EXPECT_GT(largest, 0.01f);
    // Back to rest within a second, and staying there.
    EXPECT_LT(glm::length(shake.path[shake.shakingFrames + 60]), 1e-3f);
    EXPECT_LT(glm::length(shake.path.back()), glm::length(shake.path[shake.shakingFrames + 60]) + 1e-6f);

    // The points come from the world's generator: a seed replays the same path, another seed another one.
    EXPECT_EQ(shortShake(7).path, shake.path);
    EXPECT_NE(shortShake(8).path, shake.path);
}

TEST_F(ShakerTest, ZeroDurationShakeEndsAtOnceAfterOneJolt) {
    ShakeScene s;
    s.frames(10);
    EXPECT_EQ(s.offset(), 0.0f) << "idle at rest";
    s.shaker->StartShake(0.0f, 0.2f);
    s.frames(1);
    EXPECT_FALSE(s.shaker->startShake);
    EXPECT_EQ(s.shaker->time, 0.0f);
    EXPECT_GT(s.offset(), 0.0f);
    EXPECT_LE(s.offset(), 0.2f);
}

TEST_F(ShakerTest, JumpStartsTheConfiguredShakeOncePerPress) {
    ShakeScene s;
    s.frames(1);
    s.shaker->StartShake(5.0f, 0.01f);
    s.frames(3);
    EXPECT_NEAR(s.shaker->time, 5.0f - 3.0f * kFrame, 1e-5f);

    // Held for three frames, it restarts the running shake only in the frame it went down.
    TouchInput::of(s.world).script().tapKey(s.nextFrame(), "space", 3);
    s.frames(1);
    EXPECT_TRUE(s.shaker->startShake);
    EXPECT_FLOAT_EQ(s.shaker->targetShakeAmount, 0.3f);
    EXPECT_NEAR(s.shaker->time, 0.5f - kFrame, 1e-5f);
    s.frames(2);
    EXPECT_NEAR(s.shaker->time, 0.5f - 3.0f * kFrame, 1e-5f);

    // Both forms restart from the full duration while a shake runs.
    s.shaker->StartShake();
    EXPECT_FLOAT_EQ(s.shaker->time, 0.5f);
    s.shaker->StartShake(0.2f, 0.05f);
    EXPECT_FLOAT_EQ(s.shaker->time, 0.2f);
    EXPECT_FLOAT_EQ(s.shaker->targetShakeAmount, 0.05f);
}

TEST_F(ShakerTest, SettlesWhereTheFirstChildRestedAtSceneStart) {
    ShakeScene s;
    s.frames(1);
    EXPECT_EQ(s.shaker->camTransform.get(), s.cam);
    EXPECT_EQ(s.shaker->basePosition, kRest);

    s.cam->transform().setLocalPosition({2.0f, 0.0f, 0.0f});
    s.frames(120);
    EXPECT_LT(s.offset(), 1e-3f);

    s.shaker->StartShake(0.3f, 0.2f);
    s.frames(120);
    EXPECT_LT(s.offset(), 1e-3f);
    EXPECT_EQ(s.shaker->basePosition, kRest);
}

TEST_F(ShakerTest, InstanceIsTheSceneShakerOrNone) {
    {
        World empty;
        empty.createObject("Nothing");
        log::clearCaptured();
        EXPECT_EQ(Shaker::Instance(empty), nullptr);
        EXPECT_EQ(Shaker::Instance(), nullptr);
        EXPECT_TRUE(log::captured().empty()) << "a missing shaker is not logged";
    }
    ShakeScene s;
    EXPECT_EQ(Shaker::Instance(s.world), s.shaker);
    EXPECT_EQ(Shaker::Instance(), s.shaker);

    // A shaker with no child to move still runs its timer.
    World bare;
    Shaker& lone = bare.createObject("Lone").addComponent<Shaker>();
    bare.runFrames(1, kFrame);
    lone.StartShake(0.05f, 0.2f);
    bare.runFrames(5, kFrame);
    EXPECT_FALSE(lone.startShake);
    EXPECT_EQ(lone.camTransform.get(), nullptr);

    // Without a child, an object the scene named is shaken about its own rest.
    GameObject& named = bare.createObject("Named");
    named.transform().setLocalPosition({1.0f, 2.0f, 3.0f});
    Shaker& pointed = bare.createObject("Pointed").addComponent<Shaker>();
    pointed.camTransform = named;
    bare.runFrames(1, kFrame);
    EXPECT_EQ(pointed.basePosition, glm::vec3(1.0f, 2.0f, 3.0f));
    pointed.StartShake(0.05f, 0.2f);
    bare.runFrames(2, kFrame);
    const float away = glm::length(named.transform().localPosition() - pointed.basePosition);
    EXPECT_GT(away, 0.0f);
    EXPECT_LE(away, 0.2f);
}

} // namespace
} // namespace df::test
