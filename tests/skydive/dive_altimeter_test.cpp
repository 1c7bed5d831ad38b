// The sky-dive's altimeter: the height above the ground under the diver and its fall, shown from the release
// to touchdown.
#include "platform/physics/constant_force.h"
#include "platform/ui/text.h"
#include "skydive/dive_altimeter.h"
#include "../platform/physics/physics_scene.h"

#include <gtest/gtest.h>

namespace df::test {
namespace {

TEST(DiveAltimeterLabel, MarksThousandsInWholeMetres) {
    // Rounding comes before grouping, so 999.6 becomes 1000 and gains its comma. A height below
    // the ground reads as 0.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0 m"}, {-3.0f, "0 m"}, {85.4f, "85 m"}, {999.6f, "1,000 m"}, {1150.0f, "1,150 m"}, {1234567.0f, "1,234,567 m"}};
    for (const auto& [metres, label] : cases) EXPECT_EQ(DiveAltimeter::heightLabel(metres), label) << metres;
}

class DiveAltimeterScene : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        // The ground, a roof the diver drops onto, and a diver on the divers' own layer, which the reading
        // looks through.
        box("ground", {0.0f, -0.5f, 0.0f}, {400.0f, 1.0f, 400.0f});
        // Its top is at 19.5 + 0.5 = 20, while the ground's top is at 0.
        box("roof", {0.0f, 19.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
        GameObject& diverObject = sphere("diver", {0.0f, 120.0f, 0.0f}, 0.4f, 80.0f);
        diverObject.setLayer(8);
        body = diverObject.getComponent<Rigidbody>();
        // Held in place until the test releases it, as the aeroplane would do.
        body->isKinematic = true;
        GameObject& hud = world.createObject("hud");
        panel = &world.createObject("panel", &hud);
        // The altimeter sits on the panel's parent, outside the part it hides.
        altimeter = &hud.addComponent<DiveAltimeter>();
        altimeter->diver = *body;
        altimeter->panel = *panel;
        altimeter->height = world.createObject("height", panel).addComponent<Text>();
        altimeter->speed = world.createObject("speed", panel).addComponent<Text>();
    }
    // The handle must refer to a living label, since it is dereferenced without a check.
    Text& text(const Handle<Text>& label) { return *label.get(); }

    Rigidbody* body = nullptr;
    GameObject* panel = nullptr;
    DiveAltimeter* altimeter = nullptr;
};

TEST_F(DiveAltimeterScene, ShowsTheFallFromReleaseToTouchdown) {
    steps(2);
    EXPECT_FALSE(panel->activeSelf()) << "hidden while the aeroplane holds the diver";
    body->setIsKinematic(false);
    steps(1);
    EXPECT_TRUE(panel->activeSelf());
    // 120 - 20 = 100 above the roof; the little fallen in one step is lost in the rounding.
    // Measured from the world's 0 it would read 120.
    EXPECT_EQ(text(altimeter->height).text, "100 m") << "the height above the roof below, not the world's 0";
    run(2.0);
    const float fallen = 120.0f - body->transform().position().y;
    EXPECT_GT(fallen, 15.0f);
    // Falling makes the vertical velocity negative, so the label shows it with the sign turned,
    // rounded to a whole number.
    EXPECT_EQ(text(altimeter->speed).text, std::to_string(std::lround(-body->velocity().y)) + " m/s");
    run(4.0);
    // Touchdown counts on whatever is below, so the panel hides at height 20 without the diver
    // reaching the ground.
    EXPECT_FALSE(panel->activeSelf()) << "down on the roof";
}

} // namespace
} // namespace df::test
