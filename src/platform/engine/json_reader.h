// Strict JSON reading for the game's files: parsing that refuses duplicate keys and reports line and
// column, and a reader that walks a document collecting every error at its JSON pointer.
#pragma once

#include "platform/engine/field_rules.h"
#include "platform/engine/load_error.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace df {

// Arrays and objects inside one another, counting the outermost as 1. Everything that walks a document
// (the readers, dumping, copying) recurses once per level, so deeper text is refused before it is parsed.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses a whole document. Malformed text, or text nested deeper than kMaxJsonDepth, gives one error at
// "line L, column C"; every duplicate key and every number too large for a double is an error at its pointer.
Result<nlohmann::json> parseJson(std::string_view text, const std::string& file);
// The largest file readJsonFile takes: the game's own files are a few hundred KiB at most, and a document in
// memory takes several times its text.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 16u << 20;

// Reads and parses a file of at most kMaxJsonFileBytes; `file` is the name errors show.
Result<nlohmann::json> readJsonFile(const std::filesystem::path& path, const std::string& file);

// A value as an error message shows it: strings quoted, numbers as written, short arrays and objects in
// full, long ones by their size (found without writing out more than the short form).
std::string describeJson(const nlohmann::json& value);

// A string as JSON writes it: in double quotes, escaped.
std::string jsonQuote(std::string_view text);

// RFC 6901: "~" becomes "~0" and "/" becomes "~1".
std::string pointerToken(std::string_view key);

// Walks one document, keeping the JSON pointer of the value being read, and collects errors there.
class JsonReader {
public:
    JsonReader(std::string file, std::vector<LoadError>& errors) : m_file(std::move(file)), m_errors(&errors) {}
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;
    virtual ~JsonReader() = default;

    const std::string& file() const { return m_file; }
    const std::string& pointer() const { return m_pointer; }
    std::size_t errorCount() const { return m_errors->size(); }
    const std::vector<LoadError>& errors() const { return *m_errors; }

    // An error at the current pointer.
    void fail(std::string expected, std::string found);
    void fail(std::string expected, const nlohmann::json& found) { fail(std::move(expected), describeJson(found)); }
    void fail(std::string expected, const char* found) { fail(std::move(expected), std::string(found)); }
    // An error found elsewhere (in a file this one uses), kept with the others.
    void addError(LoadError error) { m_errors->push_back(std::move(error)); }

    // Steps into a key or an index for as long as the returned guard lives.
    class [[nodiscard]] Step {
    public:
        Step(Step&& other) noexcept
            : m_reader(other.m_reader), m_length(other.m_length), m_previous(std::move(other.m_previous)) {
            other.m_reader = nullptr;
        }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        Step& operator=(Step&&) = delete;
        ~Step() {
            if (!m_reader) return;
            if (m_previous) {
                m_reader->m_pointer = std::move(*m_previous);
            } else {
                m_reader->m_pointer.resize(m_length);
            }
        }

    private:
        friend class JsonReader;
        Step(JsonReader& reader, std::size_t length, std::optional<std::string> previous = std::nullopt)
            : m_reader(&reader), m_length(length), m_previous(std::move(previous)) {}
        JsonReader* m_reader;
        std::size_t m_length;                  // a step into a child only shortens the pointer again
        std::optional<std::string> m_previous; // a jump to another place puts the old pointer back
    };
    Step at(std::string_view key);
    Step at(std::size_t index);
    // Replaces the whole pointer (for values whose place was recorded earlier).
    Step atPointer(const std::string& pointer);

    // Each key of `object` that is not in `allowed` is an error at that key: "expected <what> (a, b, c)".
    void onlyKeys(const nlohmann::json& object, std::span<const std::string_view> allowed, std::string_view what);
    void onlyKeys(const nlohmann::json& object, std::initializer_list<std::string_view> allowed,
                  std::string_view what) {
        onlyKeys(object, std::span<const std::string_view>(allowed.begin(), allowed.size()), what);
    }

    // Readers of one value at the current pointer; each reports what it expected and returns empty on a
    // mismatch.
    bool expectObject(const nlohmann::json& value, std::string_view what);
    bool expectArray(const nlohmann::json& value, std::string_view what);
    std::optional<bool> readBool(const nlohmann::json& value);
    // A whole number within [low, high]; 3.0 is not one.
    std::optional<int> readInt(const nlohmann::json& value, int low = std::numeric_limits<int>::min(),
                               int high = std::numeric_limits<int>::max());
    std::optional<double> readDouble(const nlohmann::json& value);
    // A number that a float holds without overflowing.
    std::optional<float> readFloat(const nlohmann::json& value);
    std::optional<std::string> readString(const nlohmann::json& value);
    // A string that is not empty.
    std::optional<std::string> readName(const nlohmann::json& value, std::string_view what);
    // An array of exactly N numbers, as [x, y, z] or [r, g, b, a].
    std::optional<glm::vec2> readVec2(const nlohmann::json& value);
    std::optional<glm::vec3> readVec3(const nlohmann::json& value);
    std::optional<glm::vec4> readVec4(const nlohmann::json& value);
    // A value just read, kept when it keeps `rule`; else an error with the rule's text, showing `found`.
    template <class V>
    std::optional<V> checked(std::optional<V> value, const FieldRule<V>& rule, const nlohmann::json& found) {
        if (!value) return value;
        if (std::optional<std::string> expected = rule(*value)) {
            fail(std::move(*expected), found);
            return std::nullopt;
        }
        return value;
    }

private:
    bool readFloats(const nlohmann::json& value, float (&out)[4], int count, const char* expected);

    std::string m_file;
    std::string m_pointer;
    std::vector<LoadError>* m_errors;
};

// A float as JSON with its shortest exact decimal form (0.1f writes as 0.1, not 0.10000000149011612).
nlohmann::json floatToJson(float value);

} // namespace df
