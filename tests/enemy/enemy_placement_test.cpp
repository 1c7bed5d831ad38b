// Where the level puts a soldier: off the navigation mesh, in the air, without a registry each say so once,
// naming the soldier and its place; a soldier a little above the mesh is put down onto it and fights.
#include "enemy_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace df::test {
namespace {

using EnemyPlacementTest = EnemyScene;

std::vector<std::string> warnings() {
    std::vector<std::string> lines;
    for (const LogLine& line : log::captured())
        if (line.level == LogLevel::Warning) lines.push_back(line.text);
    return lines;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct PlacementCase {
    const char* name;
    glm::vec3 at;
    // What the one warning says, after the soldier's name and place; empty for none.
    std::vector<std::string> says;
};

// The navigation floor is 60 m across around the origin, on 400 m of ground that has no mesh.
TEST_F(EnemyPlacementTest, ASoldierTheMeshCannotTakeWarnsOnceNamingItsPlace) {
    const PlacementCase cases[] = {
        {"on the mesh", {5.0f, 0.0f, 5.0f}, {}},
        {"on the ground beside the mesh",
         {60.0f, 0.0f, 0.0f},
         {"stands off the navigation mesh", "the nearest navigation mesh is 30.", "it cannot move"}},
        {"far from any mesh",
         {150.0f, 0.0f, 0.0f},
         {"stands off the navigation mesh", "no navigation mesh within 50 m"}},
        {"in the air over ground without mesh",
         {60.0f, 5.0f, 0.0f},
         {"is placed in the air, 5.0 m above the ground where there is no navigation mesh"}},
        {"high above the mesh", {5.0f, 15.0f, 5.0f}, {"is placed in the air, 15.0 m above the ground, higher than"}},
        {"over nothing at all", {300.0f, 5.0f, 0.0f}, {"is placed in the air with nothing below it"}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::clearCaptured();
        GameObject& group = world->createObject("Enemies");
        SoldierRig s = soldier(c.at, 0.0f, "Sentry");
        s.object->transform().setParent(&group.transform());
        run(1.0);
        const std::vector<std::string> said = warnings();
        if (c.says.empty()) {
            EXPECT_TRUE(said.empty()) << said.front();
            EXPECT_TRUE(s.agent->isOnNavMesh());
        } else {
            ASSERT_EQ(said.size(), 1u) << "once, not every frame";
            const std::string& w = said.front();
            char where[64];
            std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", c.at.x, c.at.y, c.at.z);
            EXPECT_TRUE(has(w, std::string("enemy soldier \"Enemies/Sentry\" at ") + where)) << w;
            for (const std::string& part : c.says) EXPECT_TRUE(has(w, part)) << w;
            EXPECT_FALSE(s.agent->isOnNavMesh());
            EXPECT_NEAR(s.position().y, c.at.y, 1e-4f) << "left where it was put";
        }
        world->destroy(group);
        steps(1);
    }
}

TEST_F(EnemyPlacementTest, ASoldierAFewMetresAboveTheMeshIsPutDownOntoItAndHunts) {
    player({15, 0, 15});
    SoldierRig s = soldier({-10.0f, 6.0f, -10.0f}, 0.0f, "Dropped");
    s.values().shotRange = 20.0f; // it notices the player 35 m away at 40 and runs to it
    steps(2);
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(log::contains("enemy soldier \"Dropped\" at (-10.0, 6.0, -10.0) was 6.0 m above the navigation "
                              "mesh: put down onto it"));
    EXPECT_TRUE(s.agent->isOnNavMesh());
    EXPECT_NEAR(s.position().y, 0.0f, 0.2f);
    EXPECT_LT(glm::distance(glm::vec2(s.position().x, s.position().z), glm::vec2(-10.0f, -10.0f)), 0.5f);

    run(10.0);
    EXPECT_TRUE(s.flags().isStartShooting);
    EXPECT_LT(glm::distance(s.position(), glm::vec3(15, 0, 15)), 20.5f);
}

TEST_F(EnemyPlacementTest, ASoldierWithoutARegistryInItsSceneSaysSo) {
    world->destroy(*manager);
    steps(1);
    player({0, 0, 5});
    SoldierRig s = soldier({3.0f, 0.0f, 0.0f}, 0.0f, "Orphan");
    run(2.0);
    const std::vector<std::string> said = warnings();
    ASSERT_EQ(said.size(), 1u);
    // At the crowd's height of the floor.
    EXPECT_TRUE(has(said.front(), "enemy soldier \"Orphan\" at (3.0, 0.1, 0.0): no EnemyManager in its scene"))
        << said.front();
    EXPECT_FALSE(s.flags().isStartShooting) << "nothing ticks it";
}

} // namespace
} // namespace df::test
