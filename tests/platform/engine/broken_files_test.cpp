// Broken scene and template files: each is refused whole with errors naming the file, the JSON pointer, what
// was expected and what was found; a refused scene leaves the world's current one in place.
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema_test_types.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace df {
namespace {

// One broken scene with its complete list of messages, in the order they are reported.
struct BrokenCase {
    const char* scene; // under tests/fixtures/broken/scenes/
    std::vector<std::string> errors;
};

// The expected text is the whole message. File names start with broken/ because the library is
// rooted in a folder of that name. A slash inside a key is written ~1 in a JSON pointer, so the
// override key Gun/Barrel appears as Gun~1Barrel. Two cases have no pointer: malformed JSON gives
// a line and column, and an absent file gives only its name.
const std::vector<BrokenCase>& brokenCases() {
    // Order within a list matters. In ManyErrors the faults of the file and its object entries
    // come before those inside components, so /objects/1 stands ahead of /objects/0/components/0.
    // In TemplateCycle the deepest file comes first: the scene uses CycleA, CycleA is built on
    // CycleB, and CycleB has CycleA as a child, which closes the loop. CycleA and then the scene
    // are reported for using a template that has errors.
    static const std::vector<BrokenCase> cases = {
        {"UnknownType",
         {"broken/scenes/UnknownType.json: /objects/0/components/1/type: expected a registered component type, found "
          "\"TestProbee\""}},
        {"RecordAsComponent",
         {"broken/scenes/RecordAsComponent.json: /objects/0/components/0/type: expected a component type, found "
          "\"TestAim\" (a record)"}},
        {"UnknownField",
         {"broken/scenes/UnknownField.json: /objects/0/components/0/valu: expected a field of TestGauge (value, link), "
          "found \"valu\""}},
        {"UnknownKey",
         {"broken/scenes/UnknownKey.json: /objects/0/positon: expected a key of an object entry (@id, name, tag, "
          "layer, active, position, rotation, scale, survivesLoads, components, children), found \"positon\""}},
        {"BadEnabled",
         {"broken/scenes/BadEnabled.json: /objects/0/components/0/enabled: expected true or false, found \"no\""}},
        {"WrongValueType",
         {"broken/scenes/WrongValueType.json: /objects/0/components/1/speed: expected a number, found \"fast\""}},
        {"DanglingReference",
         {"broken/scenes/DanglingReference.json: /objects/0/components/0/target: expected the id of an object or "
          "component in this file, found \"@nobody\""}},
        {"DanglingPath",
         {"broken/scenes/DanglingPath.json: /objects/0/components/0/target: expected a path to an object below @a, "
          "found \"@a/B/C\" (B has no child named \"C\")"}},
        {"AmbiguousPath",
         {"broken/scenes/AmbiguousPath.json: /objects/0/components/0/target: expected a path to an object below @a, "
          "found \"@a/Twin\" (A has 2 children named \"Twin\")"}},
        {"AmbiguousComponent",
         {"broken/scenes/AmbiguousComponent.json: /objects/0/components/0/partner: expected a reference that names "
          "one component, found \"@a:TestProbe\" (A has 2; give each an \"@id\")"}},
        {"DuplicateId",
         {"broken/scenes/DuplicateId.json: /objects/1/@id: expected an id used once in this file, found \"twin\" again "
          "(first at /objects/0/@id)"}},
        {"WrongComponentType",
         {"broken/scenes/WrongComponentType.json: /objects/0/components/0/partner: expected a reference to a "
          "TestProbe, found \"@g\" (a TestGauge)"}},
        {"WrongComponentTypeByName",
         {"broken/scenes/WrongComponentTypeByName.json: /objects/0/components/0/partner: expected a reference to a "
          "TestProbe, found \"@a:TestGauge\" (a TestGauge)"}},
        {"ObjectWhereComponentWanted",
         {"broken/scenes/ObjectWhereComponentWanted.json: /objects/0/components/0/partner: expected a reference to a "
          "TestProbe (\"@id:TestProbe\"), found \"@a\"",
          "broken/scenes/ObjectWhereComponentWanted.json: /objects/0/components/0/target: expected a reference to an "
          "object (\"@id\" or \"@id/child/path\"), found \"@p\" (a TestProbe)"}},
        {"MissingTemplate",
         {"broken/scenes/MissingTemplate.json: /objects/0/template: expected the name of a template under prefabs/, "
          "found \"Nowhere\""}},
        {"MissingAsset",
         {"broken/scenes/MissingAsset.json: /objects/0/components/0/nextScene: expected the name of a scene asset, "
          "found \"Nowhere\"",
          "broken/scenes/MissingAsset.json: /objects/0/components/0/spawn: expected the name of a template under "
          "prefabs/, found \"Nowhere\""}},
        {"BadOverridePath",
         {"broken/scenes/BadOverridePath.json: /objects/0/overrides/Gun~1Barrel: expected a path to an object below "
          "the instance root, found \"Gun/Barrel\" (Gun has no child named \"Barrel\")"}},
        {"BadOverrideComponent",
         {"broken/scenes/BadOverrideComponent.json: /objects/0/overrides/Gun/TestGauge: expected a component type "
          "that Gun has, found \"TestGauge\"",
          "broken/scenes/BadOverrideComponent.json: /objects/0/overrides/Gun/colour: expected an object key (name, "
          "tag, layer, active, position, rotation, scale) or a component type on that object, found \"colour\""}},
        {"InstanceWithComponents",
         {"broken/scenes/InstanceWithComponents.json: /objects/0/components: expected a key of a template instance "
          "(@id, template, name, tag, layer, active, position, rotation, scale, survivesLoads, overrides), found "
          "\"components\""}},
        {"BadEventOp",
         {"broken/scenes/BadEventOp.json: /objects/0/components/1/onHit/0/op: expected an operation of TestGauge "
          "(none), found \"ping\"",
          "broken/scenes/BadEventOp.json: /objects/0/components/1/onHit/1/op: expected an operation of a game object "
          "(SetActive, Destroy), found \"Explode\""}},
        {"BadEventArg",
         {"broken/scenes/BadEventArg.json: /objects/0/components/0/onHit/0/arg: expected a whole number argument for "
          "setCount, found \"many\"",
          "broken/scenes/BadEventArg.json: /objects/0/components/0/onHit/1/arg: expected no argument (Destroy takes "
          "none), found 1",
          "broken/scenes/BadEventArg.json: /objects/0/components/0/onHit/2/arg: expected a boolean argument for "
          "SetActive, found 0",
          "broken/scenes/BadEventArg.json: /objects/0/components/0/onHit/3/when: expected a binding key (target, op, "
          "arg), found \"when\""}},
        {"MalformedJson",
         {"broken/scenes/MalformedJson.json: line 2, column 18: expected well-formed JSON, found syntax error while "
          "parsing object key - unexpected '}'; expected string literal"}},
        {"DuplicateKey",
         {"broken/scenes/DuplicateKey.json: /objects/0/components/0/value: expected each key once in an object, found "
          "\"value\" a second time"}},
        {"TemplateCycle",
         {"broken/prefabs/CycleB.json: /root/children/0/template: expected a template that does not contain itself, "
          "found \"CycleA\" (CycleA -> CycleB -> CycleA)",
          "broken/prefabs/CycleA.json: /root/template: expected a template without errors, found \"CycleB\"",
          "broken/scenes/TemplateCycle.json: /objects/0/template: expected a template without errors, found "
          "\"CycleA\""}},
        {"ManyErrors",
         {"broken/scenes/ManyErrors.json: /lights: expected a key of a scene file (objects), found \"lights\"",
          "broken/scenes/ManyErrors.json: /objects/0/name: expected a string, found 5",
          "broken/scenes/ManyErrors.json: /objects/0/layer: expected a whole number from 0 to 31, found 32",
          "broken/scenes/ManyErrors.json: /objects/0/rotation: expected 3 numbers [x, y, z], found [0,90]",
          "broken/scenes/ManyErrors.json: /objects/1: expected an object entry {\"name\": ..., \"components\": [...]}, "
          "found \"not an object\"",
          "broken/scenes/ManyErrors.json: /objects/0/components/0/aims/1/spread: expected a number, found \"x\"",
          "broken/scenes/ManyErrors.json: /objects/0/components/0/count: expected a whole number, found 1.5",
          "broken/scenes/ManyErrors.json: /objects/0/components/0/stance: expected one of Standing, Crouching, Prone "
          "(or its number), found \"Lying\""}},
        {"Missing", {"broken/scenes/Missing.json: expected a file, found nothing there"}},
    };
    // The table is built on the first call and lives until the program ends, so the tests that
    // walk it share one copy and can hold references into it.
    return cases;
}

class BrokenFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        // The tests look for messages with log::contains, so lines captured earlier are dropped
        // first; otherwise a message from another test could satisfy a check here.
        log::clearCaptured();
        // The expected texts treat TestGauge and TestProbe as known types. Without registration
        // their components would be refused as unknown types, and the field errors in the table
        // would not appear.
        test::registerSchemaTestTypes();
    }
    // Constructed before SetUp runs, so the types are registered after the library exists but
    // before a test reads its first scene.
    AssetLibrary library{std::filesystem::path(DF_FIXTURE_DIR) / "broken"};
};

TEST_F(BrokenFilesTest, EachBrokenSceneGivesItsExactErrors) {
    for (const BrokenCase& c : brokenCases()) {
        // A refused scene comes back as a result that carries errors, so the loop goes on to the
        // next case. A scene that loaded by mistake would give an empty list and fail, since no
        // case expects zero errors.
        const auto result = library.scene(c.scene);
        std::vector<std::string> got;
        for (const LoadError& e : result.errors()) got.push_back(e.message());
        // Comparing whole lists fails on a missing, extra or reordered message, and EXPECT lets
        // one run show every case that differs.
        EXPECT_EQ(got, c.errors) << c.scene;
    }
}

TEST_F(BrokenFilesTest, EveryBrokenFixtureIsCovered) {
    // A fixture added without its expected errors would be a case that checks nothing.
    for (const auto& entry : std::filesystem::directory_iterator(library.directory() / "scenes")) {
        const std::string name = entry.path().stem().string();
        const bool listed = std::any_of(brokenCases().begin(), brokenCases().end(),
                                        [&](const BrokenCase& c) { return name == c.scene; });
        EXPECT_TRUE(listed) << name << " has no expected errors in the table";
    }
}

TEST_F(BrokenFilesTest, ABrokenSceneIsRefusedAndTheCurrentOneStays) {
    // Menu is registered as code, while the broken scenes are files that the world reaches by name
    // through the library's resolver. The library is a fixture member and so outlives this world.
    World world{WorldOptions{.sceneResolver = library.resolver()}};
    world.registerScene("Menu", [](World& w) { w.createObject("Menu root").addComponent<test::TestProbe>(); });
    ASSERT_TRUE(world.loadSceneNow("Menu"));
    // Kept to compare by address, because the name and the count alone would also match a Menu
    // that had been torn down and built again.
    GameObject* menuRoot = world.find("Menu root");
    // Leaves only what the refused load writes for the checks below.
    log::clearCaptured();

    // The bad speed sits in the second component of the first object, so a loader that built as it
    // read could already have made that object. The count of 1 further down shows that it did not
    // stay.
    EXPECT_FALSE(world.loadSceneNow("WrongValueType"));
    EXPECT_EQ(world.activeSceneName(), "Menu");
    EXPECT_EQ(world.find("Menu root"), menuRoot);
    EXPECT_EQ(world.objectCount(), 1u);
    // Two messages are wanted: the precise error from the file, and the note of which scene load
    // was refused.
    EXPECT_TRUE(log::contains("broken/scenes/WrongValueType.json: /objects/0/components/1/speed: expected a number, "
                              "found \"fast\""));
    EXPECT_TRUE(log::contains("scene load refused: \"WrongValueType\" does not load"));

    // The same through a load at the end of a frame; nothing of the scene's first, good object was built.
    world.loadScene("ManyErrors");
    // The request is carried out during this step, so the refusal has to be read from the state of
    // the world afterwards.
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneName(), "Menu");
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(BrokenFilesTest, BrokenTemplatesAreRefusedWhereverTheyAreUsed) {
    World world;
    // Null together with an object count of 0 shows that no part of the template was left in the
    // world.
    EXPECT_EQ(library.instantiate(world, "CycleA"), nullptr);
    EXPECT_EQ(world.objectCount(), 0u);
    // The error is logged against CycleB although CycleA was asked for, because CycleB holds the
    // link that leads back.
    EXPECT_TRUE(log::contains("broken/prefabs/CycleB.json: /root/children/0/template: expected a template that does "
                              "not contain itself, found \"CycleA\" (CycleA -> CycleB -> CycleA)"));
    EXPECT_TRUE(log::contains("template \"CycleA\" not instantiated: it does not load"));
    // Asked of the same library after the failure, so errors in one template must not spoil later
    // lookups of others.
    EXPECT_TRUE(library.prefab("Rifleman").ok()) << "a good template next to broken ones still loads";
}

} // namespace
} // namespace df
