// The sprites' shapes as convex polygons in window pixels (y up), and the part of them a Filled image
// shows: cut by a straight edge for the linear fills, by a sweep around a pivot for the radial ones.
#pragma once

#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_catalog.h"

#include <glm/glm.hpp>

#include <vector>

namespace df {

// The width of a ring's band, as a fraction of its rectangle's shorter side.
constexpr float kRingBand = 0.12f;

// A convex polygon, counter-clockwise in y-up coordinates.
using ConvexPolygon = std::vector<glm::vec2>;

// The shape filling `rect`, stretched to it, as convex pieces (curves in segments of about `segmentPixels`).
std::vector<ConvexPolygon> spriteShape(SpriteShape shape, const UiRect& rect, float segmentPixels = 4.0f);

// How a part of a sprite is coloured from the sprite's colour: red, green and blue times `shade` (a coin's
// darker rim), then taken `lighten` of the way to white (a dark disc's light rim); alpha times `opacity`.
struct ShapeTone {
    float shade = 1.0f;
    float lighten = 0.0f; // 0..1
    float opacity = 1.0f;
};

// A thick line through `points`, `width` pixels across; a closed one runs back to its first point.
struct ShapeLine {
    std::vector<glm::vec2> points;
    bool closed = false;
    float width = 1.0f;
    ShapeTone tone{};
};

// Convex pieces in a tone of their own.
struct ShapeFill {
    std::vector<ConvexPolygon> pieces;
    ShapeTone tone{};
};

// A sprite as the window draws it whole, in this order: the fills under it (a glyph's dark edge), its
// pieces, its bands as thick lines along their middles (a band drawn as segments would show a faint seam
// at every edge two segments share) and the fills on top (a skull's eyes, a stick's arrows).
// `smoothPieces` is false where the pieces tile one shape, for the same reason.
struct SpriteDrawing {
    std::vector<ShapeFill> under;
    std::vector<ConvexPolygon> pieces;
    std::vector<ShapeLine> lines;
    std::vector<ShapeFill> over;
    bool smoothPieces = true;
};

// The colour of a part in `tone`, from the sprite's colour.
glm::vec4 toned(glm::vec4 color, const ShapeTone& tone);
SpriteDrawing spriteDrawing(SpriteShape shape, const UiRect& rect, float segmentPixels = 4.0f);

// `p` turned about `centre` by `degrees`, clockwise as seen on the screen (y up). Turning keeps a
// polygon's winding.
glm::vec2 turnClockwise(glm::vec2 p, glm::vec2 centre, float degrees);

// The pieces cut down to what a Filled image with this method, origin and amount (0..1) shows of `rect`.
// Radial fills sweep clockwise from the origin around the rect's centre (360), the middle of an edge (180)
// or a corner (90).
std::vector<ConvexPolygon> fillPieces(const std::vector<ConvexPolygon>& pieces, const UiRect& rect, FillMethod method,
                                      int origin, float amount);

// Keeps the part of a convex polygon on the side of the line through `point` that `normal` points to.
ConvexPolygon clipToHalfPlane(const ConvexPolygon& polygon, glm::vec2 point, glm::vec2 normal);

// Signed area (positive counter-clockwise), square pixels.
float polygonArea(const ConvexPolygon& polygon);

} // namespace df
