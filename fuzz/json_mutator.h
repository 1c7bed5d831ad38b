// A mutator for targets whose files are strict JSON: most byte-level changes make a file the reader
// refuses, so most of the time an input that parses is changed as a document instead (a value replaced
// with an edge value or with another value of the same file, a container's element or key dropped,
// duplicated or borrowed from elsewhere in the file) and written out again; the rest of the time, and
// for inputs that do not parse, libFuzzer's own byte mutations run. Include it in one file of a target:
// it defines the target's LLVMFuzzerCustomMutator.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace df::fuzz {

namespace json_mutator {

using nlohmann::json;

// Deeper documents go to the byte mutations: the walk below recurses once per level.
constexpr std::size_t kMaxDepth = 64;

inline bool shallowEnough(const std::uint8_t* data, std::size_t size) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

struct Parts {
    std::vector<json*> values; // every value, the document included, parents before children
    std::vector<std::string> keys;
};

inline void collect(json& value, Parts& parts) {
    parts.values.push_back(&value);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            parts.keys.push_back(it.key());
            collect(it.value(), parts);
        }
    } else if (value.is_array()) {
        for (json& item : value) collect(item, parts);
    }
}

// Numbers a game file gets wrong: zero, signs, the ends of int and float, tiny and huge, half-way values.
inline const json& edgeNumber(std::minstd_rand& random) {
    static const std::vector<json> numbers = {
        0,    1,   -1,     2,       0.5,   -0.5,       0.001,         1e-30,        100,      1000, 65536, 1e6,
        -1e6, 1e9, 3.4e38, -3.4e38, 1e300, 2147483647, -2147483648LL, 4294967296LL, 16777217, 255,  360,   -90};
    return numbers[random() % numbers.size()];
}

// One change to the document; false when it found nothing to change.
inline bool mutateOnce(json& document, std::minstd_rand& random) {
    Parts parts;
    collect(document, parts);
    json& target = *parts.values[random() % parts.values.size()];
    const json& other = *parts.values[random() % parts.values.size()];
    switch (random() % 8) {
    case 0: // borrow another value of the file (a copy: the other may sit inside the target)
        target = json(other);
        return true;
    case 1:
        if (target.is_number()) {
            target = edgeNumber(random);
        } else if (target.is_boolean()) {
            target = !target.get<bool>();
        } else if (target.is_string() && !parts.keys.empty()) { // a key of the file as a value
            target = parts.keys[random() % parts.keys.size()];
        } else {
            target = edgeNumber(random);
        }
        return true;
    case 2:
        if (target.is_number()) {
            const double x = target.get<double>();
            const double factors[] = {-1.0, 10.0, 0.1, 1000.0};
            target = x * factors[random() % 4];
            return true;
        }
        return false;
    case 3: // drop an element or a key
        if (target.is_array() && !target.empty()) {
            target.erase(random() % target.size());
            return true;
        }
        if (target.is_object() && !target.empty()) {
            auto it = target.begin();
            std::advance(it, static_cast<long>(random() % target.size()));
            target.erase(it);
            return true;
        }
        return false;
    case 4: // duplicate an element, or repeat it many times
        if (target.is_array() && !target.empty()) {
            const json item = target[random() % target.size()];
            const std::size_t copies = random() % 4 == 0 ? 16 : 1;
            for (std::size_t i = 0; i < copies; ++i) target.push_back(item);
            return true;
        }
        return false;
    case 5: // a key of the file on this object, with a value of the file
        if (target.is_object() && !parts.keys.empty()) {
            target[parts.keys[random() % parts.keys.size()]] = json(other);
            return true;
        }
        return false;
    case 6: // another value of the file into this array
        if (target.is_array()) {
            target.push_back(json(other));
            return true;
        }
        return false;
    default: // another string of the file in place of this one
        if (target.is_string() && other.is_string()) {
            target = json(other);
            return true;
        }
        return false;
    }
}

} // namespace json_mutator

inline std::size_t mutateJson(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
    namespace m = json_mutator;
    std::minstd_rand random(seed);
    if (random() % 5 == 0 || !m::shallowEnough(data, size)) return LLVMFuzzerMutate(data, size, maxSize);
    m::json document = m::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    const int changes = 1 + static_cast<int>(random() % 3);
    bool changed = false;
    for (int i = 0; i < changes * 4 && !changed; ++i) changed = m::mutateOnce(document, random);
    if (!changed) return LLVMFuzzerMutate(data, size, maxSize);
    for (int i = 1; i < changes; ++i) m::mutateOnce(document, random);
    const std::string text = document.dump();
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

} // namespace df::fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return df::fuzz::mutateJson(data, size, maxSize, seed);
}
