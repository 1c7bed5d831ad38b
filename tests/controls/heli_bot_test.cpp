// The shipped helicopter template flown on real physics over a flat test ground, through the game's input map
// and a real control panel: the keys a person holds give a climb, a cruise, a turn and a let-go sink that a
// person can fly with and survive; and the scripted player flies a short route of marks with a sharp turn
// and a turn back (which the level's gentle valley never asks for), in their order, and sets the craft down
// on the last one, letting go of every key.
#include "controls/heli_bot.h"

#include "app/type_registration.h"
#include "controls/control_panel.h"
#include "controls/heli_crash.h"
#include "controls/helicopter_controller.h"
#include "controls/panel_input.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/transform.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/bot_objective.h"
#include "platform/kit/kit_scene.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kFrame = 1.0f / 60.0f; // frames as the game runs them; physics keeps its own 0.02 s step
const std::filesystem::path kAssets = std::filesystem::path(DF_SOURCE_DIR) / "assets";

float headingDegrees(const Rigidbody& body) {
    const glm::vec3 f = body.rotation() * kForward;
    return glm::degrees(std::atan2(f.x, f.z));
}
std::string logged() {
    std::string text;
    for (const LogLine& line : log::captured()) text += line.text + "\n";
    return text;
}
float flatSpeed(const Rigidbody& body) { return glm::length(glm::vec2(body.velocity().x, body.velocity().z)); }

class HeliFlight : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        app::registerAllTypes(TypeRegistry::global());
        world = test::makeKitWorld();
        ASSERT_TRUE(TouchInput::of(*world).loadMap(kAssets / "input.json"));
        library = std::make_unique<AssetLibrary>(kAssets);
        library->attach(*world);
        test::makeBox(*world, "Ground", {0.0f, -0.5f, 0.0f}, {3000.0f, 1.0f, 3000.0f});
        GameObject& panelObject = world->createObject("Control Panel");
        panel = &panelObject.addComponent<ControlPanel>();
        panelObject.addComponent<PanelInput>().panel = panel;
        GameObject* craft = library->instantiate(*world, "Helicopter");
        ASSERT_NE(craft, nullptr) << "the Helicopter template loads\n" << logged();
        heli = craft->getComponent<HelicopterController>();
        crash = craft->getComponent<HeliCrash>();
        ASSERT_TRUE(heli && crash);
        heli->ControlPanel = panel; // the level's panel, as the level's instance of the template sets it
        body = heli->HelicopterModel.get();
        ASSERT_NE(body, nullptr);
        script = &TouchInput::of(*world).script();
        frames(2);
    }
    void TearDown() override {
        world.reset();
        library.reset();
    }

    std::uint64_t next() const { return world->time().frameCount() + 1; }
    void frames(int n) { world->runFrames(n, kFrame); }
    void press(const char* key) { script->pressKey(next(), key); }
    void release(const char* key) { script->releaseKey(next(), key); }
    float height() const { return body->position().y; }
    // Runs frame by frame until `done`, at most `seconds`; `each` runs every frame. Whether it came.
    bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        for (auto n = std::lround(seconds / kFrame); n > 0; --n) {
            if (done()) return true;
            frames(1);
            if (each) each();
        }
        return done();
    }
    // Frames for `seconds`, `each` every frame.
    void fly(double seconds, const std::function<void()>& each) {
        for (auto n = std::lround(seconds / kFrame); n > 0; --n) {
            frames(1);
            each();
        }
    }
    // A person's thumb on the up key: held below `y`, let go above it (pressed only on a change).
    std::function<void()> holdAt(float y) {
        return [this, y] {
            const bool want = height() + 0.5f * body->velocity().y < y;
            if (want != m_upHeld) (want ? press("space") : release("space"));
            m_upHeld = want;
        };
    }
    bool flying() const { return !crash->crashed() && !heli->isBlast; }

    std::unique_ptr<World> world;
    std::unique_ptr<AssetLibrary> library;
    ControlPanel* panel = nullptr;
    HelicopterController* heli = nullptr;
    HeliCrash* crash = nullptr;
    Rigidbody* body = nullptr;
    ScriptedInput* script = nullptr;
    bool m_upHeld = false;
};

// The figures a person flies by: a climb on the up key, a cruise on the forward key, a quarter turn on the
// turn keys, and with nothing held a sink slow enough to touch down on without a crash.
TEST_F(HeliFlight, TheShippedNumbersClimbCruiseTurnAndSinkAsAPersonCanFly) {
    double t = 0.0;
    const auto clock = [&] { t += kFrame; };
    press("space");
    ASSERT_TRUE(runUntil([&] { return height() > 5.0f; }, 10.0, clock)) << "lifts off the ground";
    const double at5 = t;
    ASSERT_TRUE(runUntil([&] { return height() > 20.0f; }, 10.0, clock));
    const float climb = 15.0f / static_cast<float>(t - at5);
    m_upHeld = true;
    fly(3.0, holdAt(25.0f));
    EXPECT_NEAR(height(), 25.0f, 3.0f) << "a thumb on the up key holds a height";

    press("w");
    fly(15.0, holdAt(25.0f));
    const float cruise = flatSpeed(*body);
    EXPECT_TRUE(flying());

    // A quarter turn from the cruise with the forward key held, and from a hover on the turn and the sideways
    // keys; and how far the craft turns on after the key is let go, which a person has to allow for.
    struct Turn {
        float seconds = 0.0f;
        float overrun = 0.0f; // degrees
    };
    const auto quarterTurn = [&](const char* key) {
        Turn turn;
        const float from = headingDegrees(*body);
        press(key);
        const bool turned = runUntil([&] { return std::abs(deltaAngle(from, headingDegrees(*body))) >= 90.0f; }, 20.0,
                                     [&] {
                                         turn.seconds += kFrame;
                                         holdAt(25.0f)();
                                     });
        release(key);
        EXPECT_TRUE(turned) << key;
        const float released = headingDegrees(*body);
        fly(2.0, holdAt(25.0f));
        turn.overrun = std::abs(deltaAngle(released, headingDegrees(*body)));
        return turn;
    };
    const Turn cruiseTurn = quarterTurn("e");
    release("w");
    fly(10.0, holdAt(25.0f));
    const Turn hoverTurn = quarterTurn("q");
    const Turn sideTurn = quarterTurn("d");
    fly(3.0, holdAt(25.0f));

    // Let go of everything: the craft sinks and sits down on its skids.
    if (m_upHeld) release("space");
    float sink = 0.0f;
    ASSERT_TRUE(runUntil([&] { return height() < 0.3f; }, 30.0, [&] { sink = std::max(sink, -body->velocity().y); }));
    frames(60);
    EXPECT_TRUE(flying()) << "a let-go landing is survivable";
    EXPECT_LT(body->velocity().y, 0.5f);

    std::printf("[ figures  ] climb %.1f m/s, cruise %.1f m/s, quarter turn %.1f s cruising on e (%.0f degrees on "
                "after letting go), %.1f s hovering on q (%.0f on), %.1f s on d (%.0f on), sink with nothing held "
                "%.1f m/s\n",
                climb, cruise, cruiseTurn.seconds, cruiseTurn.overrun, hoverTurn.seconds, hoverTurn.overrun,
                sideTurn.seconds, sideTurn.overrun, sink);
    EXPECT_GT(climb, 4.0f);
    EXPECT_LT(climb, 15.0f);
    EXPECT_GT(cruise, 18.0f);
    EXPECT_LT(cruise, 27.0f);
    EXPECT_LT(cruiseTurn.seconds, 6.0f);
    EXPECT_LT(hoverTurn.seconds, 5.0f);
    EXPECT_LT(sideTurn.seconds, 7.0f);
    EXPECT_LT(cruiseTurn.overrun, 25.0f);
    EXPECT_LT(hoverTurn.overrun, 25.0f);
    EXPECT_LT(sideTurn.overrun, 40.0f) << "the sideways command eases off over a second";
    EXPECT_GT(sink, 2.0f) << "letting go comes down";
    EXPECT_LT(sink, crash->crashSpeed - 1.0f);
}

// A route with a right-angle turn and a turn back toward the start, its last mark on the ground: the bot
// reaches every mark in order, sets down within a few metres of the last, gently, and lets go of the keys.
TEST_F(HeliFlight, TheBotFliesTheMarksInOrderAndSetsDownOnTheLast) {
    const glm::vec3 places[] = {{0.0f, 25.0f, 90.0f}, {80.0f, 25.0f, 110.0f}, {60.0f, 0.0f, 20.0f}};
    std::vector<BotObjective*> marks;
    for (int i = 0; i < 3; ++i) {
        GameObject& o = world->createObject("Mark " + std::to_string(i + 1));
        o.transform().setPosition(places[i]);
        BotObjective& mark = o.addComponent<BotObjective>();
        mark.order = i + 1;
        mark.radius = 12.0f;
        marks.push_back(&mark);
    }
    HeliBot& bot = body->gameObject().addComponent<HeliBot>();
    std::vector<int> reached;
    float fastestDown = 0.0f;
    const bool landed = runUntil([&] { return bot.phase() == HeliBot::Phase::Landed; }, 120.0,
                                 [&] {
                                     for (int i = 0; i < 3; ++i)
                                         if (marks[i]->done() && std::ranges::find(reached, i + 1) == reached.end())
                                             reached.push_back(i + 1);
                                     if (height() < 1.0f && bot.phase() == HeliBot::Phase::Land)
                                         fastestDown = std::max(fastestDown, -body->velocity().y);
                                 });
    ASSERT_TRUE(landed) << "at " << body->position().x << ", " << height() << ", " << body->position().z << " in phase "
                        << static_cast<int>(bot.phase());
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(flying());
    EXPECT_LT(glm::length(glm::vec2(body->position().x - places[2].x, body->position().z - places[2].z)),
              bot.aimSpread + 3.0f);
    EXPECT_LT(fastestDown, 3.5f) << "set down, not dropped";
    frames(10);
    for (std::size_t key = 0; key < HeliBot::kKeyCount; ++key)
        EXPECT_FALSE(bot.holding(static_cast<HeliBot::Key>(key)));
    for (bool flag : {panel->IsSpeedup, panel->IsSpeedDown, panel->IsForward, panel->IsBack, panel->IsLeft,
                      panel->IsRight, panel->IsTurnLeft, panel->IsTurnRight})
        EXPECT_FALSE(flag) << "every command let go";
    frames(120);
    EXPECT_LT(glm::length(body->velocity()), 0.3f) << "resting on its skids";
}

// The bot put away with a key down (the level goes at a mission's end, the scene at a retry): the keys it
// pressed in the scripted input, which outlives them both, are let go of, or the next try would fly with them.
TEST_F(HeliFlight, TheBotPutAwayLetsGoOfTheKeysItHeld) {
    GameObject& o = world->createObject("Mark");
    o.transform().setPosition({0.0f, 25.0f, 200.0f});
    o.addComponent<BotObjective>().radius = 12.0f;
    HeliBot& bot = body->gameObject().addComponent<HeliBot>();
    frames(30);
    ASSERT_TRUE(bot.holding(HeliBot::Key::Up)) << "lifting off";
    ASSERT_TRUE(panel->IsSpeedup);
    body->gameObject().setActive(false);
    frames(2);
    EXPECT_FALSE(TouchInput::of(*world).getButton(PanelInput::kUpButton));
    EXPECT_FALSE(panel->IsSpeedup);
    for (std::size_t key = 0; key < HeliBot::kKeyCount; ++key)
        EXPECT_FALSE(bot.holding(static_cast<HeliBot::Key>(key))) << HeliBot::kKeyNames[key];
}

} // namespace
} // namespace df
