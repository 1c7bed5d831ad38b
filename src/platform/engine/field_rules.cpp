// The shared limits' rules.
#include "platform/engine/field_rules.h"

#include <charconv>
#include <cmath>

namespace df {
namespace {

// Every axis of `v` within [-limit, limit]; NaN never is.
bool axesWithin(const glm::vec3& v, float limit) {
    // The limit itself passes. NaN fails because a comparison with it is false, so the test has to
    // stay "within" and not become a negated "beyond".
    return std::abs(v.x) <= limit && std::abs(v.y) <= limit && std::abs(v.z) <= limit;
}

// With "0", "5" and "m" this gives "from 0 to 5 m"; an empty unit adds no trailing blank.
std::string range(const std::string& low, const std::string& high, const std::string& unit) {
    return "from " + low + " to " + high + (unit.empty() ? "" : " " + unit);
}

} // namespace

std::string describeNumber(float value) {
    char buffer[32];
    // to_chars writes no terminating zero, so the end it returns bounds the string. The shortest
    // form of a float fits easily in 32 characters.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

namespace rules {

// The rule is built on the first call and lives until the program ends, so callers may keep the
// reference. The same holds for the other rules without parameters.
const FieldRule<glm::vec3>& position() {
    static const FieldRule<glm::vec3> rule = [](const glm::vec3& v) -> std::optional<std::string> {
        if (axesWithin(v, kWorldExtent)) return std::nullopt;
        return "a position within " + describeNumber(kWorldExtent) + " m of the origin on each axis";
    };
    return rule;
}

const FieldRule<glm::vec3>& size() {
    static const FieldRule<glm::vec3> rule = [](const glm::vec3& v) -> std::optional<std::string> {
        if (axesWithin(v, kWorldExtent)) return std::nullopt;
        return "a size " + range(describeNumber(-kWorldExtent), describeNumber(kWorldExtent), "m") + " on each axis";
    };
    return rule;
}

// The sign is free, so -2 passes as well as 2, and so does 0.
const FieldRule<glm::vec3>& scale() {
    static const FieldRule<glm::vec3> rule = [](const glm::vec3& v) -> std::optional<std::string> {
        if (axesWithin(v, kMaxScale)) return std::nullopt;
        return "a scale " + range(describeNumber(-kMaxScale), describeNumber(kMaxScale), "") + " on each axis";
    };
    return rule;
}

const FieldRule<float>& length() {
    static const FieldRule<float> rule = [](const float& v) -> std::optional<std::string> {
        if (std::abs(v) <= kWorldExtent) return std::nullopt;
        return "a length " + range(describeNumber(-kWorldExtent), describeNumber(kWorldExtent), "m");
    };
    return rule;
}

// Built from number(), so 90000 is answered with "a number from 0 to 86400 seconds".
const FieldRule<float>& seconds() {
    static const FieldRule<float> rule = number(0.0f, kMaxSeconds, "seconds");
    return rule;
}

const FieldRule<int>& stock() {
    static const FieldRule<int> rule = whole(0, kMaxStock);
    return rule;
}

// Both ends are allowed and NaN is refused. The limits and the unit are captured by value because
// the rule outlives this call.
FieldRule<float> number(float low, float high, std::string unit) {
    return [low, high, unit = std::move(unit)](const float& v) -> std::optional<std::string> {
        if (v >= low && v <= high) return std::nullopt;
        return "a number " + range(describeNumber(low), describeNumber(high), unit);
    };
}

// Like number(), but its message has no unit: for 0 to 5, a 6 gives "a whole number from 0 to 5".
FieldRule<int> whole(int low, int high) {
    return [low, high](const int& v) -> std::optional<std::string> {
        if (v >= low && v <= high) return std::nullopt;
        return "a whole number " + range(std::to_string(low), std::to_string(high), "");
    };
}

} // namespace rules
} // namespace df
