// Small navigation scenes: a world with the game's fixed step, a walled floor built from physics boxes
// under a root with a NavMeshSurface, agents in one line, and the mesh cache in a folder of the test's own.
#pragma once

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace df::test {

class NavScene : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;
    // The wall in the middle of the floor: x from -5 to 5, z from -0.25 to 0.25.
    static constexpr float kWallHalfLength = 5.0f;
    static constexpr float kWallHalfThickness = 0.25f;

    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_cacheDir = std::filesystem::temp_directory_path() /
                     ("df_nav_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_cacheDir);
        setNavCacheDirectory(m_cacheDir);
        world = makeWorld();
    }
    void TearDown() override {
        world.reset();
        setNavCacheDirectory({});
        std::filesystem::remove_all(m_cacheDir);
    }

    static std::unique_ptr<World> makeWorld() {
        WorldOptions options;
        options.fixedDeltaTime = kStep;
        return std::make_unique<World>(std::move(options));
    }

    const std::filesystem::path& cacheDir() const { return m_cacheDir; }
    NavSystem& nav() { return NavSystem::of(*world); }
    void run(double seconds) { world->runSeconds(seconds, kStep); }
    void steps(int n) { world->runFrames(n, kStep); }

    GameObject& box(const std::string& name, const glm::vec3& centre, const glm::vec3& size, GameObject& parent) {
        GameObject& o = world->createObject(name, &parent);
        o.transform().setPosition(centre);
        o.addComponent<BoxCollider>().size = size;
        return o;
    }

    // A 20 m square floor with its top at y = 0, a wall across its middle, and a 4 m platform 10 m off its
    // east edge that no path reaches. The surface goes on last, so it bakes what is already there.
    NavMeshSurface& level(float wallX = 0.0f) {
        GameObject& root = world->createObject("Level");
        box("Floor", {0, -0.5f, 0}, {20, 1, 20}, root);
        box("Wall", {wallX, 1, 0}, {2 * kWallHalfLength, 2, 2 * kWallHalfThickness}, root);
        box("Island", {22, -0.5f, 0}, {4, 1, 4}, root);
        return root.addComponent<NavMeshSurface>();
    }

    NavMeshAgent& agent(const std::string& name, const glm::vec3& position) {
        GameObject& o = world->createObject(name);
        o.transform().setPosition(position);
        return o.addComponent<NavMeshAgent>();
    }

    static bool inWall(const glm::vec3& p) {
        return std::abs(p.x) < kWallHalfLength && std::abs(p.z) < kWallHalfThickness;
    }
    static float flatDistance(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }

    std::unique_ptr<World> world;

private:
    std::filesystem::path m_cacheDir;
};

} // namespace df::test
