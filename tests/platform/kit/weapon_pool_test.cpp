// The kit's object pool: objects given back are taken again rather than made anew, a full pool reuses the
// one taken longest ago, and bullet marks come from it.
#include "platform/kit/bullet_mark.h"
#include "platform/kit/object_pool.h"
#include "weapon_scene.h"

namespace df::test {
namespace {

// Drives ObjectPool directly with small makers, then through a pistol whose bullet marks are taken
// from it. take() hands out a free object if there is one, makes a new one while below capacity
// and otherwise reuses the one longest in use; giveBack() switches the object off and parents it
// to the pool. Counts of objects made tell reuse from making, and compared pointers show which
// object came back.
TEST_F(KitScene, ThePoolReusesWhatWasGivenBack) {
    ObjectPool& pool = ObjectPool::of(*world);
    int made = 0;
    // The maker's own name for the object does not last: the pool renames it to the name it was
    // asked for, as checked below.
    pool.define("Spark", [&](World& w) -> GameObject& {
        ++made;
        return w.createObject("anything");
    });
    GameObject& shelf = world->createObject("Shelf");

    GameObject* a = pool.take("Spark", &shelf.transform(), {1.0f, 2.0f, 3.0f});
    GameObject* b = pool.take("Spark");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(a->name(), "Spark");
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &shelf.transform());
    EXPECT_EQ(a->transform().position(), glm::vec3(1.0f, 2.0f, 3.0f));

    EXPECT_TRUE(pool.giveBack(*a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &pool.transform());
    EXPECT_EQ(pool.freeCount("Spark"), 1u);
    EXPECT_EQ(pool.takenCount("Spark"), 1u);

    GameObject* again = pool.take("Spark", nullptr, {5.0f, 0.0f, 0.0f});
    EXPECT_EQ(again, a) << "taken again, not made";
    EXPECT_EQ(made, 2);
    EXPECT_EQ(again->transform().parent(), nullptr);
    EXPECT_EQ(again->transform().position(), glm::vec3(5.0f, 0.0f, 0.0f));

    GameObject& stranger = world->createObject("Stranger");
    EXPECT_FALSE(pool.giveBack(stranger)) << "not the pool's";
    EXPECT_TRUE(stranger.activeSelf());

    // A destroyed object leaves the pool; the next take makes a new one.
    pool.giveBack(*b);
    // b is destroyed while it lies free in the pool, which leaves a as the only one to reuse: the
    // first take below returns it, and the second must make number three.
    world->destroy(*b);
    steps(1);
    pool.giveBack(*again);
    EXPECT_EQ(pool.take("Spark"), again);
    GameObject* fresh = pool.take("Spark");
    EXPECT_EQ(made, 3);
    EXPECT_NE(fresh, nullptr);
}

TEST_F(KitScene, AFullPoolTakesAgainTheOneTakenLongestAgo) {
    ObjectPool& pool = ObjectPool::of(*world);
    pool.capacity = 2;
    pool.define("Mark", [](World& w) -> GameObject& { return w.createObject(); });
    GameObject* first = pool.take("Mark");
    GameObject* second = pool.take("Mark");
    // Reuse also renews an object's place in the order: once first is taken again, second is the
    // oldest, so the next take returns second and not first.
    EXPECT_EQ(pool.take("Mark"), first);
    EXPECT_EQ(pool.take("Mark"), second);
    EXPECT_EQ(pool.madeCount(), 2u);
    EXPECT_EQ(pool.take("Nothing"), nullptr) << "no maker and no template";
    EXPECT_TRUE(log::contains("ObjectPool: nothing to make \"Nothing\" from: no maker and no template"));
}

TEST_F(WeaponScene, BulletMarksComeFromThePoolAndAreReusedOnceGivenBack) {
    GameObject& wall = targetAhead("Wall", 6.0f, {4.0f, 4.0f, 0.4f});
    wall.transform().setLocalScale({2.0f, 1.0f, 1.0f}); // marks stay round on a stretched wall
    Weapon& pistol = arm(kPistol);
    pistol.spread = 0.0f;
    press(&FpsInput::firePress);
    ObjectPool* pool = ObjectPool::find(*world);
    ASSERT_NE(pool, nullptr);
    auto marks = wall.getComponentsInChildren<BulletMark>();
    ASSERT_EQ(marks.size(), 1u);
    GameObject* decal = marks[0]->decal();
    ASSERT_NE(decal, nullptr);
    // lossyScale is the size in the world. Under the wall's x scale of 2 the mark must be narrowed
    // by half on that axis, or it would come out twice as wide as it is high.
    const glm::vec3 scale = decal->transform().lossyScale();
    EXPECT_NEAR(scale.x, marks[0]->size, 1e-4f);
    EXPECT_NEAR(scale.y, marks[0]->size, 1e-4f);
    EXPECT_NEAR(glm::dot(decal->transform().forward(), glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-3f)
        << "the quad looks into the wall, so its face shows";

    // The wall breaks: its marks go back to the pool, and the next round takes the same holder again.
    GameObject* holder = &marks[0]->gameObject();
    pool->giveBack(*holder);
    // Switched off by hand, so that the check after the second round proves a reused mark turns
    // its decal on again.
    decal->setActive(false);
    EXPECT_TRUE(wall.getComponentsInChildren<BulletMark>().empty());
    run(1.0 / pistol.fireRate);
    press(&FpsInput::firePress);
    marks = wall.getComponentsInChildren<BulletMark>();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(&marks[0]->gameObject(), holder);
    EXPECT_TRUE(marks[0]->decal()->activeSelf());
    EXPECT_EQ(pool->madeCount(), 1u);
}

} // namespace
} // namespace df::test
