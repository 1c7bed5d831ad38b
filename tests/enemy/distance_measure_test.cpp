// DistanceMeasure: the label over an enemy reads its straight-line distance to the player in whole metres
// every frame, and once its soldier's death reaches it through the level's binding it stays, fades and goes
// on a real-time schedule that a stopped game does not hold.
#include "enemy_scene.h"

#include "enemy/distance_measure.h"
#include "platform/ui/text_mesh.h"

#include <gtest/gtest.h>

namespace df::test {
namespace {

constexpr float kStoppedTimeScale = 0.0000001f;
// The schedules below count frames of kEnemyFrame (0.02 s): exact, where runs of seconds may add a frame.
const glm::vec3 kLabelAt{3.0f, 2.0f, 4.0f};

class DistanceMeasureTest : public EnemyScene {
protected:
    // The label's root, carrying the fade animator (off until the death), with the text object under it.
    void makeLabel(GameObject* over = nullptr) {
        root = &world->createObject("DistanceLabel", over);
        root->transform().setPosition(kLabelAt);
        fade = &root->addComponent<Animator>();
        fade->setEnabled(false);
        GameObject& textObject = world->createObject("Distance", root);
        text = &textObject.addComponent<TextMesh>();
        measure = &textObject.addComponent<DistanceMeasure>();
        measure->Paerent = *root;
    }

    GameObject* root = nullptr;
    Animator* fade = nullptr;
    TextMesh* text = nullptr;
    DistanceMeasure* measure = nullptr;
};

TEST_F(DistanceMeasureTest, ReadsTheWholeMetresToThePlayerEveryFrame) {
    GameObject& player = world->createObject("Player");
    player.setTag("Player");
    makeLabel();
    struct Case {
        glm::vec3 offset; // of the player from the label
        const char* text;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, "0 M "},     {{57.4f, 0.0f, 0.0f}, "57 M "}, {{0.0f, 0.0f, -0.49f}, "0 M "},
        {{0.0f, 2.5f, 0.0f}, "3 M "},     {{3.0f, 0.0f, 4.0f}, "5 M "},   {{0.0f, -119.6f, 0.0f}, "120 M "},
        {{-700.0f, 0.0f, 2400.0f}, "2500 M "},
    };
    for (const Case& c : cases) {
        player.transform().setPosition(kLabelAt + c.offset);
        steps(1);
        EXPECT_EQ(text->text, c.text) << c.offset.x << ", " << c.offset.y << ", " << c.offset.z;
    }
}

TEST_F(DistanceMeasureTest, WithoutAPlayerInTheSceneTheTextIsLeftAlone) {
    makeLabel();
    text->setText("--");
    steps(3);
    EXPECT_EQ(text->text, "--");
}

TEST_F(DistanceMeasureTest, AfterItsSoldiersDeathItStaysHalfASecondFadesThreeSecondsAndGoesInRealTime) {
    player({3, 0, 154}); // 150 m from the label: out of every range of the soldier
    SoldierRig s = soldier({0, 0, 0});
    makeLabel(s.object);
    // As the level binds it: the soldier's death event calls the label's operation.
    const OperationInfo* dieEffect = measure->typeInfo()->operation("die_effect");
    ASSERT_NE(dieEffect, nullptr);
    s.ai->onDie.addBinding({.object = Handle<GameObject>(measure->gameObject()),
                            .component = Handle<Component>(*measure),
                            .op = dieEffect});
    steps(2);
    EXPECT_EQ(text->text, "150 M ");

    s.ai->ApplyDamage(true);
    world->time().setTimeScale(kStoppedTimeScale);
    steps(23);
    EXPECT_FALSE(fade->enabled()) << "0.46 s: still showing";
    steps(5);
    EXPECT_TRUE(fade->enabled()) << "0.56 s: fading";
    EXPECT_TRUE(root->activeSelf());
    steps(144);
    EXPECT_TRUE(root->activeSelf()) << "3.44 s: still fading";
    steps(8);
    EXPECT_FALSE(root->activeSelf()) << "3.6 s: gone";
}

} // namespace
} // namespace df::test
