// Scene and template files built into a world: hierarchy, fields and references in place before the first
// creation hook, template instances with overrides, references into instances, template instances and live
// clones with their references remapped, and events bound in a file.
#include "platform/engine/scene_file.h"

#include "platform/engine/log.h"
#include "platform/engine/schema_test_types.h"

#include <gtest/gtest.h>

namespace df {
namespace {

using test::TestGauge;
using test::TestProbe;
using test::TestSentry;

// This bound is absolute and applies to each axis on its own. It leaves room for float rounding in
// rotated and scaled positions, where an exact comparison would fail.
constexpr float kTolerance = 1e-5f;

::testing::AssertionResult near(const glm::vec3& actual, const glm::vec3& expected) {
    // A NaN in the actual value fails here, since a comparison with NaN is false. So a broken
    // transform cannot pass as a match.
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(kTolerance))))
        return ::testing::AssertionSuccess();
    // The vectors are printed axis by axis so that a failing check shows both values and not just
    // "false".
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Fixture that builds scenes from the fixture folder into a fresh world for each test. The library
// must be declared before the world: the world's initializer asks it for a resolver, and members
// are built in declaration order and destroyed in reverse.
class SceneFileTest : public ::testing::Test {
protected:
    // The captured log is emptied first, so a test that looks for a message or counts entries sees
    // only its own. Registering the types again for each test is harmless, because a repeated
    // registration changes nothing.
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        test::registerSchemaTestTypes();
    }

    // Finds a root object by exact name, taking the first match. On a miss it records a failure
    // without ending the test and hands back the first root, because it has to return a reference.
    // The world must therefore hold at least one root object.
    GameObject& root(std::string_view name) {
        for (GameObject* r : world.rootObjects()) {
            if (r->name() == name) return *r;
        }
        ADD_FAILURE() << "no root object " << name;
        return *world.rootObjects().front();
    }
    // Follows a slash-separated path such as "Gun/Muzzle" from the parent, whose own name is not
    // part of it. The check is an EXPECT because a gtest ASSERT only compiles in functions
    // returning void. Callers pass paths that exist, and test for an absent one with find
    // directly.
    static GameObject& child(GameObject& parent, std::string_view path) {
        Transform* t = parent.transform().find(path);
        EXPECT_NE(t, nullptr) << parent.name() << "/" << path;
        return t->gameObject();
    }

    AssetLibrary library{DF_FIXTURE_DIR};
    // The resolver is what lets loadSceneNow find scene files by name. It does not attach the
    // library to the world, a difference that the instantiation test relies on.
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1, .sceneResolver = library.resolver()}};
};

TEST_F(SceneFileTest, SceneBuildsObjectsHierarchyAndFields) {
    // The load is asserted, not just expected, because the lines below dereference objects it
    // creates. On failure the library's own load errors are printed.
    ASSERT_TRUE(world.loadSceneNow("Hierarchy")) << describe(library.scene("Hierarchy").errors());
    EXPECT_EQ(world.activeSceneName(), "Hierarchy");
    ASSERT_EQ(world.rootObjects().size(), 4u);

    GameObject& player = root("Player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 3);
    EXPECT_TRUE(player.survivesLoads());
    EXPECT_TRUE(near(player.transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(player.transform().localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(near(player.transform().localScale(), {2, 2, 2}));
    GameObject& arm = child(player, "Arm");
    GameObject& hand = child(player, "Arm/Hand");
    EXPECT_TRUE(near(arm.transform().localPosition(), {0.5f, 0, 0}));
    // Traced through the parent: (0.5, 0, 0) scaled by 2 is (1, 0, 0), turned 90 degrees about Y
    // it is (0, 0, -1), and added to (1, 2, 3) it gives (1, 2, 2). Applying the steps in another
    // order would give another point.
    EXPECT_TRUE(near(arm.transform().position(), {1, 2, 2}))
        << "positions are local to the parent, rotated and scaled by it";
    EXPECT_FALSE(hand.activeSelf());
    // Switching off the hand does not reach up to the arm: inactivity passes from parent to child,
    // not back.
    EXPECT_TRUE(arm.activeInHierarchy());

    // Taken by position, since its name is one of the defaults being checked. This depends on the
    // fourth root staying last in the scene.
    GameObject& defaults = *world.rootObjects()[3];
    EXPECT_EQ(defaults.name(), "GameObject");
    EXPECT_EQ(defaults.tag(), "Untagged");
    EXPECT_TRUE(defaults.activeSelf());

    auto* brain = player.getComponent<TestProbe>();
    GameObject& camera = root("Camera");
    auto probes = camera.getComponents<TestProbe>();
    ASSERT_EQ(probes.size(), 2u);
    TestProbe* eye = probes[0];
    auto* sentry = camera.getComponent<TestSentry>();
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(sentry, nullptr);
    EXPECT_TRUE(brain->flag);
    EXPECT_EQ(brain->count, 7);
    EXPECT_EQ(brain->stance, test::Stance::Prone);
    EXPECT_EQ(eye->stance, test::Stance::Crouching);
    EXPECT_FLOAT_EQ(brain->speed, 2.5f);
    EXPECT_EQ(brain->nextScene, "Squad");
    EXPECT_EQ(brain->spawn.name, "Soldier");
    EXPECT_EQ(sentry->count, 2);
    EXPECT_FLOAT_EQ(sentry->range, 4.0f);

    // References forwards and backwards, to objects, paths and components.
    EXPECT_EQ(brain->target.get(), &camera);
    EXPECT_EQ(brain->partner.get(), eye);
    EXPECT_EQ(eye->partner.get(), brain);
    EXPECT_EQ(eye->target.get(), &player);
    EXPECT_EQ(sentry->partner.get(), sentry);
    ASSERT_EQ(brain->waypoints.size(), 3u);
    EXPECT_EQ(brain->waypoints[0].get(), &hand);
    EXPECT_EQ(brain->waypoints[1].get(), &camera);
    // An empty reference keeps its slot in the list, so the size stays 3 and the entries around it
    // keep their indices.
    EXPECT_FALSE(brain->waypoints[2]);
    EXPECT_EQ(brain->aim.focus.get(), &arm);
    EXPECT_FLOAT_EQ(brain->aim.spread, 0.25f);
    ASSERT_EQ(brain->aims.size(), 2u);
    EXPECT_EQ(brain->aims[1].focus.get(), &camera);

    // The creation hooks ran once everything was in place, the backward reference included.
    EXPECT_TRUE(brain->awakened());
    // The probe notes its references when it wakes. Comparing that note with the final object
    // shows the reference was already resolved then; a hook run during building would have noted
    // null.
    EXPECT_EQ(brain->targetAtAwake, &camera);
    EXPECT_EQ(brain->partnerAtAwake, eye);
    EXPECT_EQ(eye->partnerAtAwake, brain);
    // A behaviour the file switches off wakes all the same, and stays off.
    EXPECT_FALSE(sentry->enabled());
    EXPECT_TRUE(eye->enabled());
    // The note taken at waking is also the evidence that the disabled sentry woke at all: without
    // the hook it would not hold the sentry.
    EXPECT_EQ(sentry->partnerAtAwake, sentry);
}

TEST_F(SceneFileTest, TemplateInstancesTakeOverridesAndPointAtTheirOwnParts) {
    ASSERT_TRUE(world.loadSceneNow("Squad")) << describe(library.scene("Squad").errors());
    GameObject& alpha = root("Alpha");
    GameObject& bravo = root("Bravo");
    EXPECT_EQ(alpha.tag(), "Enemy");
    EXPECT_TRUE(near(alpha.transform().localPosition(), {1, 0, 0}));
    EXPECT_TRUE(near(child(alpha, "Gun/Muzzle").transform().localPosition(), {0, 0, 0.6f}));
    EXPECT_TRUE(near(bravo.transform().localEulerAngles(), {0, 180, 0}));

    // Each instance's references stay inside it.
    auto* alphaBrain = alpha.getComponent<TestProbe>();
    auto* bravoBrain = bravo.getComponent<TestProbe>();
    ASSERT_NE(alphaBrain, nullptr);
    ASSERT_NE(bravoBrain, nullptr);
    EXPECT_EQ(alphaBrain->target.get(), &child(alpha, "Gun"));
    EXPECT_EQ(alphaBrain->partner.get(), child(alpha, "Gun/Muzzle").getComponent<TestProbe>());
    // The reference follows the object and not its name. The template calls this part Gun, and
    // renaming it to Rifle in Bravo must not break the link.
    EXPECT_EQ(bravoBrain->target.get(), &child(bravo, "Rifle"));
    EXPECT_EQ(bravoBrain->partner.get(), child(bravo, "Rifle/Muzzle").getComponent<TestProbe>());
    // Remapping has to be finished before the hooks run, for template instances just as for plain
    // scene objects.
    EXPECT_EQ(alphaBrain->targetAtAwake, &child(alpha, "Gun"));

    // Bravo's overrides: the root inactive, Gun renamed, the muzzle's layer and two of its components.
    EXPECT_FALSE(bravo.activeSelf());
    // The old name is gone from path lookup, so anything that reaches this part by path has to use
    // Rifle.
    EXPECT_EQ(bravo.transform().find("Gun"), nullptr);
    GameObject& bravoMuzzle = child(bravo, "Rifle/Muzzle");
    EXPECT_EQ(bravoMuzzle.layer(), 4);
    auto* bravoMuzzleProbe = bravoMuzzle.getComponent<TestProbe>();
    EXPECT_EQ(bravoMuzzleProbe->count, 5);
    EXPECT_EQ(bravoMuzzleProbe->label, "muzzle") << "fields an override leaves alone keep the template's values";
    // Commander lies outside the template, so this reference can only be resolved against the
    // scene that holds the override.
    EXPECT_EQ(bravoMuzzleProbe->target.get(), &root("Commander")) << "an override's references are the scene's";
    EXPECT_FLOAT_EQ(bravoMuzzle.getComponent<TestGauge>()->value, 9.0f);
    // Alpha comes from the same template and still has its values, 1 and 0 against Bravo's 9 and
    // 5. Overrides are applied to the one instance and must not be written into the shared
    // template.
    EXPECT_FLOAT_EQ(child(alpha, "Gun/Muzzle").getComponent<TestGauge>()->value, 1.0f);
    EXPECT_EQ(child(alpha, "Gun/Muzzle").getComponent<TestProbe>()->count, 0);

    // The scene reaches into its instances by path, with the names the overrides gave.
    auto* commander = root("Commander").getComponent<TestProbe>();
    // These references cross from a scene object into the inside of an instance, so the instances'
    // parts must exist before the scene's references are resolved.
    EXPECT_EQ(commander->target.get(), &child(alpha, "Gun/Muzzle"));
    EXPECT_EQ(commander->partner.get(), bravoMuzzleProbe);
    ASSERT_EQ(commander->waypoints.size(), 2u);
    EXPECT_EQ(commander->waypoints[0].get(), &alpha);
    EXPECT_EQ(commander->waypoints[1].get(), &child(bravo, "Rifle"));

    // A template holding an instance of another, with its own override and a reference into it.
    GameObject& wing = root("Wing");
    EXPECT_TRUE(near(wing.transform().localPosition(), {0, 10, 0}));
    GameObject& leader = child(wing, "Leader");
    EXPECT_EQ(leader.tag(), "Enemy");
    auto* leaderMuzzle = child(leader, "Gun/Muzzle").getComponent<TestProbe>();
    EXPECT_EQ(leaderMuzzle->label, "leader");
    // Wing's reference ends two levels down, inside the instance its template holds. It must find
    // this Leader's muzzle and not the equally named ones under Alpha or Bravo's Rifle.
    EXPECT_EQ(wing.getComponent<TestProbe>()->partner.get(), leaderMuzzle);
    EXPECT_EQ(wing.getComponent<TestProbe>()->target.get(), &leader);
    // The inner template's own reference is remapped too, and stays within Leader.
    EXPECT_EQ(leader.getComponent<TestProbe>()->target.get(), &child(leader, "Gun"));
}

TEST_F(SceneFileTest, InstantiatedTemplatesAreSeparateCopies) {
    // The library can build into a world it is not attached to, because the world is passed in.
    // The free function used below has only the world to go by and needs attach first.
    auto first = library.instantiate(world, "Soldier", nullptr, glm::vec3(5, 0, 0), fromEuler({0, 90, 0}));
    GameObject& parent = world.createObject("Barracks");
    parent.transform().setPosition({0, 0, 10});
    // Without a library the call returns null and logs the reason, so game code has to be ready
    // for a null result.
    EXPECT_EQ(instantiate(world, "Soldier"), nullptr) << "no library is attached to this world yet";
    EXPECT_TRUE(log::contains("template \"Soldier\" not instantiated: no asset library in this world"));
    library.attach(world);
    auto second = instantiate(world, "Soldier", &parent.transform()); // as game code does, through the world
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(near(first->transform().position(), {5, 0, 0}));
    EXPECT_TRUE(near(first->transform().eulerAngles(), {0, 90, 0}));
    EXPECT_EQ(second->transform().parent(), &parent.transform());
    // The local position comes out as zero, so under a parent at z = 10 the copy stands at (0, 0,
    // 10).
    EXPECT_TRUE(near(second->transform().position(), {0, 0, 10})) << "without a position the template's own local one";

    auto* a = first->getComponent<TestProbe>();
    auto* b = second->getComponent<TestProbe>();
    EXPECT_EQ(a->partner.get(), child(*first, "Gun/Muzzle").getComponent<TestProbe>());
    EXPECT_EQ(b->partner.get(), child(*second, "Gun/Muzzle").getComponent<TestProbe>());
    // If the two copies shared parts, both partner references would name the same muzzle.
    EXPECT_NE(a->partner.get(), b->partner.get());
    EXPECT_EQ(b->partnerAtAwake, b->partner.get());

    // A missing template is reported in the same way as a missing library, by null and a log line,
    // but with a different reason.
    EXPECT_EQ(instantiate(world, "Nowhere"), nullptr);
    EXPECT_TRUE(log::contains("template \"Nowhere\" not instantiated: it does not load"));
}

TEST_F(SceneFileTest, LiveClonesCopyFieldsAndRemapReferencesInsideTheTree) {
    ASSERT_TRUE(world.loadSceneNow("Squad"));
    GameObject& alpha = root("Alpha");
    // From here the live object is moved away from what its file says. The clone has to show these
    // values, which proves it is copied from the object and not rebuilt from the template.
    alpha.transform().setPosition({2, 3, 4});
    auto* brain = alpha.getComponent<TestProbe>();
    brain->count = 42;
    brain->setEnabled(false);
    // One waypoint lies outside the cloned tree and one inside, so both sides of the remapping
    // rule are covered by a single list.
    brain->waypoints = {&root("Commander"), &child(alpha, "Gun")};
    brain->onHit.addBinding(
        {&child(alpha, "Gun"), nullptr, OperationInfo::objectOperation("SetActive"), Argument(false), false});
    // This type has no type information, so there is no field list to copy it by. It stands for
    // components that a clone has to leave out.
    alpha.addComponent<test::TestUnlisted>();
    child(alpha, "Gun").setActive(false);
    world.step(0.02f);
    // Emptied right before cloning, so that the count of one entry below covers the clone alone.
    log::clearCaptured();

    // Cloning a live object returns a reference, while instantiating by template name returns
    // something that can be null.
    GameObject& clone = instantiate(world, alpha);
    EXPECT_NE(&clone, &alpha);
    EXPECT_EQ(clone.name(), "Alpha");
    EXPECT_EQ(clone.tag(), "Enemy");
    EXPECT_EQ(clone.transform().parent(), nullptr);
    EXPECT_TRUE(near(clone.transform().position(), {2, 3, 4}));
    GameObject& gun = child(clone, "Gun");
    EXPECT_FALSE(gun.activeSelf());
    EXPECT_TRUE(near(gun.transform().localPosition(), {0.3f, 1.2f, 0.4f}));

    auto* copy = clone.getComponent<TestProbe>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 42);
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->target.get(), &gun) << "a reference inside the tree points at the clone";
    EXPECT_EQ(copy->partner.get(), child(clone, "Gun/Muzzle").getComponent<TestProbe>());
    EXPECT_EQ(copy->waypoints[0].get(), &root("Commander")) << "a reference outside the tree stays";
    EXPECT_EQ(copy->waypoints[1].get(), &gun);
    ASSERT_EQ(copy->onHit.bindings().size(), 1u);
    // Event bindings are remapped like fields. Left alone, the clone's event would switch off the
    // original's Gun.
    EXPECT_EQ(copy->onHit.bindings()[0].object.get(), &gun);
    EXPECT_EQ(clone.getComponent<test::TestUnlisted>(), nullptr);
    // The single entry is the warning for the component that was left out; the fields, references
    // and bindings copied without complaint.
    EXPECT_EQ(log::captured().size(), 1u);
    EXPECT_EQ(log::captured()[0].level, LogLevel::Warning);

    // Under a parent the clone keeps the original's local values.
    GameObject& holder = world.createObject("Holder");
    holder.transform().setPosition({0, 100, 0});
    // Gun's local (0.3, 1.2, 0.4) is kept as it is, so under a holder at y = 100 the copy stands
    // at a height of 101.2. Keeping the world position instead would change the local values.
    GameObject& gunCopy = instantiate(world, child(alpha, "Gun"), &holder.transform());
    EXPECT_TRUE(near(gunCopy.transform().localPosition(), {0.3f, 1.2f, 0.4f}));
    EXPECT_EQ(gunCopy.transform().parent(), &holder.transform());
    // A clone made below its own original is not cloned again.
    GameObject& inside = instantiate(world, clone, &clone.transform());
    EXPECT_EQ(inside.transform().childCount(), 1u);
}

TEST_F(SceneFileTest, FileEventsCallOperationsWithFixedAndDynamicArguments) {
    ASSERT_TRUE(world.loadSceneNow("Events")) << describe(library.scene("Events").errors());
    auto* trigger = root("Button").getComponent<TestProbe>();
    auto* a = root("A").getComponent<TestProbe>();
    auto* b = root("B").getComponent<TestSentry>();
    ASSERT_EQ(trigger->onHit.bindings().size(), 7u);
    // A fixed binding passes the argument written in the file, and a dynamic one passes on
    // whatever invoke was given.
    EXPECT_FALSE(trigger->onHit.bindings()[0].dynamic);
    EXPECT_TRUE(trigger->onHit.bindings()[1].dynamic);
    EXPECT_FALSE(trigger->onHit.bindings()[2].dynamic) << "an operation without an argument is never dynamic";

    std::vector<std::string> heard;
    // The text records the ping count at the moment the listener runs. Reading 1 there shows that
    // the file's bindings run before listeners added in code.
    trigger->onHit.addListener([&] { heard.push_back("first, pings " + std::to_string(b->pings)); });
    trigger->onHit.addListener([&](const Argument& arg) { heard.push_back("second " + arg.toJson().dump()); });

    trigger->onHit.invoke(Argument(1.5f));
    // This 3 must come from the file: the invoked 1.5 would have been converted to 2. The speed of
    // 1.5 below is the invoked value passed on.
    EXPECT_EQ(a->count, 3);
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    EXPECT_EQ(a->label, "hit");
    EXPECT_EQ(b->pings, 1);
    EXPECT_EQ(b->alarms, 1);
    EXPECT_FALSE(root("Lamp").activeSelf());
    // Destroy only marks the object. It can still be found and asked here, and is gone after the
    // step further down.
    EXPECT_TRUE(root("Crate").destroyPending());
    EXPECT_EQ(heard, (std::vector<std::string>{"first, pings 1", "second 1.5"}));

    world.destroy(root("A"));
    // The step carries out both pending destructions, the Crate from the event and A from the line
    // above.
    world.step(0.02f);
    EXPECT_EQ(world.find("Crate"), nullptr);
    trigger->onHit.invoke();
    EXPECT_EQ(b->pings, 2) << "bindings to destroyed targets are skipped, the others still run";
    // Invoking without a value hands listeners an empty argument, which is written as JSON null.
    EXPECT_EQ(heard.back(), "second null");
}

TEST_F(SceneFileTest, PreparedFilesAreReadOnceAndBuiltManyTimes) {
    auto first = library.scene("Squad");
    auto again = library.scene("Squad");
    ASSERT_TRUE(first.ok());
    // This compares the prepared files themselves by identity, so equality means that the second
    // request got the first one's result.
    EXPECT_EQ(*first, *again);
    // The scene points at the same prepared template the library hands out, with no copy of its
    // own.
    EXPECT_EQ((*first)->objects[0].instanceOf, *library.prefab("Soldier"));

    ASSERT_TRUE(world.loadSceneNow("Squad"));
    const std::size_t objects = world.objectCount();
    world.reloadScene();
    world.step(0.02f);
    // The reload is carried out by the step. Leftover old objects or a build that altered the
    // prepared file would show as a different count.
    EXPECT_EQ(world.objectCount(), objects);
    // Looked up afresh, because the objects from before the reload have been destroyed. The
    // reference must lead to the new Alpha's muzzle.
    EXPECT_EQ(root("Commander").getComponent<TestProbe>()->target.get(), &child(root("Alpha"), "Gun/Muzzle"));
}

} // namespace
} // namespace df
