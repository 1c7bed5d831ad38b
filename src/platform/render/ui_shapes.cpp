// The sprites' shapes as convex pieces and the cuts that Filled images make of them.
#include "platform/render/ui_shapes.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace df {
namespace {

constexpr float kPi = glm::pi<float>();

float radians(float degrees) { return degrees * kPi / 180.0f; }

int segmentsFor(float arcLength, float segmentPixels, int least) {
    const float step = std::max(segmentPixels, 0.5f);
    return std::clamp(static_cast<int>(std::ceil(arcLength / step)), least, 256);
}

glm::vec2 onEllipse(glm::vec2 center, glm::vec2 radii, float angle) {
    return center + radii * glm::vec2(std::cos(angle), std::sin(angle));
}

// A point given as a fraction of the rect (0,0 bottom left).
glm::vec2 at(const UiRect& r, float fx, float fy) { return r.min + r.size() * glm::vec2(fx, fy); }

// A stroke from a to b, `thickness` pixels wide, its ends pushed out by half of it so strokes join cleanly.
ConvexPolygon stroke(glm::vec2 a, glm::vec2 b, float thickness) {
    const glm::vec2 along = b - a;
    const float length = glm::length(along);
    if (length <= 0.0f) return {};
    const glm::vec2 d = along / length;
    const glm::vec2 n(-d.y, d.x);
    const float h = thickness * 0.5f;
    a -= d * h;
    b += d * h;
    return {a - n * h, b - n * h, b + n * h, a + n * h};
}

// An elliptic arc band from angle a0 to a1 (radians, counter-clockwise), as quads.
void band(std::vector<ConvexPolygon>& out, glm::vec2 center, glm::vec2 outer, glm::vec2 inner, float a0, float a1,
          float segmentPixels) {
    const float arc = std::abs(a1 - a0) * std::max(outer.x, outer.y);
    const int n = segmentsFor(arc, segmentPixels, 4);
    for (int i = 0; i < n; ++i) {
        const float s = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
        const float e = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(n);
        out.push_back({onEllipse(center, outer, s), onEllipse(center, outer, e), onEllipse(center, inner, e),
                       onEllipse(center, inner, s)});
    }
}

ConvexPolygon rectangle(const UiRect& r) { return {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}}; }

ConvexPolygon rounded(const UiRect& r, float radius, float segmentPixels) {
    const glm::vec2 size = r.size();
    radius = std::clamp(radius, 0.0f, std::min(size.x, size.y) * 0.5f);
    if (radius <= 0.5f) return rectangle(r);
    const int n = segmentsFor(radius * kPi * 0.5f, segmentPixels, 2);
    const glm::vec2 centers[4] = {{r.max.x - radius, r.min.y + radius},
                                  {r.max.x - radius, r.max.y - radius},
                                  {r.min.x + radius, r.max.y - radius},
                                  {r.min.x + radius, r.min.y + radius}};
    ConvexPolygon out;
    for (int corner = 0; corner < 4; ++corner) {
        const float start = radians(-90.0f + 90.0f * static_cast<float>(corner));
        for (int i = 0; i <= n; ++i) {
            const float a = start + kPi * 0.5f * static_cast<float>(i) / static_cast<float>(n);
            out.push_back(onEllipse(centers[corner], glm::vec2(radius), a));
        }
    }
    return out;
}

ConvexPolygon ellipse(const UiRect& r, float segmentPixels) {
    const glm::vec2 radii = r.size() * 0.5f;
    const int n = segmentsFor(2.0f * kPi * std::max(radii.x, radii.y), segmentPixels, 12);
    ConvexPolygon out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(onEllipse(r.center(), radii, 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

// Points along an elliptic arc from angle a0 to a1 (radians, counter-clockwise), both ends included.
std::vector<glm::vec2> arcPoints(glm::vec2 center, glm::vec2 radii, float a0, float a1, float segmentPixels) {
    const int n = segmentsFor(std::abs(a1 - a0) * std::max(radii.x, radii.y), segmentPixels, 4);
    std::vector<glm::vec2> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        out.push_back(onEllipse(center, radii, a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

// A band: its outer radii, its width and the angles it runs between (radians, counter-clockwise).
struct Band {
    glm::vec2 center;
    glm::vec2 outer;
    float width;
    float a0;
    float a1;
};

void bandPieces(std::vector<ConvexPolygon>& out, const Band& b, float segmentPixels) {
    band(out, b.center, b.outer, glm::max(b.outer - glm::vec2(b.width), glm::vec2(0.0f)), b.a0, b.a1, segmentPixels);
}

ShapeLine bandLine(const Band& b, float segmentPixels) {
    const glm::vec2 middle = glm::max(b.outer - glm::vec2(b.width * 0.5f), glm::vec2(0.0f));
    const bool whole = std::abs(b.a1 - b.a0) >= 2.0f * kPi - 1e-4f;
    std::vector<glm::vec2> points = arcPoints(b.center, middle, b.a0, b.a1, segmentPixels);
    if (whole) points.pop_back(); // the closing edge returns to the first point
    return {std::move(points), whole, b.width, {}};
}

// The sight: a ring, four ticks crossing it and a dot in the middle.
Band targetRing(const UiRect& r) {
    const float shortSide = std::min(r.size().x, r.size().y);
    return {r.center(), r.size() * 0.39f, shortSide * 0.1f, 0.0f, 2.0f * kPi};
}
void targetMarks(std::vector<ConvexPolygon>& out, const UiRect& r, float segmentPixels) {
    const float shortSide = std::min(r.size().x, r.size().y);
    const float t = shortSide * 0.09f;
    out.push_back(stroke(at(r, 0.5f, 0.95f), at(r, 0.5f, 0.68f), t));
    out.push_back(stroke(at(r, 0.5f, 0.05f), at(r, 0.5f, 0.32f), t));
    out.push_back(stroke(at(r, 0.05f, 0.5f), at(r, 0.32f, 0.5f), t));
    out.push_back(stroke(at(r, 0.95f, 0.5f), at(r, 0.68f, 0.5f), t));
    const glm::vec2 dot(shortSide * 0.08f);
    out.push_back(ellipse(UiRect{r.center() - dot, r.center() + dot}, segmentPixels));
}

// The hand grenade: the body, the fuse cap on top, the lever down its right side and the pin's ring.
Band grenadePin(const UiRect& r) {
    const float shortSide = std::min(r.size().x, r.size().y);
    return {at(r, 0.3f, 0.86f), glm::vec2(shortSide * 0.1f), shortSide * 0.045f, 0.0f, 2.0f * kPi};
}
void grenadeBody(std::vector<ConvexPolygon>& out, const UiRect& r, float segmentPixels) {
    const float shortSide = std::min(r.size().x, r.size().y);
    out.push_back(ellipse(UiRect{at(r, 0.16f, 0.0f), at(r, 0.8f, 0.72f)}, segmentPixels));
    out.push_back(rectangle(UiRect{at(r, 0.36f, 0.64f), at(r, 0.6f, 0.84f)}));
    out.push_back(stroke(at(r, 0.6f, 0.8f), at(r, 0.84f, 0.5f), shortSide * 0.09f));
}

// The damage marker: a band across the top of an ellipse standing on the rect's bottom edge, and a point
// above its middle.
Band arcBand(const UiRect& r) {
    return {at(r, 0.5f, 0.0f), r.size() * glm::vec2(0.5f, 0.78f), r.size().y * 0.2f, radians(35.0f), radians(145.0f)};
}
ConvexPolygon arcPoint(const UiRect& r) { return {at(r, 0.38f, 0.75f), at(r, 0.62f, 0.75f), at(r, 0.5f, 1.0f)}; }

// The coin: its rim along the edge of the disc and a thinner ring inside, both darker than the face.
constexpr float kCoinRimShade = 0.62f;
constexpr float kCoinRingShade = 0.78f;
Band coinRim(const UiRect& r) {
    return {r.center(), r.size() * 0.5f, std::min(r.size().x, r.size().y) * 0.11f, 0.0f, 2.0f * kPi};
}
Band coinRing(const UiRect& r) {
    return {r.center(), r.size() * 0.33f, std::min(r.size().x, r.size().y) * 0.045f, 0.0f, 2.0f * kPi};
}

// --- The on-screen controls' pictures and the display's markers (light glyphs on dark discs)

ConvexPolygon counterClockwise(ConvexPolygon p) {
    if (polygonArea(p) < 0.0f) std::reverse(p.begin(), p.end());
    return p;
}
ConvexPolygon triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return counterClockwise({a, b, c}); }

// A chevron through left, apex and right, its band reaching `offset` from that line (down for one pointing
// up): two parallelograms meeting along the apex's mitre, so that nothing is drawn twice.
void chevron(std::vector<ConvexPolygon>& out, glm::vec2 left, glm::vec2 apex, glm::vec2 right, glm::vec2 offset) {
    out.push_back(counterClockwise({left, apex, apex + offset, left + offset}));
    out.push_back(counterClockwise({apex, right, right + offset, apex + offset}));
}

// A curved arrow: a band round `b.center` from b.a0 to b.a1 and a head at b.a1 pointing on the way it runs.
void arcArrow(SpriteDrawing& out, const Band& b, float headLength, float headHalfWidth, float segmentPixels) {
    out.lines.push_back(bandLine(b, segmentPixels));
    const glm::vec2 middle = glm::max(b.outer - glm::vec2(b.width * 0.5f), glm::vec2(0.0f));
    const glm::vec2 end = onEllipse(b.center, middle, b.a1);
    const float way = b.a1 >= b.a0 ? 1.0f : -1.0f;
    const glm::vec2 along = way * glm::vec2(-std::sin(b.a1), std::cos(b.a1));
    const glm::vec2 outward(std::cos(b.a1), std::sin(b.a1));
    out.pieces.push_back(
        triangle(end + along * headLength, end + outward * headHalfWidth, end - outward * headHalfWidth));
}

// A light rim along the edge of a disc: it keeps the disc's outline on a sky as bright as the glyph.
constexpr ShapeTone kLightRim{1.0f, 1.0f, 1.5f};
ShapeLine lightRim(const UiRect& r, float widthFraction, float segmentPixels) {
    ShapeLine rim =
        bandLine({r.center(), r.size() * 0.5f, std::min(r.size().x, r.size().y) * widthFraction, 0.0f, 2.0f * kPi},
                 segmentPixels);
    rim.tone = kLightRim;
    return rim;
}

void controlDisc(SpriteDrawing& out, const UiRect& r, float segmentPixels) {
    out.pieces.push_back(ellipse(r, segmentPixels));
    out.lines.push_back(lightRim(r, 0.04f, segmentPixels));
}

// A stick's disc: its rim and four arrows just inside it, all light.
void stickBase(SpriteDrawing& out, const UiRect& r, float segmentPixels) {
    out.pieces.push_back(ellipse(r, segmentPixels));
    out.lines.push_back(lightRim(r, 0.03f, segmentPixels));
    ShapeFill arrows{{}, kLightRim};
    for (int side = 0; side < 4; ++side) {
        const float degrees = 90.0f * static_cast<float>(side);
        const glm::vec2 c = r.center();
        arrows.pieces.push_back(triangle(turnClockwise(at(r, 0.45f, 0.8f), c, degrees),
                                         turnClockwise(at(r, 0.55f, 0.8f), c, degrees),
                                         turnClockwise(at(r, 0.5f, 0.9f), c, degrees)));
    }
    out.over.push_back(std::move(arrows));
}

// A round in its case: the bullet's nose above, the case and the wider rim at its foot.
void cartridge(SpriteDrawing& out, const UiRect& r, float segmentPixels) {
    out.pieces.push_back(arcPoints(at(r, 0.5f, 0.6f), r.size() * glm::vec2(0.15f, 0.36f), 0.0f, kPi, segmentPixels));
    out.pieces.push_back(rectangle(UiRect{at(r, 0.35f, 0.13f), at(r, 0.65f, 0.56f)}));
    out.pieces.push_back(rectangle(UiRect{at(r, 0.31f, 0.04f), at(r, 0.69f, 0.12f)}));
}

void circleArrow(SpriteDrawing& out, const UiRect& r, float segmentPixels) {
    const float shortSide = std::min(r.size().x, r.size().y);
    arcArrow(out, {r.center(), r.size() * 0.36f, shortSide * 0.12f, radians(110.0f), radians(400.0f)}, shortSide * 0.2f,
             shortSide * 0.14f, segmentPixels);
}

void chevronsUp(SpriteDrawing& out, const UiRect& r) {
    const glm::vec2 down(0.0f, -r.size().y * 0.18f);
    chevron(out.pieces, at(r, 0.16f, 0.56f), at(r, 0.5f, 0.9f), at(r, 0.84f, 0.56f), down);
    chevron(out.pieces, at(r, 0.16f, 0.24f), at(r, 0.5f, 0.58f), at(r, 0.84f, 0.24f), down);
}

void chevronDown(SpriteDrawing& out, const UiRect& r) {
    chevron(out.pieces, at(r, 0.16f, 0.78f), at(r, 0.5f, 0.44f), at(r, 0.84f, 0.78f), {0.0f, r.size().y * 0.18f});
    out.pieces.push_back(rectangle(UiRect{at(r, 0.16f, 0.1f), at(r, 0.84f, 0.24f)}));
}

// One arrow to the right above one to the left.
void swapArrows(SpriteDrawing& out, const UiRect& r) {
    out.pieces.push_back(rectangle(UiRect{at(r, 0.1f, 0.62f), at(r, 0.62f, 0.74f)}));
    out.pieces.push_back(triangle(at(r, 0.62f, 0.5f), at(r, 0.62f, 0.86f), at(r, 0.9f, 0.68f)));
    out.pieces.push_back(rectangle(UiRect{at(r, 0.38f, 0.26f), at(r, 0.9f, 0.38f)}));
    out.pieces.push_back(triangle(at(r, 0.38f, 0.14f), at(r, 0.38f, 0.5f), at(r, 0.1f, 0.32f)));
}

void pauseBars(SpriteDrawing& out, const UiRect& r) {
    out.pieces.push_back(rectangle(UiRect{at(r, 0.22f, 0.14f), at(r, 0.42f, 0.86f)}));
    out.pieces.push_back(rectangle(UiRect{at(r, 0.58f, 0.14f), at(r, 0.78f, 0.86f)}));
}

void hourglass(SpriteDrawing& out, const UiRect& r) {
    out.pieces.push_back(rectangle(UiRect{at(r, 0.18f, 0.84f), at(r, 0.82f, 0.96f)}));
    out.pieces.push_back(rectangle(UiRect{at(r, 0.18f, 0.04f), at(r, 0.82f, 0.16f)}));
    out.pieces.push_back(triangle(at(r, 0.26f, 0.84f), at(r, 0.74f, 0.84f), at(r, 0.5f, 0.5f)));
    out.pieces.push_back(triangle(at(r, 0.26f, 0.16f), at(r, 0.74f, 0.16f), at(r, 0.5f, 0.5f)));
}

void arrowUp(SpriteDrawing& out, const UiRect& r) {
    out.pieces.push_back(triangle(at(r, 0.12f, 0.52f), at(r, 0.88f, 0.52f), at(r, 0.5f, 0.94f)));
    out.pieces.push_back(rectangle(UiRect{at(r, 0.36f, 0.06f), at(r, 0.64f, 0.52f)}));
}

// A curved arrow over the top, its head down on the side it turns to.
void turnArrow(SpriteDrawing& out, const UiRect& r, bool left, float segmentPixels) {
    const float shortSide = std::min(r.size().x, r.size().y);
    const float from = radians(left ? 20.0f : 160.0f);
    const float to = radians(left ? 160.0f : 20.0f);
    arcArrow(out, {at(r, 0.5f, 0.34f), glm::vec2(shortSide * 0.38f), shortSide * 0.12f, from, to}, shortSide * 0.22f,
             shortSide * 0.15f, segmentPixels);
}

// The skull: a round cranium over the jaw, its eyes, nose and the gaps between the teeth drawn dark.
constexpr ShapeTone kSkullHollow{0.12f, 0.0f, 1.0f};
void skull(SpriteDrawing& out, const UiRect& r, float segmentPixels) {
    const float shortSide = std::min(r.size().x, r.size().y);
    out.pieces.push_back(ellipse(UiRect{at(r, 0.1f, 0.32f), at(r, 0.9f, 1.0f)}, segmentPixels));
    out.pieces.push_back(rounded(UiRect{at(r, 0.27f, 0.0f), at(r, 0.73f, 0.42f)}, shortSide * 0.08f, segmentPixels));
    ShapeFill hollows{{}, kSkullHollow};
    hollows.pieces.push_back(ellipse(UiRect{at(r, 0.22f, 0.48f), at(r, 0.46f, 0.72f)}, segmentPixels));
    hollows.pieces.push_back(ellipse(UiRect{at(r, 0.54f, 0.48f), at(r, 0.78f, 0.72f)}, segmentPixels));
    hollows.pieces.push_back(triangle(at(r, 0.44f, 0.33f), at(r, 0.56f, 0.33f), at(r, 0.5f, 0.45f)));
    hollows.pieces.push_back(stroke(at(r, 0.42f, 0.05f), at(r, 0.42f, 0.19f), shortSide * 0.05f));
    hollows.pieces.push_back(stroke(at(r, 0.58f, 0.05f), at(r, 0.58f, 0.19f), shortSide * 0.05f));
    out.over.push_back(std::move(hollows));
}

// The hit marker's ticks on the diagonals, from 0.26 to 0.46 of the shorter side out, over a darker and
// wider copy of themselves so that they read on a white sky too.
constexpr ShapeTone kMarkerEdge{0.0f, 0.0f, 0.55f};
void hitTicks(SpriteDrawing& out, const UiRect& r, bool ring, float segmentPixels) {
    const float shortSide = std::min(r.size().x, r.size().y);
    const float width = shortSide * 0.065f;
    const float edge = shortSide * 0.04f;
    ShapeFill under{{}, kMarkerEdge};
    for (int i = 0; i < 4; ++i) {
        const float a = radians(45.0f + 90.0f * static_cast<float>(i));
        const glm::vec2 d(std::cos(a), std::sin(a));
        const glm::vec2 from = r.center() + d * (shortSide * 0.26f);
        const glm::vec2 to = r.center() + d * (shortSide * 0.46f);
        out.pieces.push_back(stroke(from, to, width));
        under.pieces.push_back(stroke(from, to, width + edge));
    }
    out.under.push_back(std::move(under));
    if (ring) {
        const Band band{r.center(), glm::vec2(shortSide * 0.17f), width, 0.0f, 2.0f * kPi};
        ShapeLine dark =
            bandLine({band.center, band.outer + glm::vec2(edge * 0.5f), width + edge, 0.0f, 2.0f * kPi}, segmentPixels);
        dark.tone = kMarkerEdge;
        out.lines.push_back(std::move(dark));
        out.lines.push_back(bandLine(band, segmentPixels));
    }
}

// Whatever a drawing shows in its own colour, as convex pieces: its pieces and its lines cut into strokes
// (lines in a tone of their own, a dark edge, are left out with the fills).
std::vector<ConvexPolygon> solid(const SpriteDrawing& drawing) {
    std::vector<ConvexPolygon> out = drawing.pieces;
    for (const ShapeLine& line : drawing.lines) {
        if (line.tone.lighten > 0.0f || line.tone.shade < 1.0f) continue;
        const std::size_t n = line.points.size();
        const std::size_t edges = line.closed ? n : n - 1;
        for (std::size_t i = 0; i < edges && n >= 2; ++i) {
            ConvexPolygon piece = stroke(line.points[i], line.points[(i + 1) % n], line.width);
            if (!piece.empty()) out.push_back(std::move(piece));
        }
    }
    return out;
}

// The pictures above as the window draws them; false for the other shapes.
bool controlPicture(SpriteDrawing& out, SpriteShape shape, const UiRect& r, float segmentPixels) {
    switch (shape) {
    case SpriteShape::ControlDisc: controlDisc(out, r, segmentPixels); return true;
    case SpriteShape::StickBase: stickBase(out, r, segmentPixels); return true;
    case SpriteShape::Cartridge: cartridge(out, r, segmentPixels); return true;
    case SpriteShape::CircleArrow: circleArrow(out, r, segmentPixels); return true;
    case SpriteShape::ChevronsUp: chevronsUp(out, r); return true;
    case SpriteShape::ChevronDown: chevronDown(out, r); return true;
    case SpriteShape::SwapArrows: swapArrows(out, r); return true;
    case SpriteShape::PauseBars: pauseBars(out, r); return true;
    case SpriteShape::Hourglass: hourglass(out, r); return true;
    case SpriteShape::ArrowUp: arrowUp(out, r); return true;
    case SpriteShape::TurnLeft: turnArrow(out, r, true, segmentPixels); return true;
    case SpriteShape::TurnRight: turnArrow(out, r, false, segmentPixels); return true;
    case SpriteShape::Skull: skull(out, r, segmentPixels); return true;
    case SpriteShape::HitTicks: hitTicks(out, r, false, segmentPixels); return true;
    case SpriteShape::HeadShotTicks: hitTicks(out, r, true, segmentPixels); return true;
    default: return false;
    }
}

} // namespace

glm::vec2 turnClockwise(glm::vec2 p, glm::vec2 centre, float degrees) {
    const float a = radians(degrees);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const glm::vec2 d = p - centre;
    return centre + glm::vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
}

SpriteDrawing spriteDrawing(SpriteShape shape, const UiRect& r, float segmentPixels) {
    SpriteDrawing out;
    const glm::vec2 size = r.size();
    if (size.x <= 0.0f || size.y <= 0.0f) return out;
    if (controlPicture(out, shape, r, segmentPixels)) return out;
    switch (shape) {
    case SpriteShape::Ring: {
        const float shortSide = std::min(size.x, size.y);
        out.lines.push_back(
            bandLine({r.center(), size * 0.5f, shortSide * kRingBand, 0.0f, 2.0f * kPi}, segmentPixels));
        break;
    }
    case SpriteShape::Target:
        out.lines.push_back(bandLine(targetRing(r), segmentPixels));
        targetMarks(out.pieces, r, segmentPixels);
        break;
    case SpriteShape::Grenade:
        grenadeBody(out.pieces, r, segmentPixels);
        out.lines.push_back(bandLine(grenadePin(r), segmentPixels));
        break;
    case SpriteShape::Arc:
        out.lines.push_back(bandLine(arcBand(r), segmentPixels));
        out.pieces.push_back(arcPoint(r));
        break;
    case SpriteShape::Padlock:
        out.pieces = spriteShape(shape, r, segmentPixels);
        out.smoothPieces = false;
        break;
    case SpriteShape::Coin: {
        out.pieces.push_back(ellipse(r, segmentPixels));
        ShapeLine rim = bandLine(coinRim(r), segmentPixels);
        rim.tone.shade = kCoinRimShade;
        ShapeLine ring = bandLine(coinRing(r), segmentPixels);
        ring.tone.shade = kCoinRingShade;
        out.lines.push_back(std::move(rim));
        out.lines.push_back(std::move(ring));
        break;
    }
    default: out.pieces = spriteShape(shape, r, segmentPixels); break;
    }
    return out;
}

std::vector<ConvexPolygon> spriteShape(SpriteShape shape, const UiRect& r, float segmentPixels) {
    const glm::vec2 size = r.size();
    if (size.x <= 0.0f || size.y <= 0.0f) return {};
    const float shortSide = std::min(size.x, size.y);
    std::vector<ConvexPolygon> out;
    switch (shape) {
    case SpriteShape::Rectangle: out.push_back(rectangle(r)); break;
    case SpriteShape::RoundedRectangle: out.push_back(rounded(r, shortSide * 0.2f, segmentPixels)); break;
    case SpriteShape::Circle: out.push_back(ellipse(r, segmentPixels)); break;
    case SpriteShape::Ring: {
        const glm::vec2 outer = size * 0.5f;
        const glm::vec2 inner = glm::max(outer - glm::vec2(shortSide * kRingBand), glm::vec2(0.0f));
        band(out, r.center(), outer, inner, 0.0f, 2.0f * kPi, segmentPixels);
        break;
    }
    case SpriteShape::Triangle: out.push_back({r.min, {r.max.x, r.min.y}, at(r, 0.5f, 1.0f)}); break;
    case SpriteShape::Check: {
        const float t = shortSide * 0.14f;
        out.push_back(stroke(at(r, 0.14f, 0.52f), at(r, 0.40f, 0.22f), t));
        out.push_back(stroke(at(r, 0.40f, 0.22f), at(r, 0.86f, 0.80f), t));
        break;
    }
    case SpriteShape::Cross: {
        const float t = shortSide * 0.14f;
        out.push_back(stroke(at(r, 0.2f, 0.2f), at(r, 0.8f, 0.8f), t));
        out.push_back(stroke(at(r, 0.2f, 0.8f), at(r, 0.8f, 0.2f), t));
        break;
    }
    case SpriteShape::Padlock: {
        // The body below, the shackle an arch over it whose legs reach down into the body.
        const UiRect body{at(r, 0.12f, 0.0f), at(r, 0.88f, 0.58f)};
        out.push_back(rounded(body, std::min(body.size().x, body.size().y) * 0.12f, segmentPixels));
        const glm::vec2 center = at(r, 0.5f, 0.66f);
        const glm::vec2 outer = size * glm::vec2(0.30f, 0.32f);
        const glm::vec2 inner = glm::max(outer - glm::vec2(shortSide * 0.11f), glm::vec2(0.0f));
        band(out, center, outer, inner, 0.0f, kPi, segmentPixels);
        const float legTop = center.y;
        const float legBottom = body.max.y - 1.0f;
        out.push_back({{center.x - outer.x, legBottom},
                       {center.x - inner.x, legBottom},
                       {center.x - inner.x, legTop},
                       {center.x - outer.x, legTop}});
        out.push_back({{center.x + inner.x, legBottom},
                       {center.x + outer.x, legBottom},
                       {center.x + outer.x, legTop},
                       {center.x + inner.x, legTop}});
        break;
    }
    case SpriteShape::Target:
        bandPieces(out, targetRing(r), segmentPixels);
        targetMarks(out, r, segmentPixels);
        break;
    case SpriteShape::Grenade:
        grenadeBody(out, r, segmentPixels);
        bandPieces(out, grenadePin(r), segmentPixels);
        break;
    case SpriteShape::Arc:
        bandPieces(out, arcBand(r), segmentPixels);
        out.push_back(arcPoint(r));
        break;
    case SpriteShape::Coin: out.push_back(ellipse(r, segmentPixels)); break; // one colour: the face and rim alike
    case SpriteShape::ControlDisc:
    case SpriteShape::StickBase: out.push_back(ellipse(r, segmentPixels)); break;
    default: {
        SpriteDrawing drawing;
        controlPicture(drawing, shape, r, segmentPixels);
        out = solid(drawing);
        break;
    }
    }
    return out;
}

ConvexPolygon clipToHalfPlane(const ConvexPolygon& polygon, glm::vec2 point, glm::vec2 normal) {
    ConvexPolygon out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % n];
        const float da = glm::dot(a - point, normal);
        const float db = glm::dot(b - point, normal);
        if (da >= 0.0f) out.push_back(a);
        if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out.size() >= 3 ? out : ConvexPolygon{};
}

glm::vec4 toned(glm::vec4 color, const ShapeTone& tone) {
    const glm::vec3 shaded = glm::vec3(color) * tone.shade;
    return {shaded + (glm::vec3(1.0f) - shaded) * tone.lighten, std::min(color.a * tone.opacity, 1.0f)};
}

float polygonArea(const ConvexPolygon& polygon) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

std::vector<ConvexPolygon> fillPieces(const std::vector<ConvexPolygon>& pieces, const UiRect& r, FillMethod method,
                                      int origin, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount >= 1.0f) return pieces;
    if (amount <= 0.0f) return {};
    std::vector<ConvexPolygon> out;
    const auto cut = [&](glm::vec2 point, glm::vec2 normal) {
        for (const ConvexPolygon& p : pieces) {
            ConvexPolygon kept = clipToHalfPlane(p, point, normal);
            if (!kept.empty()) out.push_back(std::move(kept));
        }
    };
    const glm::vec2 size = r.size();
    const int corner = ((origin % 4) + 4) % 4;
    switch (method) {
    case FillMethod::Horizontal:
        if (origin == 1)
            cut({r.max.x - amount * size.x, 0.0f}, {1.0f, 0.0f});
        else
            cut({r.min.x + amount * size.x, 0.0f}, {-1.0f, 0.0f});
        return out;
    case FillMethod::Vertical:
        if (origin == 1)
            cut({0.0f, r.max.y - amount * size.y}, {0.0f, 1.0f});
        else
            cut({0.0f, r.min.y + amount * size.y}, {0.0f, -1.0f});
        return out;
    case FillMethod::Radial90:
    case FillMethod::Radial180:
    case FillMethod::Radial360: break;
    }

    // The pivot, and the angle (degrees, counter-clockwise from +x) the clockwise sweep starts at.
    glm::vec2 pivot = r.center();
    float start = 0.0f;
    float total = 360.0f;
    if (method == FillMethod::Radial360) {
        constexpr float kStarts[4] = {-90.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
        start = kStarts[corner];
    } else if (method == FillMethod::Radial180) {
        total = 180.0f;
        const glm::vec2 pivots[4] = {at(r, 0.5f, 0.0f), at(r, 0.0f, 0.5f), at(r, 0.5f, 1.0f), at(r, 1.0f, 0.5f)};
        constexpr float kStarts[4] = {180.0f, 90.0f, 360.0f, 270.0f}; // bottom, left, top, right
        pivot = pivots[corner];
        start = kStarts[corner];
    } else {
        total = 90.0f;
        const glm::vec2 pivots[4] = {at(r, 0.0f, 0.0f), at(r, 0.0f, 1.0f), at(r, 1.0f, 1.0f), at(r, 1.0f, 0.0f)};
        constexpr float kStarts[4] = {90.0f, 0.0f, 270.0f, 180.0f}; // bottom left, top left, top right, bottom right
        pivot = pivots[corner];
        start = kStarts[corner];
    }
    // Sectors of at most 90 degrees are the meet of two half-planes through the pivot, so each cut keeps
    // its pieces convex.
    const float sweep = amount * total;
    const int sectors = static_cast<int>(std::ceil(sweep / 90.0f));
    for (int i = 0; i < sectors; ++i) {
        const float hi = radians(start - 90.0f * static_cast<float>(i));
        const float lo = radians(std::max(start - 90.0f * static_cast<float>(i + 1), start - sweep));
        for (const ConvexPolygon& p : pieces) {
            ConvexPolygon kept = clipToHalfPlane(p, pivot, {-std::sin(lo), std::cos(lo)});
            if (!kept.empty()) kept = clipToHalfPlane(kept, pivot, {std::sin(hi), -std::cos(hi)});
            if (!kept.empty()) out.push_back(std::move(kept));
        }
    }
    return out;
}

} // namespace df
