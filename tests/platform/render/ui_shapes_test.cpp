// The sprites as the window draws them whole: lines, pieces and fills inside their rectangles at every
// size, a turned picture pointing where its rotation says (the damage marker's arc points up, then
// clockwise), and the cross-hair's hit ticks on the diagonals clear of its middle.
#include "platform/render/ui_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace df {
namespace {

TEST(UiShapes, TurningIsClockwiseOnTheScreen) {
    const struct {
        glm::vec2 p;
        float degrees;
        glm::vec2 expected;
    } cases[] = {
        {{11, 5}, 90, {10, 4}},                         // right of the centre goes down (y up)
        {{10, 6}, 90, {11, 5}},                         // above goes right
        {{12, 5}, 180, {8, 5}}, {{10, 6}, -90, {9, 5}}, // counter-clockwise
        {{13, 9}, 0, {13, 9}},
    };
    for (const auto& c : cases) {
        const glm::vec2 turned = turnClockwise(c.p, {10, 5}, c.degrees);
        EXPECT_NEAR(turned.x, c.expected.x, 1e-4f) << c.degrees;
        EXPECT_NEAR(turned.y, c.expected.y, 1e-4f) << c.degrees;
    }
}

// A wide rect, and the square ones of a small and a large on-screen control's icon.
TEST(UiShapes, EverySpriteDrawnWholeStaysInItsRect) {
    const UiRect rects[] = {{{10.0f, 20.0f}, {130.0f, 80.0f}}, {{3.0f, 4.0f}, {27.0f, 28.0f}}, {{0, 0}, {300, 300}}};
    for (const UiRect& rect : rects) {
        for (const Sprite& sprite : SpriteCatalog::all()) {
            SCOPED_TRACE(std::string(sprite.name) + " in a " + std::to_string(int(rect.size().x)) + " wide rect");
            const SpriteDrawing drawing = spriteDrawing(sprite.shape, rect);
            EXPECT_FALSE(drawing.pieces.empty() && drawing.lines.empty());
            const auto within = [&](glm::vec2 p, float margin) {
                return p.x >= rect.min.x + margin - 0.01f && p.x <= rect.max.x - margin + 0.01f &&
                       p.y >= rect.min.y + margin - 0.01f && p.y <= rect.max.y - margin + 0.01f;
            };
            std::vector<const ConvexPolygon*> pieces;
            for (const ConvexPolygon& piece : drawing.pieces) pieces.push_back(&piece);
            for (const auto* fills : {&drawing.under, &drawing.over}) {
                for (const ShapeFill& fill : *fills) {
                    EXPECT_FALSE(fill.pieces.empty());
                    for (const ConvexPolygon& piece : fill.pieces) pieces.push_back(&piece);
                }
            }
            for (const ConvexPolygon* piece : pieces) {
                EXPECT_GT(polygonArea(*piece), 0.0f) << "counter-clockwise";
                for (glm::vec2 p : *piece) EXPECT_TRUE(within(p, 0.0f));
            }
            for (const ShapeLine& line : drawing.lines) {
                ASSERT_GE(line.points.size(), 2u);
                EXPECT_GT(line.width, 0.0f);
                // A thick line reaches half its width either side of its points.
                for (glm::vec2 p : line.points) EXPECT_TRUE(within(p, line.width * 0.5f));
            }
        }
    }
}

// The ticks, dark edges included, lie in the four diagonal quarters and leave the middle fifth of the marker
// clear, where the cross-hair is; the head shot's ring sits inside the ticks.
TEST(UiShapes, TheHitTicksStandOnTheDiagonalsClearOfTheMiddle) {
    const UiRect rect{{100.0f, 100.0f}, {156.0f, 156.0f}};
    const glm::vec2 c = rect.center();
    for (SpriteShape shape : {SpriteShape::HitTicks, SpriteShape::HeadShotTicks}) {
        const SpriteDrawing drawing = spriteDrawing(shape, rect);
        ASSERT_EQ(drawing.pieces.size(), 4u);
        ASSERT_EQ(drawing.under.size(), 1u);
        int quarters[4] = {};
        for (const auto* set : {&drawing.pieces, &drawing.under[0].pieces}) {
            for (const ConvexPolygon& piece : *set) {
                glm::vec2 middle{0.0f};
                for (glm::vec2 p : piece) {
                    EXPECT_GT(glm::distance(p, c), rect.size().x * 0.2f) << "a tick over the cross-hair";
                    middle += p / static_cast<float>(piece.size());
                }
                const glm::vec2 d = glm::normalize(middle - c);
                EXPECT_NEAR(std::abs(d.x), std::abs(d.y), 0.02f) << "on a diagonal";
                ++quarters[(d.x > 0 ? 1 : 0) + (d.y > 0 ? 2 : 0)];
            }
        }
        for (int q : quarters) EXPECT_EQ(q, 2) << "a tick and its edge in each quarter";
        if (shape == SpriteShape::HitTicks) {
            EXPECT_TRUE(drawing.lines.empty());
            continue;
        }
        ASSERT_FALSE(drawing.lines.empty()) << "the head shot's ring";
        for (const ShapeLine& line : drawing.lines) {
            for (glm::vec2 p : line.points) EXPECT_LT(glm::distance(p, c), rect.size().x * 0.26f);
        }
    }
}

// The point of a drawing farthest along `direction`.
glm::vec2 farthest(const SpriteDrawing& drawing, glm::vec2 direction, glm::vec2 centre, float degrees) {
    glm::vec2 best{0.0f};
    float reach = -1e9f;
    const auto consider = [&](glm::vec2 p) {
        p = turnClockwise(p, centre, degrees);
        if (glm::dot(p - centre, direction) > reach) {
            reach = glm::dot(p - centre, direction);
            best = p;
        }
    };
    for (const ConvexPolygon& piece : drawing.pieces) std::ranges::for_each(piece, consider);
    for (const ShapeLine& line : drawing.lines) std::ranges::for_each(line.points, consider);
    return best;
}

TEST(UiShapes, TheDamageMarkerPointsUpAndTurnsWithItsRotation) {
    const UiRect rect{{0.0f, 0.0f}, {150.0f, 44.0f}};
    const glm::vec2 centre = rect.center();
    const SpriteDrawing arc = spriteDrawing(SpriteShape::Arc, rect);
    const struct {
        float degrees;
        glm::vec2 direction; // where the tip should be, from the centre
    } cases[] = {{0, {0, 1}}, {90, {1, 0}}, {180, {0, -1}}, {-90, {-1, 0}}};
    for (const auto& c : cases) {
        const glm::vec2 tip = farthest(arc, c.direction, centre, c.degrees);
        const glm::vec2 along = glm::normalize(tip - centre);
        EXPECT_GT(glm::dot(along, c.direction), 0.999f) << c.degrees << ": the tip is in the middle of that side";
    }
}

} // namespace
} // namespace df
