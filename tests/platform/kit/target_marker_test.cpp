// TargetMarker: the aim point picked by the stored character, and the world's list of live targets.
#include "npc_scene.h"

#include "platform/engine/prefs_store.h"

#include <gtest/gtest.h>

#include <optional>

namespace df::test {
namespace {

// Checks which point a TargetMarker offers to be aimed at, and which markers the world lists. The
// pick tests store a character number, give the player two points at different heights and read
// the choice back from the height. The list test switches markers and their objects off and on and
// compares the whole list each time.
struct PickCase {
    const char* name;
    std::optional<int> stored; // "characterPrefs", or nothing stored
    int picked;                // -1: the marker's own object
};

class TargetMarkerPickTest : public NpcScene, public ::testing::WithParamInterface<PickCase> {};

TEST_P(TargetMarkerPickTest, PicksItsTargetPointByTheStoredCharacter) {
    const PickCase& c = GetParam();
    // Stored before the marker is created, so the value is in place whenever the marker reads it.
    if (c.stored) world->prefs().setInt("characterPrefs", *c.stored);
    PlayerRig rig = player({3, 0, 4});
    GameObject& low = world->createObject("Low", rig.object);
    low.transform().setLocalPosition({0, 1.0f, 0});
    GameObject& high = world->createObject("High", rig.object);
    high.transform().setLocalPosition({0, 1.4f, 0});
    auto& marker = rig.object->addComponent<TargetMarker>();
    marker.targetPoints = {Handle<GameObject>(low), Handle<GameObject>(high)};
    steps(1);

    EXPECT_EQ(marker.pickedIndex(), c.picked);
    // Each height stands for one outcome: 0 is the player's own origin, used when the stored
    // number is 2 or -1 and no point matches.
    const float height = c.picked == 0 ? 1.0f : c.picked == 1 ? 1.4f : 0.0f;
    EXPECT_NEAR(marker.targetPosition().y, height, 1e-4f);
    // The point moves with the player.
    rig.object->transform().setPosition({5, 0, 4});
    // Read without a step in between, so the position has to be worked out on request and not
    // remembered from the last step.
    EXPECT_NEAR(marker.targetPosition().x, 5.0f, 1e-4f);
    // Compares two truth values: the warning must appear when the marker falls back to its object
    // and be absent otherwise.
    EXPECT_EQ(log::contains("TargetMarker on Player: no target point for character " +
                            std::to_string(c.stored.value_or(0)) + "; aiming at the object itself"),
              c.picked < 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetMarkerPickTest,
                         ::testing::Values(PickCase{"nothingStored", std::nullopt, 0}, PickCase{"first", 0, 0},
                                           PickCase{"second", 1, 1}, PickCase{"pastTheList", 2, -1},
                                           PickCase{"negative", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

class TargetMarkerTest : public NpcScene {};

TEST_F(TargetMarkerTest, AllListsTheEnabledMarkersOnActiveObjects) {
    auto& a = world->createObject("A").addComponent<TargetMarker>();
    GameObject& b = world->createObject("B");
    auto& bMarker = b.addComponent<TargetMarker>();
    EXPECT_EQ(TargetMarker::all(*world), (std::vector<TargetMarker*>{&a, &bMarker}));
    a.setEnabled(false);
    EXPECT_EQ(TargetMarker::all(*world), (std::vector<TargetMarker*>{&bMarker}));
    // B's marker itself stays enabled; its inactive object alone must keep it off the list.
    b.setActive(false);
    a.setEnabled(true);
    EXPECT_EQ(TargetMarker::all(*world), (std::vector<TargetMarker*>{&a}));
    world->destroy(a.gameObject());
    // The list is read after a step, once the destruction has been carried out. B is still
    // inactive, so nothing remains.
    steps(1);
    EXPECT_TRUE(TargetMarker::all(*world).empty());
}

} // namespace
} // namespace df::test
