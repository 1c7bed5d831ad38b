// Strict JSON parsing and the error-collecting reader.
#include "platform/engine/json_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace df {
namespace {

using nlohmann::json;

// The parser's place while it reads, so that a duplicate key can be reported at its pointer.
struct Frame {
    // Chooses how the frame names its current child: by `key` in an object, by `next` in an array.
    bool object = false;
    // Keys met so far in this object, kept to notice one that comes again.
    std::set<std::string> keys;
    // The latest key read, which stays the name of the child until the next key arrives.
    std::string key;
    std::size_t next = 0; // arrays: index of the next element
};

// Leaves out the innermost frame, so the result points at the container being read. An array has
// already counted the child that was opened, hence next - 1: inside the first object of {"a":
// [{"b": 1}]} the result is "/a/0".
std::string framesPointer(const std::vector<Frame>& frames) {
    std::string pointer;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        // A frame's token is the place of the child being read inside it.
        const Frame& f = frames[i];
        pointer += "/" + (f.object ? pointerToken(f.key) : std::to_string(f.next - 1));
    }
    return pointer;
}

// The pointer of the value the parser is reading now, before it has been handed over: the innermost
// frame's key, or the index its next element gets.
std::string pendingValuePointer(const std::vector<Frame>& frames) {
    // No open container means the value is the whole document, whose pointer is empty.
    if (frames.empty()) return "";
    const Frame& top = frames.back();
    // Here `next` is used as it stands, since the value has not been counted yet: in [1, 1e999]
    // one element is done, so the failing one is "/1".
    return framesPointer(frames) + "/" + (top.object ? pointerToken(top.key) : std::to_string(top.next));
}

// "line L, column C" of the first bracket that opens a level beyond kMaxJsonDepth, or nothing. Brackets
// inside strings do not count; the text need not be well-formed (the parser reports that).
std::optional<std::string> tooDeepAt(std::string_view text) {
    std::size_t depth = 0;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Comes before the string test so that a raw line break inside a string, though not valid
        // JSON, still advances the line count.
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
            continue;
        }
        if (inString) {
            // Skips the escaped character, so that \" doesn't end the string. A line break after
            // the backslash is left for the next turn to count.
            if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly kMaxJsonDepth levels pass; the bracket opening one more is reported. Columns
            // count bytes from 1.
            if (++depth > kMaxJsonDepth)
                return "line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// The number in nlohmann's "number overflow parsing '1e999'", or the whole message.
std::string overflowedNumber(const std::string& what) {
    const auto open = what.find('\'');
    const auto close = what.rfind('\'');
    // Also covers a single quote mark, where both searches find the same place.
    if (open == std::string::npos || close <= open) return what;
    return what.substr(open + 1, close - open - 1);
}

// Writes `value` as dump() would into `out` for as long as `out` stays within `limit` characters; false
// as soon as it would not, having written at most a few characters past it.
bool dumpWithin(const nlohmann::json& value, std::string& out, std::size_t limit) {
    // Recurses once per level of nesting. The limit is tested before each child, so a huge
    // container is left early instead of being written out whole.
    switch (value.type()) {
    case json::value_t::array: {
        out += '[';
        bool first = true;
        for (const json& item : value) {
            if (!first) out += ',';
            first = false;
            if (out.size() > limit || !dumpWithin(item, out, limit)) return false;
        }
        out += ']';
        break;
    }
    case json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ',';
            first = false;
            if (out.size() + key.size() > limit) return false;
            out += jsonQuote(key);
            out += ':';
            if (out.size() > limit || !dumpWithin(item, out, limit)) return false;
        }
        out += '}';
        break;
    }
    case json::value_t::string:
        // Written form is never shorter than the string itself, so an overlong one is refused
        // before the work of escaping it.
        if (out.size() + value.get_ref<const std::string&>().size() > limit) return false;
        out += value.dump();
        break;
    default: out += value.dump(); break;
    }
    return out.size() <= limit;
}

// nlohmann's message reads "[json.exception.parse_error.101] parse error at line 3, column 12: what";
// this keeps "line 3, column 12" and "what".
void splitParseMessage(const std::string& what, std::string& location, std::string& detail) {
    const auto at = what.find(" at line ");
    // Searched from the position on, so that an earlier ": " in the message cannot be taken for
    // the end of the location.
    const auto colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
    if (colon == std::string::npos) {
        // A message of another shape is kept whole as the detail, with no location.
        location.clear();
        detail = what;
        return;
    }
    // Adding 4 skips " at " and leaves the location starting with "line"; adding 2 below skips the
    // colon and its blank.
    location = what.substr(at + 4, colon - at - 4);
    detail = what.substr(colon + 2);
}

} // namespace

// Lets the JSON library do the escaping, so a quote mark or a line break in the text cannot break
// up a message.
std::string jsonQuote(std::string_view text) { return json(std::string(text)).dump(); }

// Escapes a key for use in a JSON Pointer, where "/" separates tokens: "a/b~c" becomes "a~1b~0c".
// Going through the key once keeps the "~" of a new "~1" from being escaped again.
std::string pointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// The depth is tested first, then the parser runs with a callback that follows its place in
// `frames`. Duplicate keys are collected and parsing goes on, so several can be reported together;
// a syntax error is returned alone. The document is returned only when no error was collected.
Result<json> parseJson(std::string_view text, const std::string& file) {
    std::vector<LoadError> errors;
    std::vector<Frame> frames;
    // Counts a new element of the innermost array. Containers are counted when they open and plain
    // values when they are complete, so each element counts once; the order in the start events
    // matters, as the parent must be counted before the child's frame is pushed.
    auto beginChild = [&frames] {
        if (!frames.empty() && !frames.back().object) ++frames.back().next;
    };
    auto callback = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            beginChild();
            frames.emplace_back();
            frames.back().object = event == json::parse_event_t::object_start;
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!frames.empty()) frames.pop_back();
            break;
        case json::parse_event_t::key: {
            Frame& top = frames.back();
            top.key = parsed.get<std::string>();
            // The library's object holds one value per key, so a repeated key would otherwise
            // vanish without a word.
            if (!top.keys.insert(top.key).second) {
                // The pointer names the key itself.
                errors.push_back({file, pendingValuePointer(frames), "each key once in an object",
                                  jsonQuote(top.key) + " a second time"});
            }
            break;
        }
        case json::parse_event_t::value: beginChild(); break;
        }
        // Keeps the value; returning false would make the parser discard it.
        return true;
    };
    // Runs before parsing, so that no document deeper than the limit is built and recursive walks
    // such as dumpWithin stay bounded.
    if (auto deep = tooDeepAt(text)) {
        return LoadError{file, *deep, "arrays and objects nested at most " + std::to_string(kMaxJsonDepth) + " deep",
                         "one level more"};
    }
    json document;
    try {
        document = json::parse(text.begin(), text.end(), callback);
    } catch (const json::parse_error& e) {
        std::string location, detail;
        splitParseMessage(e.what(), location, detail);
        return LoadError{file, location, "well-formed JSON", detail};
    } catch (const json::out_of_range& e) {
        // The only one the parser throws: a number beyond a double, thrown before the value is handed over.
        errors.push_back(
            {file, pendingValuePointer(frames), "a number within the range of a double", overflowedNumber(e.what())});
        // Duplicate keys found before the bad number are returned along with it.
        return errors;
    } catch (const json::exception& e) {
        errors.push_back({file, pendingValuePointer(frames), "JSON the reader can hold", e.what()});
        return errors;
    }
    if (!errors.empty()) return errors;
    return document;
}

// Every failure comes back as an error under the name `file`, which is what messages show, while
// `path` is what gets opened.
Result<json> readJsonFile(const std::filesystem::path& path, const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return LoadError{file, "", "a file", "nothing there"};
    // The size is tested before reading, so an oversized file is never brought into memory. If the
    // size cannot be had, the attempt to open the file decides. The shift by 20 turns bytes into
    // MiB.
    if (const std::uintmax_t bytes = std::filesystem::file_size(path, ec); !ec && bytes > kMaxJsonFileBytes)
        return LoadError{file, "", "a file of at most " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB",
                         "one of " + std::to_string(bytes) + " bytes"};
    // Binary mode keeps the bytes as they are, with no translation of line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadError{file, "", "a readable file", "one that cannot be opened"};
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str(), file);
}

// Plain values are shown in full, containers only when short: [1,2] appears as it is, while 30
// numbers of three digits would take 121 characters and become "an array of 30 items".
std::string describeJson(const json& value) {
    constexpr std::size_t kShortEnough = 48; // characters of a container shown in full
    switch (value.type()) {
    case json::value_t::array:
    case json::value_t::object: {
        std::string text;
        // On failure `text` holds a cut-off piece, which is dropped in favour of the count.
        if (dumpWithin(value, text, kShortEnough)) return text;
        const std::string count = std::to_string(value.size());
        return value.is_array() ? "an array of " + count + " items" : "an object with " + count + " keys";
    }
    case json::value_t::discarded: return "nothing";
    default: return value.dump();
    }
}

json floatToJson(float value) {
    // JSON has no way to write infinity or NaN, so they become null.
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    // Going through the shortest text keeps files readable: 0.1f widened directly would be written
    // as 0.10000000149011612, but its text "0.1" read as a double is written as 0.1.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double shortest = 0.0;
    std::from_chars(buffer, end, shortest);
    return shortest;
}

// --- JsonReader

void JsonReader::fail(std::string expected, std::string found) {
    // The error takes the pointer as it stands now, so the caller must already have entered the
    // faulty key or index with at().
    m_errors->push_back({m_file, m_pointer, std::move(expected), std::move(found)});
}

JsonReader::Step JsonReader::at(std::string_view key) {
    // The Step gets the length from before the token is added: at "/a", at("b") hands it 2 and the
    // pointer becomes "/a/b".
    Step step(*this, m_pointer.size());
    m_pointer += "/" + pointerToken(key);
    return step;
}

JsonReader::Step JsonReader::at(std::size_t index) {
    Step step(*this, m_pointer.size());
    m_pointer += "/" + std::to_string(index);
    return step;
}

JsonReader::Step JsonReader::atPointer(const std::string& pointer) {
    // The whole old pointer is handed over, since the new one need not begin with it and a length
    // could not bring it back.
    Step step(*this, 0, m_pointer);
    m_pointer = pointer;
    return step;
}

void JsonReader::onlyKeys(const json& object, std::span<const std::string_view> allowed, std::string_view what) {
    // Silent on purpose: reporting a value that is no object is left to expectObject().
    if (!object.is_object()) return;
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (std::string_view a : allowed) known = known || a == key;
        if (known) continue;
        // Each unknown key gets an error of its own, placed at that key, with the list of allowed
        // ones in the message.
        auto step = at(key);
        fail(std::string(what) + " (" + list + ")", jsonQuote(key));
    }
}

bool JsonReader::expectObject(const json& value, std::string_view what) {
    if (value.is_object()) return true;
    fail(std::string(what), value);
    return false;
}

bool JsonReader::expectArray(const json& value, std::string_view what) {
    if (value.is_array()) return true;
    fail(std::string(what), value);
    return false;
}

// Nothing is converted: 1 and "true" are both refused.
std::optional<bool> JsonReader::readBool(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    fail("true or false", value);
    return std::nullopt;
}

// Accepts what is written as a whole number, both limits included; 3.0 is stored as a
// floating-point number and refused.
std::optional<int> JsonReader::readInt(const json& value, int low, int high) {
    const bool whole = value.is_number_integer(); // unsigned counts as integer too
    if (whole) {
        // Must come before the signed read, where a huge unsigned value turns negative:
        // 18446744073709551615 would become -1 and could pass a range that reaches below zero.
        const bool tooBig = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high);
        if (!tooBig) {
            const std::int64_t n = value.get<std::int64_t>();
            if (n >= low && n <= high) return static_cast<int>(n);
        }
    }
    // With the full range of int the limits would tell the reader nothing, so the message leaves
    // them out.
    if (low == std::numeric_limits<int>::min() && high == std::numeric_limits<int>::max()) {
        fail("a whole number", value);
    } else {
        fail("a whole number from " + std::to_string(low) + " to " + std::to_string(high), value);
    }
    return std::nullopt;
}

std::optional<double> JsonReader::readDouble(const json& value) {
    if (value.is_number()) return value.get<double>();
    fail("a number", value);
    return std::nullopt;
}

std::optional<float> JsonReader::readFloat(const json& value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        // Compared as a double before the cast, because converting a value beyond a float's range
        // is undefined. 1e39 is refused, the largest float being about 3.4e38.
        if (std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())) return static_cast<float>(d);
        fail("a number within the range of a float", value);
        return std::nullopt;
    }
    fail("a number", value);
    return std::nullopt;
}

std::optional<std::string> JsonReader::readString(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    fail("a string", value);
    return std::nullopt;
}

std::optional<std::string> JsonReader::readName(const json& value, std::string_view what) {
    // The type is tested first, as get_ref throws on anything but a string. An empty string gets
    // the same error as a wrong type.
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
    fail(std::string(what), value);
    return std::nullopt;
}

// Needs exactly `count` numbers, at most 4, the size of `out`. It stops at the first bad item and
// reports one error for the whole array; `out` may then be partly filled, so callers must drop it
// on false.
bool JsonReader::readFloats(const json& value, float (&out)[4], int count, const char* expected) {
    bool ok = value.is_array() && value.size() == static_cast<std::size_t>(count);
    for (int i = 0; ok && i < count; ++i) {
        const json& item = value[static_cast<std::size_t>(i)];
        ok = item.is_number() && std::abs(item.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
        if (ok) out[i] = static_cast<float>(item.get<double>());
    }
    if (!ok) fail(expected, value);
    return ok;
}

std::optional<glm::vec2> JsonReader::readVec2(const json& value) {
    float v[4] = {};
    // Three numbers are refused as well as one: extra items are not ignored.
    if (!readFloats(value, v, 2, "2 numbers [x, y]")) return std::nullopt;
    return glm::vec2(v[0], v[1]);
}

std::optional<glm::vec3> JsonReader::readVec3(const json& value) {
    float v[4] = {};
    if (!readFloats(value, v, 3, "3 numbers [x, y, z]")) return std::nullopt;
    return glm::vec3(v[0], v[1], v[2]);
}

std::optional<glm::vec4> JsonReader::readVec4(const json& value) {
    float v[4] = {};
    if (!readFloats(value, v, 4, "4 numbers [x, y, z, w]")) return std::nullopt;
    return glm::vec4(v[0], v[1], v[2], v[3]);
}

} // namespace df
