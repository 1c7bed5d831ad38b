// The sprites as the window draws them whole: lines and pieces inside their rectangles, and a turned
// picture pointing where its rotation says (the hit marker's arc points up, then clockwise).
#include "platform/render/ui_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(UiShapes, EverySpriteDrawnWholeStaysInItsRect) {
    const UiRect rect{{10.0f, 20.0f}, {130.0f, 80.0f}};
    for (const Sprite& sprite : SpriteCatalog::all()) {
        const SpriteDrawing drawing = spriteDrawing(sprite.shape, rect);
        EXPECT_FALSE(drawing.pieces.empty() && drawing.lines.empty()) << sprite.name;
        const auto within = [&](glm::vec2 p, float margin) {
            return p.x >= rect.min.x + margin - 0.01f && p.x <= rect.max.x - margin + 0.01f &&
                   p.y >= rect.min.y + margin - 0.01f && p.y <= rect.max.y - margin + 0.01f;
        };
        for (const ConvexPolygon& piece : drawing.pieces) {
            EXPECT_GT(polygonArea(piece), 0.0f) << sprite.name;
            for (glm::vec2 p : piece) EXPECT_TRUE(within(p, 0.0f)) << sprite.name;
        }
        for (const ShapeLine& line : drawing.lines) {
            ASSERT_GE(line.points.size(), 2u) << sprite.name;
            EXPECT_GT(line.width, 0.0f) << sprite.name;
            // A thick line reaches half its width either side of its points.
            for (glm::vec2 p : line.points) EXPECT_TRUE(within(p, line.width * 0.5f)) << sprite.name;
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

TEST(UiShapes, TheHitMarkerPointsUpAndTurnsWithItsRotation) {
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
