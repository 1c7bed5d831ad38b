// seeds: assets/*.json assets/sound/*.json assets/anim/*.json assets/anim/clips/*.json assets/anim/animations/*.json
// The strict JSON reader under every game file: parseJson on the bytes, then the error-collecting reader
// walked over every value of a document that parsed, each of its one-value readers tried on each value.
#include "fuzz_support.h"
#include "platform/engine/json_reader.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

const std::string kFile = "assets/fuzz.json";

// Every error the reader files names the file and says what it expected.
void checkErrors(const std::vector<df::LoadError>& errors, std::size_t from) {
    for (std::size_t i = from; i < errors.size(); ++i) {
        DF_FUZZ_CHECK(errors[i].file == kFile, errors[i].message());
        DF_FUZZ_CHECK(!errors[i].expected.empty() && !errors[i].found.empty(), errors[i].message());
    }
}

// A one-value reader gives a value exactly when it files no error, and files at most one.
template <class Optional>
void checkRead(df::JsonReader& reader, std::size_t before, const Optional& got) {
    const std::size_t filed = reader.errorCount() - before;
    DF_FUZZ_CHECK(filed == (got ? 0u : 1u), "a reader gives a value or one error at " + reader.pointer());
    if (filed == 1)
        DF_FUZZ_CHECK(reader.errors().back().location == reader.pointer(), reader.errors().back().message());
}

void readOne(df::JsonReader& reader, const json& value) {
    std::size_t before = reader.errorCount();
    checkRead(reader, before, reader.readBool(value));
    before = reader.errorCount();
    checkRead(reader, before, reader.readInt(value));
    before = reader.errorCount();
    const auto small = reader.readInt(value, -3, 7);
    checkRead(reader, before, small);
    if (small) DF_FUZZ_CHECK(*small >= -3 && *small <= 7, "readInt keeps to its range");
    before = reader.errorCount();
    checkRead(reader, before, reader.readDouble(value));
    before = reader.errorCount();
    const auto f = reader.readFloat(value);
    checkRead(reader, before, f);
    if (f) {
        DF_FUZZ_CHECK(std::isfinite(*f), "readFloat gives a finite float");
        // The shortest decimal form reads back as the very same float.
        const json written = df::floatToJson(*f);
        DF_FUZZ_CHECK(written.is_number() && static_cast<float>(written.get<double>()) == *f,
                      "floatToJson of " + std::to_string(*f) + " gave " + written.dump());
    }
    before = reader.errorCount();
    checkRead(reader, before, reader.readString(value));
    before = reader.errorCount();
    checkRead(reader, before, reader.readName(value, "a name"));
    before = reader.errorCount();
    checkRead(reader, before, reader.readVec2(value));
    before = reader.errorCount();
    checkRead(reader, before, reader.readVec3(value));
    before = reader.errorCount();
    checkRead(reader, before, reader.readVec4(value));
    before = reader.errorCount();
    const bool object = reader.expectObject(value, "an object");
    DF_FUZZ_CHECK(object == value.is_object() && reader.errorCount() - before == (object ? 0u : 1u), reader.pointer());
    before = reader.errorCount();
    const bool array = reader.expectArray(value, "an array");
    DF_FUZZ_CHECK(array == value.is_array() && reader.errorCount() - before == (array ? 0u : 1u), reader.pointer());
    before = reader.errorCount();
    reader.onlyKeys(value, {"name", "type", "", "a/b~c"}, "a known key");
    if (object) {
        std::size_t unknown = 0;
        for (const auto& [key, item] : value.items())
            unknown += key != "name" && key != "type" && !key.empty() && key != "a/b~c";
        DF_FUZZ_CHECK(reader.errorCount() - before == unknown, "onlyKeys files one error per unknown key");
    }
    const std::string shown = df::describeJson(value);
    DF_FUZZ_CHECK(!shown.empty(), "describeJson shows something");
}

// Visits every value with the reader stepped to it. The reader's pointer must lead back to that very value,
// and a step must put the pointer back as it was.
void walk(df::JsonReader& reader, const json& root, const json& value, std::vector<df::LoadError>& errors) {
    const json::json_pointer pointer(reader.pointer());
    DF_FUZZ_CHECK(&root.at(pointer) == &value, "the pointer " + reader.pointer() + " leads to its value");
    readOne(reader, value);
    checkErrors(errors, 0);
    errors.clear(); // the value's own errors are checked; keep memory flat on big documents
    const std::string here = reader.pointer();
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            {
                auto step = reader.at(key);
                walk(reader, root, item, errors);
            }
            DF_FUZZ_CHECK(reader.pointer() == here, "a step into " + df::jsonQuote(key) + " is undone");
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            {
                auto step = reader.at(i);
                walk(reader, root, value[i], errors);
            }
            DF_FUZZ_CHECK(reader.pointer() == here, "a step into index " + std::to_string(i) + " is undone");
        }
    }
}

std::size_t depthOf(const json& value) {
    std::size_t deepest = 0;
    if (value.is_structured()) {
        for (const json& item : value) deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    df::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = df::parseJson(text, kFile);
    if (!parsed) {
        DF_FUZZ_CHECK(!parsed.errors().empty(), "a refused document says why");
        checkErrors(parsed.errors(), 0);
        df::fuzz::forgetLog();
        return 0;
    }
    const json& document = *parsed;
    DF_FUZZ_CHECK(depthOf(document) <= df::kMaxJsonDepth, "nothing deeper than the limit parses");

    // What the game writes back (the inspector, saved copies) reads in again as the same document.
    const std::string written = document.dump();
    auto again = df::parseJson(written, kFile);
    DF_FUZZ_CHECK(again.ok(), "the dump of a document parses: " + written.substr(0, 200));
    DF_FUZZ_CHECK(*again == document, "the dump of a document parses to the same document");

    std::vector<df::LoadError> errors;
    df::JsonReader reader(kFile, errors);
    walk(reader, document, document, errors);
    DF_FUZZ_CHECK(reader.pointer().empty(), "the walk ends where it started");
    {
        // A jump elsewhere and back.
        auto jump = reader.atPointer("/somewhere/else");
        DF_FUZZ_CHECK(reader.pointer() == "/somewhere/else", "atPointer replaces the pointer");
    }
    DF_FUZZ_CHECK(reader.pointer().empty(), "atPointer puts the pointer back");
    df::fuzz::forgetLog();
    return 0;
}
