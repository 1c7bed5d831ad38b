// The mission's heads-up display: where the mini-map puts a point for a view's yaw, and in a mission the
// health bar, the ammunition of the weapon drawn, the grenades held, one dot per living enemy, turned
// with the player and kept inside the map, and the hit marker flashing once per hit in the look of what
// the hit did; in the shipped gameplay scene, a layout in which nothing overlaps at the common window
// shapes, an icon on every on-screen control and a skull on the kill counter, the marker wired to the
// enemy soldiers' hits, the on-screen controls kept off under every dialog and after the mission's end,
// and the gun leaving the view when the player dies.
#include "mission/gameplay_hud.h"

#include "controls/gernade_count_handler.h"
#include "controls/heli_gauges.h"
#include "controls/helicopter_controller.h"
#include "mission_scene.h"
#include "platform/engine/math.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/weapon.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprite_catalog.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

TEST(GameplayHud, PointsBeyondTheMapSitOnItsRimInTheirOwnDirection) {
    const struct {
        glm::vec2 at;
        glm::vec2 expected;
    } cases[] = {
        {{30, -40}, {30, -40}},        // inside stays
        {{0, 200}, {0, 90}},           // straight ahead, far
        {{300, 150}, {90, 45}},        // beyond the right edge: shortened along its direction
        {{-100, -400}, {-22.5f, -90}}, // beyond the bottom more than the left
        {{90, 90}, {90, 90}},          // the corner itself
    };
    for (const auto& c : cases) {
        const glm::vec2 kept = GameplayHud::keepOnMap(c.at, {90, 90});
        EXPECT_NEAR(kept.x, c.expected.x, 1e-3f) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(kept.y, c.expected.y, 1e-3f) << c.at.x << ", " << c.at.y;
    }
}

// Level 1 with two soldiers, one near and one far off, and a display of its own: a 200-unit square map
// that covers 40 metres each way, and a grenade counter.
class GameplayHudMission : public MissionScene {
protected:
    static constexpr float kMapSize = 200.0f;
    static constexpr float kRange = 40.0f;
    static constexpr float kDotSize = 8.0f;
    static constexpr float kMarkerSize = 50.0f;

    void SetUp() override {
        MissionScene::SetUp();
        configure = [this](MissionObjects& o) {
            o.level(1).model->haveGernade = grenadeLevel;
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
            dot.addComponent<RectTransform>().sizeDelta = {kDotSize, kDotSize};
            dot.addComponent<Image>();
            GameObject& grenades = world->createObject("Grenade Counter", &canvas);
            grenades.setActive(false);
            grenades.addComponent<RectTransform>();
            grenades.addComponent<Text>().text = "0";
            grenades.addComponent<GernadeCountHandler>();

            GameObject& marker = world->createObject("Hit Marker", &canvas);
            marker.addComponent<RectTransform>().sizeDelta = {kMarkerSize, kMarkerSize};
            auto& markerImage = marker.addComponent<Image>();

            auto& hud = canvas.addComponent<GameplayHud>();
            hud.player = o.player;
            hud.hitMarker = &markerImage;
            hud.healthBar = &fill;
            hud.ammoText = &ammoText;
            hud.miniMap = map.getComponent<RectTransform>();
            hud.enemyDot = dot;
            hud.miniMapRange = kRange;
            hud.grenadeCounter = grenades;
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

    // One of the player's rounds into a part of `npc` ("pelvis/chest", "pelvis/chest/head"), through the kit's
    // routing as the weapons route theirs.
    void shoot(KitNpc& npc, const std::string& part, float damage) {
        Transform* bone = npc.transform().find(part);
        ASSERT_NE(bone, nullptr) << part;
        KitHit hit;
        hit.damage = damage;
        hit.point = bone->position();
        hit.attackerPosition = m.player->transform().position();
        hit.fromPlayer = true;
        routeKitHit(bone->gameObject(), hit, nullptr);
    }
    // The objectives confirmed: the level's enemies are out.
    void startFight() {
        load();
        run(2.1);
        gsh().Ok_dailoug_pressed();
        steps(1);
        ASSERT_TRUE(near->botTargetAlive() && far->botTargetAlive());
    }
    glm::vec2 markerSize() const { return display->hitMarker->gameObject().getComponent<RectTransform>()->sizeDelta; }

    KitNpc* near = nullptr;
    KitNpc* far = nullptr;
    GameplayHud* display = nullptr;
    bool grenadeLevel = true;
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
    const float rim = (kMapSize - kDotSize) / 2.0f;
    EXPECT_NEAR(std::max(std::abs(at[1].x), std::abs(at[1].y)), rim, 1e-3f)
        << "the far one waits on the rim, the whole dot inside the map";
    EXPECT_LT(at[1].y, 0.0f) << "behind";
    const Transform& body = m.player->gameObject().transform();
    const glm::vec2 unclamped =
        GameplayHud::miniMapPoint(far->transform().position() - body.position(), body.eulerAngles().y, 1.0f);
    EXPECT_GT(glm::dot(glm::normalize(at[1]), glm::normalize(unclamped)), 0.9999f) << "in the direction it lies";
    const UiRect map = display->miniMap->screenRect();
    for (GameObject* d : display->shownEnemyDots()) {
        const UiRect r = d->getComponent<RectTransform>()->screenRect();
        EXPECT_TRUE(map.contains(r.min) && map.contains(r.max)) << "a dot spills out of the map";
    }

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

TEST_F(GameplayHudMission, TheGrenadeCounterComesWithTheAmmunitionAndCountsEverySecond) {
    load();
    steps(2);
    GameObject& counter = *display->grenadeCounter;
    const Text& count = *counter.getComponent<Text>();
    Weapon& grenades = *m.inventory->grenadeWeapon();
    counter.getComponent<GernadeCountHandler>()->Ref = &grenades;
    EXPECT_FALSE(counter.activeSelf()) << "it comes in with the ammunition counter";
    gsh().ShootingFun();
    steps(1);
    ASSERT_TRUE(counter.activeSelf()) << "a grenade level shows the count";
    EXPECT_EQ(count.text, "0") << "the label's own text for the first second";
    run(1.0);
    EXPECT_EQ(count.text, "4");
    ASSERT_TRUE(m.inventory->selectWeapon(kGrenadeSlot));
    run(m.inventory->switchTime + 0.1);
    ASSERT_TRUE(m.inventory->throwGrenade());
    run(1.0);
    EXPECT_EQ(count.text, "3") << "a throw shows within a second";
    grenades.ammo = 0;
    run(1.0);
    EXPECT_EQ(count.text, "0") << "none left still reads 0";
    EXPECT_TRUE(counter.activeSelf());
    m.ammoCounter->setActive(false); // as the reward chest puts it away
    steps(1);
    EXPECT_FALSE(counter.activeSelf());
}

TEST_F(GameplayHudMission, NoGrenadesNoCount) {
    grenadeLevel = false;
    load();
    steps(2);
    EXPECT_EQ(m.inventory->grenadeWeapon(), nullptr);
    EXPECT_FALSE(display->grenadeCounter->activeSelf());
}

// Three pellets of one round strike in the same frame: one white flash, fading out in its time.
TEST_F(GameplayHudMission, AHitFlashesTheMarkerOnceAndItFades) {
    startFight();
    const Image& marker = *display->hitMarker;
    EXPECT_FALSE(marker.enabled()) << "nothing shows before a hit";
    for (int pellet = 0; pellet < 3; ++pellet) shoot(*near, "pelvis/chest", 5.0f);
    steps(1);
    EXPECT_EQ(display->hitMarkersFlashed(), 1u);
    ASSERT_TRUE(marker.enabled());
    EXPECT_EQ(display->hitMarkerOutcome(), KitHitOutcome::Hit);
    EXPECT_EQ(marker.sprite, "HitMarker");
    EXPECT_EQ(marker.color, glm::vec4(1.0f)) << "white, at full strength in the frame of the hit";
    EXPECT_EQ(markerSize(), glm::vec2(kMarkerSize));

    run(GameplayHud::kHitMarkerSeconds * 0.5);
    EXPECT_TRUE(marker.enabled());
    EXPECT_NEAR(marker.color.a, 0.5f, 0.1f) << "half-way out";
    run(GameplayHud::kHitMarkerSeconds * 0.5 + 0.05);
    EXPECT_FALSE(marker.enabled()) << "gone";
    EXPECT_FALSE(display->hitMarkerShowing());
    EXPECT_EQ(display->hitMarkersFlashed(), 1u) << "a hit flashes it once";
}

TEST_F(GameplayHudMission, AKillAndAHeadShotShowTheirOwnMarkers) {
    startFight();
    const Image& marker = *display->hitMarker;
    // A hit and a kill in the same frame: the kill shows, red and larger.
    shoot(*far, "pelvis/chest", 5.0f);
    shoot(*near, "pelvis/chest", 150.0f);
    ASSERT_TRUE(near->dead());
    steps(1);
    EXPECT_EQ(display->hitMarkersFlashed(), 1u);
    EXPECT_EQ(display->hitMarkerOutcome(), KitHitOutcome::Kill);
    EXPECT_EQ(marker.sprite, "HitMarker");
    EXPECT_GT(marker.color.r, 0.8f);
    EXPECT_LT(marker.color.g, 0.3f);
    EXPECT_LT(marker.color.b, 0.3f);
    const glm::vec2 killSize = markerSize();
    EXPECT_GT(killSize.x, kMarkerSize);
    run(GameplayHud::kKillMarkerSeconds + 0.05);
    EXPECT_FALSE(marker.enabled());

    // Killed by a round to the head (three times a chest's damage): a gold marker round a ring, larger still.
    shoot(*far, "pelvis/chest/head", 40.0f);
    ASSERT_TRUE(far->dead());
    steps(1);
    EXPECT_EQ(display->hitMarkersFlashed(), 2u);
    EXPECT_EQ(display->hitMarkerOutcome(), KitHitOutcome::HeadShot);
    EXPECT_EQ(marker.sprite, "HeadShotMarker");
    EXPECT_GT(marker.color.r, 0.9f);
    EXPECT_GT(marker.color.g, 0.6f);
    EXPECT_LT(marker.color.b, 0.3f);
    EXPECT_GT(markerSize().x, killSize.x);
    EXPECT_TRUE(marker.enabled());
}

// The shipped gameplay scene as the app builds it.
class GameplayHudShipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SuiteNavCache::open("gameplay_hud"); }
    static void TearDownTestSuite() { SuiteNavCache::close(); }

    void SetUp() override { game = std::make_unique<ShippedGame>(); }

    void play(int level) {
        game->world().prefs().setInt(MyGameConstants::currentLevelPref, level);
        game->world().prefs().setInt(MyGameConstants::unlockedLevelPref, level);
        ASSERT_TRUE(game->world().loadSceneNow("GamePlay")) << loggedLines();
        for (int i = 0; i < 200 && !shown("Dialogs/Objectives Dialog"); ++i) game->runFrames(1);
        ASSERT_TRUE(shown("Dialogs/Objectives Dialog"));
    }
    void confirm() {
        game->tap("Dialogs/Objectives Dialog/Panel/OK Button");
        ASSERT_FALSE(shown("Dialogs/Objectives Dialog"));
        game->runFor(0.6); // past the controls' half second off after the objectives
    }
    bool shown(std::string_view path) { return game->object(path).activeInHierarchy(); }
    FpsPlayer& player() { return game->component<FpsPlayer>("Player"); }

    // The mission's on-screen controls the window draws now (their objects' names): those of the four
    // control groups in the draw order whose picture or control is on.
    std::vector<std::string> drawnControls() {
        std::vector<std::string> out;
        const Gameplay_Script_Handler& mission = *Gameplay_Script_Handler::gsh;
        const auto inGroup = [&](const GameObject& o) {
            return std::ranges::any_of(std::array{&mission.gp_1, &mission.gp_2, &mission.gp_3, &mission.gp_4},
                                       [&](const Handle<GameObject>* g) {
                                           return g->get() && o.transform().isChildOf(g->get()->transform());
                                       });
        };
        for (const RectTransform* rect : UiEventSystem::of(game->world()).drawOrder()) {
            const GameObject& o = rect->gameObject();
            const Selectable* control = o.getComponent<Selectable>();
            if (!control || !inGroup(o)) continue;
            const Image* image = o.getComponent<Image>();
            if (control->enabled() || (image && image->enabled())) out.push_back(o.name());
        }
        return out;
    }
    // Every rectangle of `paths` inside the screen and overlapping none of the others, at the window shapes
    // of phones and desktops.
    void expectOnScreenAndApart(const std::vector<std::string>& paths) {
        const glm::vec2 sizes[] = {{800, 480}, {1280, 720}, {1024, 768}, {2560, 1080}};
        for (const glm::vec2 size : sizes) {
            SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
            UiEventSystem::of(game->world()).setScreenSize(size);
            std::vector<UiRect> rects;
            for (const std::string& path : paths) {
                const UiRect r = game->object(path).getComponent<RectTransform>()->screenRect();
                EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= size.x && r.max.y <= size.y)
                    << path << " off screen";
                rects.push_back(r);
            }
            for (std::size_t i = 0; i < rects.size(); ++i) {
                for (std::size_t j = i + 1; j < rects.size(); ++j) {
                    const bool apart = rects[i].max.x <= rects[j].min.x || rects[j].max.x <= rects[i].min.x ||
                                       rects[i].max.y <= rects[j].min.y || rects[j].max.y <= rects[i].min.y;
                    EXPECT_TRUE(apart) << paths[i] << " overlaps " << paths[j];
                }
            }
        }
    }
    static bool has(const std::vector<std::string>& names, std::string_view name) {
        return std::ranges::find(names, name) != names.end();
    }

    std::unique_ptr<ShippedGame> game;
};

TEST_F(GameplayHudShipped, NothingOnTheScreenOverlapsAtCommonWindowShapes) {
    play(3);
    confirm();
    ASSERT_TRUE(shown("Level 3 Camp/Timer Display/Timer Panel"));
    ASSERT_TRUE(shown("Interface/Grenade Counter"));
    // The readings, the countdown and every on-screen control.
    std::vector<std::string> paths = {"Interface/Kill Counter",    "Interface/Health Bar",
                                      "Interface/Ammo Counter Bg", "Interface/Mini Map",
                                      "Interface/Grenade Counter", "Level 3 Camp/Timer Display/Timer Panel"};
    for (const char* group : {"Move Controls", "Combat Controls", "Weapon Controls", "Bullet Time Controls"}) {
        for (Transform* child : game->object(std::string("Interface/") + group).transform().children()) {
            // Another mission's controls (the helicopter's) wait hidden among them.
            if (child->gameObject().activeSelf())
                paths.push_back(std::string("Interface/") + group + "/" + child->gameObject().name());
        }
    }
    expectOnScreenAndApart(paths);
}

// The flight's screen: the helicopter's buttons and stick, its readings, the countdown and the pause, and none
// of the fight's controls or readings.
TEST_F(GameplayHudShipped, TheHelicopterScreenShowsItsOwnControlsAndReadingsApart) {
    play(7);
    confirm();
    for (const char* path : {"Interface/Move Controls/Heli Controls", "Interface/Heli Gauges",
                             "Interface/Heli Destination", "Interface/Weapon Controls/Pause Button"})
        EXPECT_TRUE(shown(path)) << path;
    for (const char* path :
         {"Interface/Move Controls/Move Stick", "Interface/Combat Controls/Fire", "Interface/Combat Controls/Jump",
          "Interface/Health Bar", "Interface/Kill Counter", "Interface/Ammo Counter", "Interface/Cross Hair",
          "Interface/Grenade Counter", "Interface/Mini Map", "Interface/Weapon Controls/Throw Grenade"})
        EXPECT_FALSE(shown(path)) << path;
    std::vector<std::string> paths = {"Interface/Heli Gauges", "Interface/Heli Destination",
                                      "Interface/Weapon Controls/Pause Button",
                                      "Level 7 Extraction/Timer/Timer Display/Timer Panel"};
    for (Transform* child : game->object("Interface/Move Controls/Heli Controls").transform().children())
        paths.push_back("Interface/Move Controls/Heli Controls/" + child->gameObject().name());
    EXPECT_EQ(paths.size(), 9u) << "the stick and four buttons";
    expectOnScreenAndApart(paths);

    // The readings: the landing zone 1 km straight ahead; the engine bar filling as UP is held.
    const Text& engine = game->component<Text>("Interface/Heli Gauges/Engine");
    const Image& bar = game->component<Image>("Interface/Heli Gauges/Engine Bar/Fill");
    EXPECT_EQ(game->component<Text>("Interface/Heli Destination/Distance").text, "LZ 1,000 m");
    EXPECT_NEAR(game->component<Image>("Interface/Heli Destination/Pointer").rotation, 0.0f, 1.0f);
    EXPECT_EQ(engine.text, "ENGINE 0%");
    ASSERT_EQ(bar.type, ImageType::Filled) << "an unfilled bar reads full whatever the engine does";
    EXPECT_EQ(bar.fillAmount(), 0.0f);
    TouchInput::of(game->world()).script().pressKey(game->world().time().frameCount() + 1, "space");
    game->runFor(0.5);
    const HelicopterController& craft = game->component<HelicopterController>("Level 7 Extraction/Helicopter");
    ASSERT_GT(craft.EngineForce(), 5.0f);
    EXPECT_EQ(engine.text, HeliGauges::engineLabel(craft.EngineForce()));
    EXPECT_NEAR(bar.fillAmount(), craft.EngineForce() / HelicopterController::kMaxEngineForce, 0.02f);
}

// Every on-screen control of the fight and of the flight shows its own picture from the sprite catalog and
// no caption; the icons sit inside their discs at every window shape; the kill counter shows a skull.
TEST_F(GameplayHudShipped, EveryOnScreenControlShowsItsIconAndNoCaption) {
    play(2);
    confirm();
    // The picture each control shows: a button's icon on its disc, a stick's own base with its arrows.
    const std::map<std::string, std::string> icons = {
        {"Move Stick", "StickBase"},
        {"Steer Stick", "StickBase"},
        {"Heli Up", "IconUp"},
        {"Heli Down", "IconUp"},
        {"Heli Turn Left", "IconTurnLeft"},
        {"Heli Turn Right", "IconTurnRight"},
        {"Fire", "IconFire"},
        {"Zoom", "IconAim"},
        {"Reload", "IconReload"},
        {"Crouch", "IconCrouch"},
        {"Jump", "IconJump"},
        {"Select Next Weapon", "IconNextWeapon"},
        {"Throw Grenade", "IconGrenade"},
        {"Pause Button", "IconPause"},
        {"Bullet Time", "IconSlowMotion"},
    };
    const auto plain = [](const Sprite& s) {
        return s.shape == SpriteShape::Rectangle || s.shape == SpriteShape::RoundedRectangle ||
               s.shape == SpriteShape::Circle || s.shape == SpriteShape::Ring;
    };
    std::vector<std::pair<std::string, std::string>> iconed; // control path, icon path
    std::vector<std::string> seen;
    for (const char* group : {"Move Controls", "Combat Controls", "Weapon Controls", "Bullet Time Controls"}) {
        const GameObject& root = game->object(std::string("Interface/") + group);
        for (const Selectable* control : root.getComponentsInChildren<Selectable>(true)) {
            const GameObject& o = control->gameObject();
            SCOPED_TRACE(o.name());
            seen.push_back(o.name());
            const auto expected = icons.find(o.name());
            ASSERT_NE(expected, icons.end()) << "a control with no icon chosen";
            const Image* own = o.getComponent<Image>();
            ASSERT_NE(own, nullptr);
            const Sprite* disc = SpriteCatalog::find(own->sprite);
            ASSERT_NE(disc, nullptr) << own->sprite;
            const Transform* iconObject = o.transform().find("Icon");
            const Image* icon = iconObject ? iconObject->gameObject().getComponent<Image>() : own;
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->sprite, expected->second);
            const Sprite* picture = SpriteCatalog::find(icon->sprite);
            ASSERT_NE(picture, nullptr) << icon->sprite;
            EXPECT_FALSE(plain(*picture)) << icon->sprite << " is no icon";
            if (iconObject) {
                EXPECT_GT(icon->color.a, 0.8f) << "a glyph that shows";
                EXPECT_LT(own->color.r + own->color.g + own->color.b, 0.5f) << "a light glyph on a dark disc";
                const GameObject* path = &o;
                std::string at = o.name();
                while (path->transform().parent() && &path->transform().parent()->gameObject() != &root) {
                    path = &path->transform().parent()->gameObject();
                    at = path->name() + "/" + at;
                }
                at = std::string("Interface/") + group + "/" + at;
                iconed.emplace_back(at, at + "/Icon");
            }
            for (const Text* text : o.getComponentsInChildren<Text>(true))
                EXPECT_TRUE(text->text.empty()) << "a caption is left: " << text->text;
        }
    }
    EXPECT_EQ(seen.size(), icons.size()) << "every control of the table is on the screen";
    EXPECT_EQ(iconed.size(), icons.size() - 2) << "all but the sticks carry an icon of their own";

    const glm::vec2 sizes[] = {{800, 480}, {1280, 720}, {1024, 768}, {2560, 1080}};
    for (const glm::vec2 size : sizes) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        UiEventSystem::of(game->world()).setScreenSize(size);
        for (const auto& [control, icon] : iconed) {
            const UiRect disc = game->object(control).getComponent<RectTransform>()->screenRect();
            const UiRect glyph = game->object(icon).getComponent<RectTransform>()->screenRect();
            EXPECT_TRUE(disc.contains(glyph.min) && disc.contains(glyph.max)) << icon << " spills off its disc";
            EXPECT_GE(glyph.size().x, 20.0f) << icon << " too small to read";
        }
        const UiRect counter = game->component<RectTransform>("Interface/Kill Counter").screenRect();
        const UiRect skull = game->component<RectTransform>("Interface/Kill Counter/Icon").screenRect();
        const UiRect count = game->component<RectTransform>("Interface/Kill Counter/Targets Killed").screenRect();
        EXPECT_TRUE(counter.contains(skull.min) && counter.contains(skull.max)) << "the icon on the counter";
        EXPECT_LE(skull.max.x, count.min.x) << "beside the count, not over it";
    }
    EXPECT_EQ(game->component<Image>("Interface/Kill Counter/Icon").sprite, "Skull");
}

// The level's enemy soldiers take the player's rounds through their hit layer: the shipped marker flashes
// white for a round that leaves the soldier standing and red for the one that kills it, and not again in a
// restarted mission.
TEST_F(GameplayHudShipped, TheCrossHairsMarkerFlashesForTheSoldiersHitsAndKill) {
    play(2);
    confirm();
    const Image& marker = game->component<Image>("Interface/Cross Hair/Hit Marker");
    EXPECT_FALSE(marker.enabled());
    GameObject& soldier = game->object("Level 2 Depot/Enemies/Soldier 1");
    KitHit round;
    round.damage = 30.0f;
    round.point = soldier.transform().position() + glm::vec3(0.0f, 1.2f, 0.0f);
    round.fromPlayer = true;
    ASSERT_EQ(routeKitHit(soldier, round, nullptr), KitHitTaker::Soldier);
    game->runFrames(1);
    ASSERT_TRUE(marker.enabled());
    EXPECT_EQ(marker.sprite, "HitMarker");
    EXPECT_EQ(marker.color, glm::vec4(1.0f));
    game->runFor(1.0);
    EXPECT_FALSE(marker.enabled());
    const KitBotTarget& enemy = *soldier.getComponent<KitBotTarget>();
    for (int i = 0; i < 30 && enemy.botTargetAlive(); ++i) routeKitHit(soldier, round, nullptr);
    ASSERT_FALSE(enemy.botTargetAlive());
    game->runFrames(1);
    ASSERT_TRUE(marker.enabled());
    EXPECT_GT(marker.color.r, 0.8f);
    EXPECT_LT(marker.color.g, 0.3f) << "red for the kill";

    // A restart builds the screen again in the same world: the last mission's hits are not the new one's.
    routeKitHit(game->object("Level 2 Depot/Enemies/Soldier 2"), round, nullptr);
    ASSERT_TRUE(game->world().loadSceneNow("GamePlay"));
    game->runFrames(3);
    EXPECT_FALSE(game->component<Image>("Interface/Cross Hair/Hit Marker").enabled());
}

// Five grenades stored for a grenade level: the counter shows them a second in and follows a throw.
TEST_F(GameplayHudShipped, TheGrenadeCounterShowsTheStoredGrenadesAndFollowsAThrow) {
    game->world().prefs().setInt(MyGameConstants::gernadesQuantity, 5);
    play(2);
    confirm();
    const Text& count = game->component<Text>("Interface/Grenade Counter/Grenades");
    ASSERT_TRUE(shown("Interface/Grenade Counter"));
    game->runFor(1.0);
    EXPECT_EQ(count.text, "5");
    ScriptedInput& input = TouchInput::of(game->world()).script();
    input.tapKey(game->world().time().frameCount() + 1, "g", 3);
    game->runFor(0.2);
    ASSERT_EQ(game->component<Weapon>("Player/Main Camera/Weapons/Grenades").ammo, 4) << "the throw went";
    game->runFor(1.0);
    EXPECT_EQ(count.text, "4");
}

// The map turns with the player; its north mark rides the rim to where north lies and points there.
TEST_F(GameplayHudShipped, TheNorthMarkKeepsPointingNorthAsThePlayerTurns) {
    play(2);
    confirm();
    Image& mark = game->component<Image>("Interface/Mini Map/North Mark");
    const glm::vec2 half = game->component<RectTransform>("Interface/Mini Map").sizeDelta * 0.5f;
    const struct {
        float yaw;      // the player's view, degrees clockwise from north seen from above
        glm::vec2 side; // where on the map's rim north then lies
        float rotation; // the mark's turn, clockwise on the screen
    } cases[] = {{0, {0, 1}, 0}, {90, {-1, 0}, -90}, {180, {0, -1}, 180}, {-90, {1, 0}, 90}};
    for (const auto& c : cases) {
        player().transform().setRotation(fromEuler({0.0f, c.yaw, 0.0f}));
        game->runFrames(1);
        const glm::vec2 at = mark.gameObject().getComponent<RectTransform>()->anchoredPosition;
        EXPECT_GT(glm::dot(glm::normalize(at), c.side), 0.999f) << "yaw " << c.yaw;
        EXPECT_GT(std::max(std::abs(at.x) / half.x, std::abs(at.y) / half.y), 0.8f) << "on the rim, yaw " << c.yaw;
        EXPECT_NEAR(std::remainder(mark.rotation - c.rotation, 360.0f), 0.0f, 0.5f) << "yaw " << c.yaw;
    }
}

TEST_F(GameplayHudShipped, OnScreenControlsStayOffUnderDialogsAndAfterTheEnd) {
    play(2);
    EXPECT_TRUE(drawnControls().empty()) << "none through the objectives";
    confirm();
    std::vector<std::string> drawn = drawnControls();
    EXPECT_TRUE(has(drawn, "Fire") && has(drawn, "Bullet Time") && has(drawn, "Pause Button"));

    game->tap("Interface/Weapon Controls/Pause Button");
    game->runFor(0.6);
    ASSERT_TRUE(shown("Dialogs/Pause Dialog"));
    EXPECT_TRUE(drawnControls().empty()) << "SLOW shows through the pause dialog";
    game->tap("Dialogs/Pause Dialog/Panel/Resume Button");
    game->runFor(0.1);
    drawn = drawnControls();
    EXPECT_TRUE(has(drawn, "Fire") && has(drawn, "Bullet Time")) << "back with the pause gone";

    player().applyDamage(player().maximumHitPoints, nullptr, false);
    game->runFrames(1);
    EXPECT_TRUE(drawnControls().empty()) << "the fight is over with the death";
    for (int i = 0; i < 300 && !shown("Dialogs/Level Fail Dialog"); ++i) game->runFrames(1);
    ASSERT_TRUE(shown("Dialogs/Level Fail Dialog"));
    game->runFor(2.0);
    EXPECT_TRUE(drawnControls().empty()) << "none under the fail dialog";
}

// The gun leaves the view when the player dies and under every end dialog: nothing is left to shoot at.
TEST_F(GameplayHudShipped, TheGunLeavesTheViewWhenThePlayerDiesAndUnderTheEndDialogs) {
    const struct {
        const char* end;
        std::function<void(FpsPlayer&)> bring;
        double dialogAfter; // seconds until the end dialog is up
    } cases[] = {
        {"death", [](FpsPlayer& p) { p.applyDamage(p.maximumHitPoints, nullptr, false); }, 2.5},
        {"complete", [](FpsPlayer&) { Gameplay_Script_Handler::gsh->level_complete_dailoug(); }, 0.0},
        {"fail", [](FpsPlayer&) { Gameplay_Script_Handler::gsh->level_fail_dailoug(); }, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        game.reset(); // one world at a time: the old one lets go of the stored progress first
        game = std::make_unique<ShippedGame>();
        play(2);
        confirm();
        const GameObject& weapons = game->object("Player/Main Camera/Weapons");
        const auto drawnParts = [&] {
            int n = 0;
            for (const MeshRenderer* r : weapons.getComponentsInChildren<MeshRenderer>())
                n += r->isActiveAndEnabled() ? 1 : 0;
            return n;
        };
        ASSERT_GT(drawnParts(), 0) << "the pistol in hand";
        c.bring(player());
        game->runFrames(1);
        EXPECT_EQ(drawnParts(), 0);
        game->runFor(c.dialogAfter);
        EXPECT_EQ(drawnParts(), 0) << "still gone under the dialog";
    }
}

} // namespace
} // namespace df::test
