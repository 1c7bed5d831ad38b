// The sky-dive's other characters: a companion's two-second sway through its 49-cycle period, the landing
// model of the chosen character in the gameplay scene, and a squad leader handed its followers, on real kit
// soldiers that then keep formation.
#include "skydive/landing.h"

#include "mission/mission_scene.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/npc_scene.h"
#include "platform/kit/squad_leader.h"
#include "progress/my_game_constants.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace df::test {
namespace {

constexpr float kFrame = 0.02f;

// Whether a captured log line holds this text.
bool logged(const std::string& text) {
    for (const LogLine& line : log::captured())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

std::shared_ptr<const AnimatorController> companionController() {
    static const auto hold = [] {
        auto clip = std::make_shared<PoseClip>();
        clip->name = "hold";
        return std::shared_ptr<const PoseClip>(clip);
    }();
    auto result =
        readAnimatorController(nlohmann::json::parse(R"({
      "parameters": {"isIdle": {"type": "bool", "default": true}, "isLeft": {"type": "bool"},
                     "isRight": {"type": "bool"}},
      "entry": "Hang",
      "states": [{"name": "Hang", "clip": "hold"}]
    })"),
                               "CompanionTest", "CompanionTest.json", [](const std::string&) { return hold; });
    EXPECT_TRUE(result.ok()) << describe(result.errors());
    return result.ok() ? *result : nullptr;
}

// A companion hanging under its canopy, nothing run yet.
struct CompanionScene {
    explicit CompanionScene(int32_t counter = 0) : world(WorldOptions{.fixedDeltaTime = kFrame, .seed = 1}) {
        world.beginBatch();
        GameObject& canopy = world.createObject("Canopy");
        companion = &world.createObject("Companion", &canopy);
        anim = &companion->addComponent<Animator>();
        anim->setController(companionController());
        sway = &companion->addComponent<DummyCampanionHandler>();
        sway->counter = counter;
        world.endBatch();
    }
    // Runs frame by frame until the clock reads `seconds`.
    void runTo(double seconds) {
        while (world.time().time() < seconds) world.runFrames(1, kFrame);
    }
    glm::vec3 position() const { return companion->transform().localPosition(); }

    World world;
    GameObject* companion = nullptr;
    Animator* anim = nullptr;
    DummyCampanionHandler* sway = nullptr;
};

class DummyCampanionTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
    }
    void TearDown() override { log::setEcho(true); }
};

TEST_F(DummyCampanionTest, LeansRightTwentyFourTimesThenLeftTwentyFiveAndStartsOver) {
    CompanionScene s;
    // Each cycle: 1.5 s leaning, 0.5 s hanging. Looked at in the middle of each part, for 50 cycles.
    for (int cycle = 1; cycle <= 50; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const bool right = cycle <= 24 || cycle == 50;
        const double begins = 2.0 * (cycle - 1);

        s.runTo(begins + 0.75);
        EXPECT_EQ(s.anim->getBool("isRight"), right);
        EXPECT_EQ(s.anim->getBool("isLeft"), !right);
        EXPECT_FALSE(s.anim->getBool("isIdle"));
        EXPECT_EQ(s.sway->counter, cycle == 49 ? 0 : cycle == 50 ? 1 : cycle);

        s.runTo(begins + 1.75);
        EXPECT_TRUE(s.anim->getBool("isIdle"));
        EXPECT_FALSE(s.anim->getBool("isRight"));
        EXPECT_FALSE(s.anim->getBool("isLeft"));

        // One nudge per cycle: 15 × 0.02 of the 0.01 step, toward (+, +, +) on the right, (−, −, +) on the left.
        if (cycle == 24) {
            const glm::vec3 p = s.position();
            EXPECT_NEAR(p.x, 24 * 0.003f, 1e-4f);
            EXPECT_NEAR(p.y, 24 * 0.003f, 1e-4f);
            EXPECT_NEAR(p.z, 24 * 0.003f, 1e-4f);
        }
        if (cycle == 49) {
            const glm::vec3 p = s.position();
            EXPECT_NEAR(p.x, -0.003f, 1e-4f) << "sideways it comes almost back";
            EXPECT_NEAR(p.y, -0.003f, 1e-4f);
            EXPECT_NEAR(p.z, 49 * 0.003f, 1e-4f) << "and drifts on along z";
        }
    }

    // Switched off and on again, it hangs still: the sway started once, when it first started.
    const int32_t counter = s.sway->counter;
    const glm::vec3 at = s.position();
    s.companion->setActive(false);
    s.companion->setActive(true);
    s.runTo(s.world.time().time() + 4.0);
    EXPECT_EQ(s.sway->counter, counter);
    EXPECT_EQ(s.position(), at);
    EXPECT_FALSE(s.sway->hasRoutines());
}

TEST_F(DummyCampanionTest, ACounterOutsideThePeriodStartsANewOne) {
    // Set in code past the period: the next cycle is the first, not an endless run of cycles that never wait.
    CompanionScene s(60);
    s.runTo(0.75);
    EXPECT_EQ(s.sway->counter, 1);
    EXPECT_TRUE(s.anim->getBool("isRight"));

    // Files are held to the period's start values.
    app::registerAllTypes(TypeRegistry::global());
    const TypeInfo* info = TypeRegistry::global().find("DummyCampanionHandler");
    ASSERT_NE(info, nullptr);
    for (const int value : {0, 48, 49, -1}) {
        std::vector<LoadError> errors;
        FieldCheck check("level.json", errors);
        info->checkFields(nlohmann::json{{"counter", value}}, check);
        EXPECT_EQ(errors.empty(), value == 0 || value == 48) << value;
    }
}

// --- The landing model, in the gameplay scene

class LandingCharacterTest : public MissionScene {};

TEST_F(LandingCharacterTest, ShowsTheStoredCharactersModelOnTheSkyDiveLevelOnly) {
    struct Case {
        const char* name;
        int level;
        int character;
        bool shown;
    };
    const Case cases[] = {
        {"level 1", 1, 2, true},
        {"level 2", 2, 2, false},
        {"level 1, a character without a model", 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::clearCaptured();
        prefs().setInt(MyGameConstants::currentLevelPref, c.level);
        prefs().setInt(MyGameConstants::characterPrefs, c.character);
        std::vector<GameObject*> models;
        configure = [&](MissionObjects& objects) {
            GameObject& holder = *objects.level(c.level).object;
            GameObject& landing = world->createObject("Landing", &holder);
            auto& shown = landing.addComponent<LandingCharacter>();
            for (int k = 0; k < 3; ++k) {
                GameObject& model = world->createObject("Landing Model " + std::to_string(k), &landing);
                model.setActive(k == 0); // the scene's own choice, left as it is
                models.push_back(&model);
                shown.LandingChars.push_back(model);
            }
        };
        load();
        steps(1);
        EXPECT_TRUE(models[0]->activeSelf());
        EXPECT_FALSE(models[1]->activeSelf());
        EXPECT_EQ(models[2]->activeSelf(), c.shown);
        EXPECT_EQ(logged("no landing model for character 3"), c.character == 3);
    }
}

// --- The squad, on the kit's soldiers

class SquadMemberSetterTest : public NpcScene {};

TEST_F(SquadMemberSetterTest, TheCaptainsFollowersAreReplacedAndKeepFormation) {
    KitNpc& leader = spawnNpc({0, 0, 0});
    KitNpc& left = spawnNpc({-4, 0, -6});
    KitNpc& right = spawnNpc({4, 0, -8});
    KitNpc& dropped = spawnNpc({8, 0, 8});
    auto& squad = leader.gameObject().addComponent<SquadLeader>();
    squad.followers = {Handle<NpcAi>(&ai(dropped))};

    world->beginBatch();
    auto& setter = world->createObject("Squad").addComponent<SquadMemberSetter>();
    setter.captain = &squad;
    setter.squadMembers = {Handle<NpcAi>(&ai(left)), Handle<NpcAi>(&ai(right))};
    world->endBatch();
    ASSERT_EQ(squad.followers.size(), 2u) << "handed over when the setter is created";
    EXPECT_EQ(squad.followers[0].get(), &ai(left));
    EXPECT_EQ(squad.followers[1].get(), &ai(right));

    run(8.0);
    EXPECT_LT(flatDistance(left.transform().position(), squad.formationPoint(0)), 1.0f);
    EXPECT_LT(flatDistance(right.transform().position(), squad.formationPoint(1)), 1.0f);
    EXPECT_LT(flatDistance(dropped.transform().position(), {8, 0, 8}), 1.0f) << "the old follower is on its own";

    // A setter without a captain says so and changes nothing.
    world->beginBatch();
    auto& lost = world->createObject("Lost Squad").addComponent<SquadMemberSetter>();
    lost.squadMembers = {Handle<NpcAi>(&ai(dropped))};
    world->endBatch();
    EXPECT_TRUE(logged("SquadMemberSetter on Lost Squad: no captain"));
    EXPECT_EQ(squad.followers.size(), 2u);
}

} // namespace
} // namespace df::test
