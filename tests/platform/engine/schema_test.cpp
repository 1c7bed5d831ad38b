// The schema: registration, inherited fields and operations, strict reading of every field kind, writing
// them back for the inspector, arguments and operations.
#include "platform/engine/assert.h"
#include "platform/engine/log.h"
#include "platform/engine/schema_test_types.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace df {
namespace {

using nlohmann::json;
using test::TestGauge;
using test::TestProbe;
using test::TestSentry;

// Turns errors into plain text in the order reported, so one comparison covers their number, order
// and wording.
std::vector<std::string> messages(const std::vector<LoadError>& errors) {
    std::vector<std::string> out;
    for (const LoadError& e : errors) out.push_back(e.message());
    return out;
}

// Checks field values of a type as a scene would, with no references or asset folder to look in.
std::vector<std::string> checkFields(const TypeInfo& type, const json& values) {
    // The check adds to this list and carries on, so a single call can report several mistakes. No
    // component is needed, as nothing is stored.
    std::vector<LoadError> errors;
    FieldCheck check("probe.json", errors);
    type.checkFields(values, check);
    return messages(errors);
}

// Fields with rules beyond their kinds: the shared limits, and one of its own on a whole list.
class TestRuled : public Behaviour {
    DF_TYPE(TestRuled)
public:
    // Lists the fields when the type is registered, each with a rule as its last argument. A rule
    // returns nothing to accept a value, or the words that follow "expected" in the error message.
    static void describe(TypeBuilder<TestRuled>& type) {
        type.field("reach", &TestRuled::reach, rules::length())
            .field("spot", &TestRuled::spot, rules::position())
            .field("count", &TestRuled::count, rules::whole(1, 5))
            .field("counts", &TestRuled::counts, [](const std::vector<int>& v) -> std::optional<std::string> {
                // The rule sees the whole list at once. For example 4, 4, 4 adds up to 12 and is
                // refused, while 4 and 6 give 10 and pass; an empty list adds up to 0 and passes.
                int sum = 0;
                for (int n : v) sum += n;
                if (sum <= 10) return std::nullopt;
                return "counts adding up to at most 10";
            });
    }
    float reach = 1.0f;
    glm::vec3 spot{0.0f};
    int count = 1;
    std::vector<int> counts;
};

// Fixture with a fresh world and an empty log for each test. The type registry is global and
// outlives them, so types registered by one test are still there for the next in the same run.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        test::registerSchemaTestTypes();
    }
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
};

TEST_F(SchemaTest, RegisteredTypesAreFoundByNameAndByInstance) {
    test::registerSchemaTestTypes(); // a second time changes nothing
    const TypeRegistry& registry = TypeRegistry::global();
    const TypeInfo* probe = registry.find("TestProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe, TestProbe::staticTypeInfo());
    // Registering the same type under the same name again hands back the existing entry, so
    // pointers to type information stay valid.
    EXPECT_EQ(&TypeRegistry::global().component<TestProbe>("TestProbe"), probe);

    GameObject& object = world.createObject("o");
    EXPECT_EQ(object.addComponent<TestProbe>().typeInfo(), probe);
    EXPECT_EQ(object.addComponent<TestSentry>().typeInfo(), registry.find("TestSentry"));
    // A component can be used without being registered. It then has no type information, and code
    // that reads it has to allow for null.
    EXPECT_EQ(object.addComponent<test::TestUnlisted>().typeInfo(), nullptr);

    std::unique_ptr<Component> made = probe->create();
    EXPECT_NE(dynamic_cast<TestProbe*>(made.get()), nullptr);
    EXPECT_TRUE(probe->isComponent());
    EXPECT_FALSE(registry.find("TestAim")->isComponent());
    // TestAim is a record that lives inside other types, not a component, so there is nothing for
    // create to make.
    EXPECT_EQ(registry.find("TestAim")->create(), nullptr);
}

TEST_F(SchemaTest, DerivedTypesInheritFieldsAndOperationsBaseFirst) {
    const TypeInfo& probe = *TestProbe::staticTypeInfo();
    const TypeInfo& sentry = *TestSentry::staticTypeInfo();
    EXPECT_TRUE(sentry.isA(probe));
    EXPECT_FALSE(probe.isA(sentry));
    EXPECT_FALSE(sentry.isA(*TestGauge::staticTypeInfo()));

    const auto fields = sentry.fields();
    // The sentry adds just one field of its own, range. Base fields come first, which puts flag at
    // the front and range at the back.
    ASSERT_EQ(fields.size(), probe.fields().size() + 1);
    EXPECT_EQ(fields.front()->name(), "flag");
    EXPECT_EQ(fields.back()->name(), "range");
    // An inherited field still belongs to the type that declared it and is not copied for the
    // derived one.
    EXPECT_EQ(&sentry.field("count")->owner(), &probe);
    EXPECT_EQ(sentry.operationNames(), "ping, setCount, setSpeed, setFlag, setLabel, alarm");

    // An inherited field reads into the derived instance.
    GameObject& object = world.createObject("o");
    auto& s = object.addComponent<TestSentry>();
    std::vector<LoadError> errors;
    FieldRead read("sentry.json", errors);
    // Both keys go through the sentry's type information, although count is declared by the base.
    sentry.readFields(s, json{{"count", 4}, {"range", 2.5}}, read);
    EXPECT_TRUE(errors.empty()) << describe(errors);
    EXPECT_EQ(s.count, 4);
    EXPECT_FLOAT_EQ(s.range, 2.5f);
    // Inherited operations are found on the derived type as well and act on the derived instance.
    sentry.operation("setCount")->invoke(s, Argument(9));
    EXPECT_EQ(s.count, 9);
}

TEST_F(SchemaTest, EveryValueKindReadsAndWritesBack) {
    // The values are compared exactly after the round trip. Numbers such as 2.5 and 0.25 have
    // exact float forms; 0.1 does not, so it would come back as about 0.100000001 if it passed
    // through a float.
    const json values = {
        {"flag", true},           {"count", -12},
        {"stance", "Crouching"},  {"speed", 2.5},
        {"precise", 0.1},         {"label", "mark \"one\""},
        {"nextScene", "Squad"},   {"size", {1.5, -2}},
        {"offset", {0.25, 0, 8}}, {"tint", {1, 0.5, 0, 1}},
        {"spawn", "Soldier"},     {"aim", {{"spread", 0.5}, {"rounds", 6}}},
        {"counts", {3, 1, 2}},    {"aims", json::array({json{{"rounds", 1}}, json{{"spread", 4}}})},
    };
    GameObject& object = world.createObject("o");
    auto& probe = object.addComponent<TestProbe>();
    std::vector<LoadError> errors;
    FieldRead read("probe.json", errors);
    TestProbe::staticTypeInfo()->readFields(probe, values, read);
    ASSERT_TRUE(errors.empty()) << describe(errors);

    EXPECT_EQ(probe.stance, test::Stance::Crouching);
    EXPECT_EQ(probe.offset, glm::vec3(0.25f, 0.0f, 8.0f));
    EXPECT_EQ(probe.aims.size(), 2u);
    EXPECT_FLOAT_EQ(probe.aims[1].spread, 4.0f);
    // The first record names only rounds, so its spread stays at the default of 1.
    EXPECT_EQ(probe.aims[0].spread, 1.0f) << "a record keeps the defaults of fields it does not name";

    json written = inspect(probe);
    for (const auto& [key, value] : values.items()) {
        // These two name only some of a record's fields, while writing adds the rest, so they are
        // compared separately below.
        if (key == "aim" || key == "aims") continue;
        // JSON numbers compare by value, so a whole number given in the file equals the same
        // number written back as a float.
        EXPECT_EQ(written[key], values[key]) << key;
    }
    // Records are written whole, their defaults included.
    EXPECT_EQ(written["aim"], (json{{"spread", 0.5}, {"rounds", 6}, {"focus", nullptr}}));
    EXPECT_EQ(written["aims"], json::parse(R"([{"spread": 1, "rounds": 1, "focus": null},
                                               {"spread": 4, "rounds": 0, "focus": null}])"));
    EXPECT_EQ(written["target"], nullptr);
    EXPECT_EQ(written["onHit"], json::array());
    // Equal sizes mean that fields missing from the input, such as turn and target, are written
    // too.
    EXPECT_EQ(written.size(), TestProbe::staticTypeInfo()->fields().size());
}

TEST_F(SchemaTest, RotationsAndEnumNumbersReadAsFilesWriteThem) {
    GameObject& object = world.createObject("o");
    auto& probe = object.addComponent<TestProbe>();
    std::vector<LoadError> errors;
    FieldRead read("probe.json", errors);
    // A rotation is given as three angles in degrees and stored as a quaternion. The 5 is the
    // enum's own number for Prone, not a position in the list of names.
    TestProbe::staticTypeInfo()->readFields(probe, json{{"turn", {0, 90, 0}}, {"stance", 5}}, read);
    ASSERT_TRUE(errors.empty()) << describe(errors);
    // For unit quaternions a dot product of 1 means the same rotation, which avoids comparing four
    // rounded components.
    EXPECT_NEAR(glm::dot(probe.turn, fromEuler({0, 90, 0})), 1.0f, 1e-6f);
    const json written = inspect(probe);
    EXPECT_EQ(written["stance"], "Prone") << "a number in the file is written back by its name";
    ASSERT_EQ(written["turn"].size(), 3u);
    // The angle has been through a quaternion and back, hence a wider tolerance than for values
    // stored directly.
    EXPECT_NEAR(written["turn"][1].get<double>(), 90.0, 1e-3);
}

TEST_F(SchemaTest, BadValuesAreReportedAtTheirPointers) {
    const TypeInfo& probe = *TestProbe::staticTypeInfo();
    // Pairs the field values of one component with the full list of messages they should cause, so
    // an extra message fails a case as well.
    struct Case {
        json values;
        std::vector<std::string> errors;
    };
    // Reading is strict about kind and range. A 2.0 is refused for an int although its value is
    // whole, 3000000000 is above the int limit of 2147483647, and 1e300 is above the largest
    // float, about 3.4e38. Errors inside lists and records carry the full pointer, as in
    // /aims/0/rounds. In the last case count is reported before sped because JSON objects keep
    // their keys sorted.
    const std::vector<Case> cases = {
        {{{"flag", 1}}, {"probe.json: /flag: expected true or false, found 1"}},
        {{{"count", 2.0}}, {"probe.json: /count: expected a whole number, found 2.0"}},
        {{{"count", 3000000000u}}, {"probe.json: /count: expected a whole number, found 3000000000"}},
        {{{"speed", "fast"}}, {"probe.json: /speed: expected a number, found \"fast\""}},
        {{{"speed", 1e300}}, {"probe.json: /speed: expected a number within the range of a float, found 1e+300"}},
        {{{"stance", "Lying"}},
         {"probe.json: /stance: expected one of Standing, Crouching, Prone (or its number), found \"Lying\""}},
        {{{"stance", 3}}, {"probe.json: /stance: expected one of Standing, Crouching, Prone (or its number), found 3"}},
        {{{"offset", {1, 2}}}, {"probe.json: /offset: expected 3 numbers [x, y, z], found [1,2]"}},
        {{{"tint", {1, 1, "1", 1}}}, {"probe.json: /tint: expected 4 numbers [x, y, z, w], found [1,1,\"1\",1]"}},
        {{{"label", nullptr}}, {"probe.json: /label: expected a string, found null"}},
        {{{"spawn", "../secrets"}},
         {"probe.json: /spawn: expected the name of a template under prefabs/ or null, found \"../secrets\""}},
        {{{"target", "@player"}},
         {"probe.json: /target: expected a value without references (they belong in scene and template files), "
          "found \"@player\""}},
        {{{"counts", {1, "two", 3}}}, {"probe.json: /counts/1: expected a whole number, found \"two\""}},
        {{{"aim", {{"spred", 1}}}},
         {"probe.json: /aim/spred: expected a field of TestAim (spread, rounds, focus), found \"spred\""}},
        {{{"aims", {json{{"rounds", "x"}}}}}, {"probe.json: /aims/0/rounds: expected a whole number, found \"x\""}},
        {{{"onHit", {{"op", "ping"}}}},
         {"probe.json: /onHit: expected a list of bindings [{\"target\": \"@id:Type\", \"op\": \"name\"}], found "
          "{\"op\":\"ping\"}"}},
        {{{"sped", 1}, {"count", "x"}},
         {"probe.json: /count: expected a whole number, found \"x\"",
          "probe.json: /sped: expected a field of TestProbe (flag, count, stance, speed, precise, label, nextScene, "
          "size, offset, tint, turn, target, partner, spawn, onHit, aim, counts, waypoints, aims), found \"sped\""}},
    };
    // An EXPECT keeps going after a failure, so one run shows all the cases that fail, each with
    // its input.
    for (const Case& c : cases) EXPECT_EQ(checkFields(probe, c.values), c.errors) << c.values.dump();
}

TEST_F(SchemaTest, ARuleRefusesAValueWhenCheckedAndWhenReadAlike) {
    // This type is registered here, as only this test uses it. A second run in the same process
    // gets the existing entry back.
    const TypeInfo& type = TypeRegistry::global().component<TestRuled>("TestRuled");
    // Each value has the right kind and breaks only its rule: -1e6 is below -65536, 7e4 is too far
    // out on one axis, 0 is below 1, and the list adds up to 12.
    const json bad = {{"reach", -1e6}, {"spot", {0, 7e4, 0}}, {"count", 0}, {"counts", {4, 4, 4}}};
    // The messages are in alphabetical order of the keys, not in the order given above, because
    // JSON objects are sorted by key.
    const std::vector<std::string> expected = {
        "probe.json: /count: expected a whole number from 1 to 5, found 0",
        "probe.json: /counts: expected counts adding up to at most 10, found [4,4,4]",
        "probe.json: /reach: expected a length from -65536 to 65536 m, found -1000000.0",
        "probe.json: /spot: expected a position within 65536 m of the origin on each axis, found [0,70000.0,0]",
    };
    EXPECT_EQ(checkFields(type, bad), expected);

    GameObject& object = world.createObject("o");
    auto& ruled = object.addComponent<TestRuled>();
    // A list that is not empty beforehand, so that leaving the field alone can be told apart from
    // clearing it.
    ruled.counts = {1};
    std::vector<LoadError> errors;
    FieldRead read("probe.json", errors);
    type.readFields(ruled, bad, read);
    // Checking without an instance and reading into one must give the same messages, or a file
    // could pass its check and then fail while being built.
    EXPECT_EQ(messages(errors), expected);
    EXPECT_FLOAT_EQ(ruled.reach, 1.0f) << "a refused value leaves the field as it was";
    EXPECT_EQ(ruled.spot, glm::vec3(0.0f));
    EXPECT_EQ(ruled.count, 1);
    EXPECT_EQ(ruled.counts, std::vector<int>{1});

    // The rule runs on the value as read: a mistake of kind is reported once, by the kind.
    EXPECT_EQ(checkFields(type, json{{"count", "x"}}),
              std::vector<std::string>{"probe.json: /count: expected a whole number, found \"x\""});
    // These values sit right on the limits, which are inclusive: 65536 in both directions, 5 as
    // the largest count, and 4 plus 6 making 10.
    const json good = {{"reach", -65536}, {"spot", {65536, 0, -65536}}, {"count", 5}, {"counts", {4, 6}}};
    EXPECT_TRUE(checkFields(type, good).empty());
    type.readFields(ruled, good, read);
    // The reader still adds to the same list, so it should hold the earlier four messages and
    // nothing new.
    EXPECT_EQ(messages(errors), expected) << "no more errors";
    EXPECT_FLOAT_EQ(ruled.reach, -65536.0f);
    EXPECT_EQ(ruled.spot, glm::vec3(65536, 0, -65536));
    EXPECT_EQ(ruled.count, 5);
    EXPECT_EQ(ruled.counts, (std::vector<int>{4, 6}));
}

TEST_F(SchemaTest, RecordsReadStrictlyFromAnyJson) {
    test::Aim aim;
    // The value for rounds is valid, but spread is not, and the record takes neither.
    EXPECT_EQ(messages(readRecord(aim, json{{"spread", "wide"}, {"rounds", 2}}, "aim.json")),
              (std::vector<std::string>{"aim.json: /spread: expected a number, found \"wide\""}));
    EXPECT_EQ(aim.rounds, 0) << "a record with errors is left as it was";
    // The mistake is in the whole value, so the message has no pointer between the file name and
    // the text.
    EXPECT_EQ(messages(readRecord(aim, json::array(), "aim.json")),
              (std::vector<std::string>{"aim.json: expected an object of TestAim fields, found []"}));

    test::ScopedAim scoped;
    // A derived record reads its own field and the inherited ones from one flat object.
    EXPECT_TRUE(readRecord(scoped, json{{"zoom", 4}, {"spread", 0.5}, {"rounds", 3}}, "scoped.json").empty());
    EXPECT_FLOAT_EQ(scoped.zoom, 4.0f);
    EXPECT_FLOAT_EQ(scoped.spread, 0.5f);
    EXPECT_EQ(scoped.rounds, 3);
    EXPECT_EQ(writeRecord(scoped), (json{{"spread", 0.5}, {"rounds", 3}, {"focus", nullptr}, {"zoom", 4}}));
}

TEST_F(SchemaTest, InspectorShowsReferencesAsPaths) {
    GameObject& root = world.createObject("Root");
    GameObject& child = world.createObject("Child", &root);
    auto& probe = root.addComponent<TestProbe>();
    auto& other = child.addComponent<TestSentry>();
    probe.target = &child;
    probe.partner = &other;
    // Holds an object and an empty reference, to show that the empty one is written as null and
    // not left out.
    probe.waypoints = {&root, nullptr};
    probe.aim.focus = &child;
    const json written = inspect(probe);
    EXPECT_EQ(written["target"], "Root/Child");
    // A component reference adds the type after a colon. The field holds a TestProbe reference,
    // but the name written is that of the actual component, TestSentry.
    EXPECT_EQ(written["partner"], "Root/Child:TestSentry");
    // Two plain values in braces make a JSON array. Only a list made up of pairs that each start
    // with a string becomes an object.
    EXPECT_EQ(written["waypoints"], (json{"Root", nullptr}));
    EXPECT_EQ(written["aim"]["focus"], "Root/Child");
    // Without type information there are no fields to list, so the result is null and not an empty
    // object.
    EXPECT_EQ(inspect(root.addComponent<test::TestUnlisted>()), nullptr);
}

TEST(Argument, ConvertsToWhatAnOperationTakes) {
    struct Case {
        Argument given;
        ArgumentKind wanted;
        // Empty means the conversion is refused. That differs from a result holding an empty
        // argument, which is what an operation without a parameter gets.
        std::optional<Argument> result;
    };
    // Floats round to the nearest whole number with halves away from zero, so 2.6 becomes 3 and
    // -2.5 becomes -3. A missing argument becomes the zero value of the wanted kind. Text and
    // numbers are not converted into each other: even "3" is refused as an int.
    const std::vector<Case> cases = {
        {Argument(2.6f), ArgumentKind::Int, Argument(3)},      {Argument(-2.5f), ArgumentKind::Int, Argument(-3)},
        {Argument(true), ArgumentKind::Float, Argument(1.0f)}, {Argument(0), ArgumentKind::Bool, Argument(false)},
        {Argument(7), ArgumentKind::Float, Argument(7.0f)},    {Argument(), ArgumentKind::Int, Argument(0)},
        {Argument(), ArgumentKind::String, Argument("")},      {Argument("x"), ArgumentKind::None, Argument()},
        {Argument("x"), ArgumentKind::String, Argument("x")},  {Argument("3"), ArgumentKind::Int, std::nullopt},
        {Argument(3), ArgumentKind::String, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.given.convertedTo(c.wanted), c.result)
            << c.given.toJson().dump() << " as " << argumentKindName(c.wanted);
    }
}

TEST_F(SchemaTest, OperationsConvertTheirArgumentOrRefuseIt) {
    GameObject& object = world.createObject("o");
    auto& probe = object.addComponent<TestProbe>();
    const TypeInfo& type = *TestProbe::staticTypeInfo();
    // The float is rounded to fit, so 4.4 arrives as 4.
    type.operation("setCount")->invoke(probe, Argument(4.4f));
    type.operation("setFlag")->invoke(probe, Argument(1));
    // An operation without a parameter drops what it is given and still runs.
    type.operation("ping")->invoke(probe, Argument("ignored"));
    // No conversion leads from a number to a string, so the call is skipped: the label stays empty
    // and the log says why.
    type.operation("setLabel")->invoke(probe, Argument(3));
    EXPECT_EQ(probe.count, 4);
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.pings, 1);
    EXPECT_EQ(probe.label, "");
    EXPECT_TRUE(log::contains("operation setLabel takes a string, not a whole number: call skipped"));

    // Operations on whole objects are looked up here by name and not through a component's type
    // information.
    const OperationInfo* setActive = OperationInfo::objectOperation("SetActive");
    ASSERT_NE(setActive, nullptr);
    EXPECT_EQ(setActive->argument(), ArgumentKind::Bool);
    setActive->invoke(object, Argument(false));
    EXPECT_FALSE(object.activeSelf());
    // Invoked without a value. The object goes away at the next step, which is why the count is
    // read after it.
    OperationInfo::objectOperation("Destroy")->invoke(object);
    world.step(0.02f);
    EXPECT_EQ(world.objectCount(), 0u);
    // An unknown name gives null and no error, so callers have to check the result.
    EXPECT_EQ(OperationInfo::objectOperation("Explode"), nullptr);
}

// Registration mistakes stop at the registering code, with a log line saying which.
struct BadAsset : Behaviour {
    DF_TYPE(BadAsset)
    std::string sprite;
};
// A different class from TestProbe, used below to claim a name that is already taken.
struct SecondProbe : Behaviour {
    DF_TYPE(SecondProbe)
};

TEST_F(SchemaTest, RegistrationMistakesAreRefused) {
    // The handler throws, which turns a failed assertion into something EXPECT_THROW can catch and
    // leaves the registration at that point. The previous handler is kept so it can be put back.
    const AssertHandler previous =
        setAssertHandler([](const char*, const char* message, const char*, int) { throw std::logic_error(message); });
    TypeRegistry& registry = TypeRegistry::global();
    // The field names an asset kind that has to be registered before a type can use it.
    EXPECT_THROW(registry.component<BadAsset>(
                     "TestBadAsset", [](TypeBuilder<BadAsset>& t) { t.asset("sprite", &BadAsset::sprite, "no-such-kind"); }),
                 std::logic_error);
    // The newest log line is read, and only part of it is compared, so the wording around it may
    // change.
    EXPECT_THAT(log::captured().back().text,
                ::testing::HasSubstr("names the asset kind \"no-such-kind\", which nothing registered"));
    // A name may be registered repeatedly for one type, but not for two, since files refer to
    // types by name and could not tell them apart.
    EXPECT_THROW(registry.component<SecondProbe>("TestProbe"), std::logic_error);
    EXPECT_EQ(log::captured().back().text, "type registration: two different types are registered as TestProbe");
    // Put back before leaving, so that a failed assertion in a later test does not throw from this
    // handler.
    setAssertHandler(previous);
}

} // namespace
} // namespace df
