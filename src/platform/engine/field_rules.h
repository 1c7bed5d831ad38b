// The limits on values that files give, shared by every reader and by the systems that rely on them (how far
// a world reaches, how large a scale, how long a time may be), and the rules they are checked with.
#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>

namespace df {

// How far from the origin, on each axis, anything in a world may lie or reach (metres): positions and sizes
// in files, and the triangles the navigation bake takes. Beyond it a float's step (1/128 m at the limit)
// grows too coarse for the physics contacts and the navigation voxels.
inline constexpr float kWorldExtent = 65536.0f;
// The largest scale factor, either way, a file may give an object on each axis.
inline constexpr float kMaxScale = 10000.0f;
// The longest time a file may give (seconds): a day, far beyond any wait, fuse, lifetime or clip the game
// plays, yet short enough that a clock summing frames never loses it.
inline constexpr float kMaxSeconds = 86400.0f;
// The largest stock a file may give (rounds, grenades), so that what is added to it stays far from an int's
// limit.
inline constexpr int kMaxStock = 1000000;

// A rule a value must keep beyond being of its kind: empty when it keeps it, else what a value must be, as an
// error message says it ("a position within 65536 m of the origin on each axis").
template <class V>
using FieldRule = std::function<std::optional<std::string>(const V&)>;

namespace rules {

// Each axis within ±kWorldExtent: a place in the world, or an offset from an object's origin.
const FieldRule<glm::vec3>& position();
// Each axis within ±kWorldExtent (metres): a box's size.
const FieldRule<glm::vec3>& size();
// Each axis within ±kMaxScale.
const FieldRule<glm::vec3>& scale();
// Within ±kWorldExtent (metres): a radius, a height, a range.
const FieldRule<float>& length();
// From 0 to kMaxSeconds.
const FieldRule<float>& seconds();
// From 0 to kMaxStock.
const FieldRule<int>& stock();
// From `low` to `high`, with the unit shown after them in messages ("m", "degrees", "per second").
FieldRule<float> number(float low, float high, std::string unit = {});
FieldRule<int> whole(int low, int high);

} // namespace rules

// A float as messages show it: its shortest exact form ("0.001", "65536", "1e+30").
std::string describeNumber(float value);

} // namespace df
