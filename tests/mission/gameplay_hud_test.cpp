// The mission's heads-up display: where the mini-map puts a point for a view's yaw, and in a mission the
// health bar, the ammunition of the weapon drawn and one dot per living enemy, turned with the player.
#include "mission/gameplay_hud.h"

#include "mission_scene.h"
#include "platform/engine/math.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace df::test {
namespace {

TEST(GameplayHud, MiniMapPointsTurnWithTheView) {
    const struct {
        glm::vec3 offset; // world metres from the player
        float yaw;        // degrees, turning +Z towards +X
        glm::vec2 expected;
    } cases[] = {
        {{0, 0, 10}, 0, {0, 20}},    // ahead
        {{10, 0, 0}, 0, {20, 0}},    // to the right
        {{0, 5, -10}, 0, {0, -20}},  // behind; height does not count
        {{10, 0, 0}, 90, {0, 20}},   // facing +X, it is ahead
        {{0, 0, 10}, 90, {-20, 0}},  // facing +X, +Z is to the left
        {{0, 0, 10}, 180, {0, -20}}, // turned round
        {{3, 0, 4}, -90, {8, -6}},   // facing -X, +Z is to the right and +X behind
        {{0, 0, 10}, 45, {-14.142f, 14.142f}},
    };
    for (const auto& c : cases) {
        const glm::vec2 at = GameplayHud::miniMapPoint(c.offset, c.yaw, 2.0f);
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f) << c.yaw << " (" << c.offset.x << ", " << c.offset.z << ")";
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f) << c.yaw << " (" << c.offset.x << ", " << c.offset.z << ")";
    }
}

// Level 1 with two soldiers, one near and one far off, and a display of its own: a 200-unit square map
// that covers 40 metres each way.
class GameplayHudMission : public MissionScene {
protected:
    static constexpr float kMapSize = 200.0f;
    static constexpr float kRange = 40.0f;

    void SetUp() override {
        MissionScene::SetUp();
        configure = [this](MissionObjects& o) {
            o.level(1).model->haveGernade = true;
            near = &spawnEnemy(o.level(1), {6.0f, 0.0f, 12.0f});
            far = &spawnEnemy(o.level(1), {-8.0f, 0.0f, -150.0f});

            GameObject& canvas = world->createObject("HUD");
            canvas.addComponent<Canvas>();
            GameObject& bar = world->createObject("Health Fill", &canvas);
            bar.addComponent<RectTransform>();
            auto& fill = bar.addComponent<Image>();
            fill.type = ImageType::Filled;
            GameObject& ammo = world->createObject("Ammo", &canvas);
            ammo.addComponent<RectTransform>();
            auto& ammoText = ammo.addComponent<Text>();
            GameObject& map = world->createObject("Map", &canvas);
            map.setActive(false);
            map.addComponent<RectTransform>().sizeDelta = {kMapSize, kMapSize};
            GameObject& dot = world->createObject("Enemy Dot", &map);
            dot.setActive(false);
            dot.addComponent<RectTransform>().sizeDelta = {8.0f, 8.0f};
            dot.addComponent<Image>();

            auto& hud = canvas.addComponent<GameplayHud>();
            hud.player = o.player;
            hud.healthBar = &fill;
            hud.ammoText = &ammoText;
            hud.miniMap = map.getComponent<RectTransform>();
            hud.enemyDot = dot;
            hud.miniMapRange = kRange;
            display = &hud;
            o.gsh->MiniMap = map;
        };
    }

    // Dot positions on the map, in map units from its centre.
    std::vector<glm::vec2> dots() const {
        std::vector<glm::vec2> out;
        for (GameObject* d : display->shownEnemyDots())
            out.push_back(d->getComponent<RectTransform>()->anchoredPosition);
        return out;
    }
    // Turns the player so that the near soldier lies `bearing` degrees clockwise from where it looks.
    void turnSoThatNearIsAt(float bearing) {
        Transform& body = m.player->gameObject().transform();
        const glm::vec3 to = near->transform().position() - body.position();
        const float towards = glm::degrees(std::atan2(to.x, to.z));
        body.setRotation(fromEuler({0.0f, towards - bearing, 0.0f}));
        steps(1);
    }
    float nearDistance() const {
        const glm::vec3 to = near->transform().position() - m.player->gameObject().transform().position();
        return glm::length(glm::vec2(to.x, to.z));
    }

    KitNpc* near = nullptr;
    KitNpc* far = nullptr;
    GameplayHud* display = nullptr;
};

TEST_F(GameplayHudMission, HealthAndAmmunitionFollowThePlayer) {
    prefs().setInt("Weapons2", 1);
    load();
    steps(2);
    const Image& bar = *display->healthBar;
    const Text& ammo = *display->ammoText;
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    EXPECT_EQ(ammo.text, "7 / 42") << "the pistol drawn: magazine / reserve";

    m.player->applyDamage(30.0f, nullptr, false);
    steps(1);
    EXPECT_NEAR(bar.fillAmount(), 0.7f, 1e-5f);
    m.player->applyDamage(500.0f, nullptr, false);
    steps(1);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f) << "never below empty";

    const struct {
        int slot;
        const char* expected;
    } weapons[] = {{kGrenadeSlot, "4"}, {1, ""}, {2, "7 / 42"}};
    for (const auto& w : weapons) {
        ASSERT_TRUE(m.inventory->selectWeapon(w.slot)) << w.slot;
        steps(1);
        EXPECT_EQ(ammo.text, w.expected) << "slot " << w.slot;
    }
}

TEST_F(GameplayHudMission, TheMiniMapShowsEachLivingEnemyAroundThePlayer) {
    load();
    run(2.1);
    EXPECT_TRUE(display->shownEnemyDots().empty()) << "no map before the objectives are confirmed";
    gsh().Ok_dailoug_pressed();
    steps(1);

    turnSoThatNearIsAt(0.0f);
    std::vector<glm::vec2> at = dots();
    ASSERT_EQ(at.size(), 2u);
    const float unitsPerMetre = kMapSize / 2.0f / kRange;
    EXPECT_NEAR(at[0].x, 0.0f, 0.05f) << "straight ahead";
    EXPECT_NEAR(at[0].y, nearDistance() * unitsPerMetre, 0.05f);
    EXPECT_NEAR(std::max(std::abs(at[1].x), std::abs(at[1].y)), kMapSize / 2.0f, 1e-3f)
        << "the far one waits on the rim";
    EXPECT_LT(at[1].y, 0.0f) << "behind";

    turnSoThatNearIsAt(90.0f);
    at = dots();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0].x, nearDistance() * unitsPerMetre, 0.05f) << "to the right";
    EXPECT_NEAR(at[0].y, 0.0f, 0.05f);

    near->kill();
    steps(1);
    at = dots();
    ASSERT_EQ(at.size(), 1u) << "the dead leave the map";
    far->kill();
    steps(1);
    EXPECT_TRUE(dots().empty());
}

} // namespace
} // namespace df::test
