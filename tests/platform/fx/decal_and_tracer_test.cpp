// Decals reusing the oldest place of a full pool, and tracers flying and fading.
#include "platform/engine/log.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/tracer_system.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace df {
namespace {

// Runs the two short-lived effect systems inside a World and checks what they hold after known
// amounts of time. Decals go into a pool of fixed size and are told apart by their x position or
// material; tracers are followed by the head and tail of their streak. Time moves through the
// world's own frames, except in the last tracer check, which calls advance directly.
TEST(DecalPoolTest, AFullPoolReusesItsOldestDecal) {
    World world;
    DecalPool& pool = world.addSystem<DecalPool>(world, 3);
    for (int i = 0; i < 3; ++i) pool.add({static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 0.1f, "BulletHole");
    EXPECT_EQ(pool.count(), 3u);
    // The normal was passed in with length 2 and has to be stored with length 1.
    EXPECT_EQ(pool.decals()[0].normal, glm::vec3(0.0f, 0.0f, 1.0f));
    const Decal& fourth = pool.add({9.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f, "Scorch");
    EXPECT_EQ(fourth.material, "Scorch");
    EXPECT_EQ(pool.count(), 3u);
    std::vector<float> xs;
    for (const Decal& d : pool.decals()) xs.push_back(d.position.x);
    // Sorting keeps the comparison independent of which place in the pool a decal took.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 2.0f, 9.0f})) << "the first one made way";
    // Now x = 1 is the oldest, so the place to reuse has to move on; reusing the first place again
    // would drop the 9.
    pool.add({10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f, "Scorch");
    xs.clear();
    for (const Decal& d : pool.decals()) xs.push_back(d.position.x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{2.0f, 9.0f, 10.0f}));
}

TEST(DecalPoolTest, DecalsWithALifetimeFadeAway) {
    World world{WorldOptions{.fixedDeltaTime = 0.02f}};
    DecalPool& pool = world.addSystem<DecalPool>(world, 8);
    // Only this decal has a lifetime, 0.5 s: it is still there after 0.4 s and gone after 0.6 s,
    // while the other one stays.
    pool.add({}, {0.0f, 1.0f, 0.0f}, 0.1f, "Blood", 0.5f);
    pool.add({}, {0.0f, 1.0f, 0.0f}, 0.1f, "BulletHole");
    world.runSeconds(0.4, 0.02f);
    EXPECT_EQ(pool.count(), 2u);
    world.runSeconds(0.2, 0.02f);
    ASSERT_EQ(pool.count(), 1u);
    EXPECT_EQ(pool.decals()[0].material, "BulletHole");
}

TEST(TracerTest, ATracerFliesAlongItsDirectionAndIsGoneAfterItsLifetime) {
    World world{WorldOptions{.fixedDeltaTime = 0.02f}};
    TracerSystem& tracers = world.addSystem<TracerSystem>(world);
    // The direction is 10 long on purpose. Two frames of 0.02 s at speed 100 put the head at z =
    // 4, with the tail 3 behind at 1; an unnormalised direction would carry it ten times as far.
    tracers.spawn({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, 100.0f, 3.0f, 0.1f);
    tracers.spawn({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}); // no direction: no tracer
    ASSERT_EQ(tracers.tracers().size(), 1u);
    const Tracer& t = tracers.tracers()[0];
    EXPECT_EQ(t.head(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(t.tail(), t.head()) << "the streak never starts behind the muzzle";
    world.runFrames(2, 0.02f);
    ASSERT_EQ(tracers.tracers().size(), 1u);
    EXPECT_NEAR(tracers.tracers()[0].head().z, 4.0f, 1e-4f);
    EXPECT_NEAR(tracers.tracers()[0].tail().z, 1.0f, 1e-4f);
    // Six frames make 0.12 s, past the lifetime of 0.1 s.
    world.runFrames(4, 0.02f);
    EXPECT_TRUE(tracers.tracers().empty());

    tracers.spawn({}, {1.0f, 0.0f, 0.0f}, 100.0f, 3.0f, 1.0f, 5.0f);
    // Half a second at speed 100 would be 50 units, but the last argument of spawn ends the flight
    // at 5, so the tail rests at 5 - 3 = 2.
    tracers.advance(0.5f);
    EXPECT_NEAR(tracers.tracers()[0].head().x, 5.0f, 1e-5f) << "stops where it hit";
    EXPECT_NEAR(tracers.tracers()[0].tail().x, 2.0f, 1e-5f);
}

} // namespace
} // namespace df
