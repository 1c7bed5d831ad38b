// The interface's drawing: shapes from the sprite catalog, fills, texts laid out in their rectangles, and
// the look of buttons, sliders and on-screen controls in each of their states.
#include "platform/render/ui_painter.h"

#include "platform/input/on_screen_joystick.h"
#include "platform/input/touch_button.h"
#include "platform/render/ui_shapes.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string_view>
#include <vector>

namespace df {
namespace {

// Draws the game's interface into an ImGui draw list, one element at a time in the event system's
// draw order, so later elements cover earlier ones. Within an element the image or button body
// comes first, then the slider, stick and touch button parts, then the text. Geometry stays in the
// kit's y-up pixels, turns included, until toImGui flips each point on its way into the list. The
// static stylesInUse and largestScale gather the styles and scale that UiFonts::prepare takes; the
// fonts have to be built before painting, since without one paintText draws nothing.
constexpr glm::vec4 kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
constexpr glm::vec4 kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr glm::vec4 kButtonColor{0.85f, 0.85f, 0.85f, 1.0f};    // a button with no image of its own
constexpr glm::vec4 kTrackColor{0.2f, 0.2f, 0.2f, 0.8f};        // a slider's background
constexpr glm::vec4 kSliderFillColor{0.3f, 0.62f, 0.95f, 1.0f}; // its part up to the value
constexpr glm::vec4 kHandleColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kStickBaseColor{1.0f, 1.0f, 1.0f, 0.35f};
constexpr glm::vec4 kStickKnobColor{1.0f, 1.0f, 1.0f, 0.6f};
constexpr float kKnobFraction = 0.4f; // the knob's diameter against the stick's rectangle

// Packs the colour into eight bits a channel, so a very faint alpha rounds to zero; the drawing
// code below tests for that to skip invisible work.
ImU32 toColor(glm::vec4 c) {
    c = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// The tint a control's state gives everything drawn for it.
glm::vec4 stateTint(const GameObject& object) {
    // The first enabled Selectable decides and later ones are not looked at. Being not
    // interactable wins over being pressed; with no enabled Selectable the tint is white, which
    // changes nothing when multiplied in.
    for (const Selectable* s : object.getComponents<Selectable>()) {
        if (!s->isActiveAndEnabled()) continue;
        if (!s->interactable()) return kDisabledTint;
        if (s->isPressed()) return kPressedTint;
        return glm::vec4(1.0f);
    }
    return glm::vec4(1.0f);
}

// Without a canvas, one canvas unit counts as one pixel.
float canvasScale(const RectTransform& element) {
    const Canvas* canvas = element.canvas();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

// A control whose object has an enabled image uses it as its background, so the default track,
// ring or disc is left out.
bool hasImage(const GameObject& object) {
    const Image* image = object.getComponent<Image>();
    return image && image->isActiveAndEnabled();
}

} // namespace

// Normal is included even with no text on screen, because UiFonts falls back to it for a style
// that has no font. Disabled and empty texts ask for nothing, so they cause no rebuild of the
// atlas.
std::uint8_t UiPainter::stylesInUse(World& world) {
    std::uint8_t styles = UiFonts::styleBit(FontStyle::Normal);
    if (UiEventSystem* ui = world.system<UiEventSystem>()) {
        for (const RectTransform* element : ui->drawOrder()) {
            const Text* text = element->gameObject().getComponent<Text>();
            if (text && text->isActiveAndEnabled() && !text->text.empty())
                styles = static_cast<std::uint8_t>(styles | UiFonts::styleBit(text->fontStyle));
        }
    }
    return styles;
}

// The largest scale is taken so that fonts are big enough for the largest canvas; smaller canvases
// scale them down. With no enabled canvas, or none with a positive scale, it is 1, never zero.
float UiPainter::largestScale(World& world) {
    float scale = 0.0f;
    for (const Canvas* canvas : world.findObjectsOfType<Canvas>()) {
        if (canvas->isActiveAndEnabled()) scale = std::max(scale, canvas->scaleFactor());
    }
    return scale > 0.0f ? scale : 1.0f;
}

void UiPainter::paint(World& world) {
    UiEventSystem* ui = world.system<UiEventSystem>();
    if (!ui) return;
    for (const RectTransform* element : ui->drawOrder()) paintElement(*element);
}

void UiPainter::paintElement(const RectTransform& element) {
    const GameObject& object = element.gameObject();
    const UiRect rect = element.screenRect();
    const glm::vec4 tint = stateTint(object);
    const float scale = canvasScale(element);

    // Pieces that tile a band (a ring's segments, the padlock's arch) are drawn without ImGui's smoothed
    // edges: those would leave a faint seam along every shared edge.
    const auto fillPolygons = [&](const std::vector<ConvexPolygon>& pieces, glm::vec4 color, bool smooth) {
        const ImU32 c = toColor(color);
        if ((c & IM_COL32_A_MASK) == 0) return;
        // The flags belong to the whole draw list, so they are put back after the pieces;
        // otherwise later shapes would lose their smoothed edges too.
        const ImDrawListFlags saved = m_list->Flags;
        if (!smooth) m_list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        std::vector<ImVec2> points;
        for (const ConvexPolygon& piece : pieces) {
            points.clear();
            // ImGui's smoothed edges want the points clockwise as seen on the screen.
            for (auto it = piece.rbegin(); it != piece.rend(); ++it) {
                const glm::vec2 p = toImGui(*it);
                points.emplace_back(p.x, p.y);
            }
            m_list->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), c);
        }
        m_list->Flags = saved;
    };
    // Turns the points in place, before the flip to y down, so clockwise here is clockwise on the
    // screen as well.
    const auto turn = [](std::vector<ConvexPolygon>& pieces, glm::vec2 centre, float degrees) {
        if (degrees == 0.0f) return;
        for (ConvexPolygon& piece : pieces) {
            for (glm::vec2& p : piece) p = turnClockwise(p, centre, degrees);
        }
    };
    // Draws a sprite in layers: the fills under it, its own pieces, its lines, then the fills over
    // it. Each toned layer derives its colour from the one passed in, so a control's tint reaches
    // them all. All layers turn about the rectangle's centre, which keeps them aligned.
    const auto shape = [&](SpriteShape s, const UiRect& r, glm::vec4 color, float degrees = 0.0f) {
        SpriteDrawing drawing = spriteDrawing(s, r);
        for (ShapeFill& fill : drawing.under) {
            turn(fill.pieces, r.center(), degrees);
            fillPolygons(fill.pieces, toned(color, fill.tone), true);
        }
        turn(drawing.pieces, r.center(), degrees);
        fillPolygons(drawing.pieces, color, drawing.smoothPieces);
        // A tone multiplies the alpha, so with none to start from the lines and upper fills would
        // be invisible too.
        if ((toColor(color) & IM_COL32_A_MASK) == 0) return;
        std::vector<ImVec2> points;
        for (const ShapeLine& line : drawing.lines) {
            const ImU32 c = toColor(toned(color, line.tone));
            points.clear();
            for (glm::vec2 p : line.points) {
                const glm::vec2 q = toImGui(degrees == 0.0f ? p : turnClockwise(p, r.center(), degrees));
                points.emplace_back(q.x, q.y);
            }
            m_list->AddPolyline(points.data(), static_cast<int>(points.size()), c,
                                line.closed ? ImDrawFlags_Closed : ImDrawFlags_None, line.width);
        }
        for (ShapeFill& fill : drawing.over) {
            turn(fill.pieces, r.center(), degrees);
            fillPolygons(fill.pieces, toned(color, fill.tone), true);
        }
    };

    const Image* image = object.getComponent<Image>();
    // m_pictures is tested before the call because calling an empty std::function throws. A null
    // texture leads on to the sprite branch below.
    void* picture = image && image->isActiveAndEnabled() && !image->picture.empty() && m_pictures
                        ? m_pictures(image->picture)
                        : nullptr;
    if (picture) {
        // The picture's top left at the rect's top left, turned with the image.
        const glm::vec2 corners[4] = {{rect.min.x, rect.max.y}, rect.max, {rect.max.x, rect.min.y}, rect.min};
        ImVec2 at[4];
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 p = toImGui(
                image->rotation == 0.0f ? corners[i] : turnClockwise(corners[i], rect.center(), image->rotation));
            at[i] = ImVec2(p.x, p.y);
        }
        // The corners run top left, top right, bottom right, bottom left, and the texture
        // coordinates must keep that same order or the picture would come out mirrored or twisted.
        m_list->AddImageQuad(picture, at[0], at[1], at[2], at[3], ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                             ImVec2(0, 1), toColor(image->color * tint));
    } else if (image && image->isActiveAndEnabled()) {
        // With no sprite name, or no sprite found, the image is a plain rectangle in its own
        // colour.
        const Sprite* sprite = image->sprite.empty() ? nullptr : SpriteCatalog::find(image->sprite);
        const SpriteShape s = sprite ? sprite->shape : SpriteShape::Rectangle;
        const glm::vec4 color = image->color * (sprite ? sprite->tint : glm::vec4(1.0f)) * tint;
        // A full image goes through shape and keeps its lines and tones; a partial one is cut from
        // the flat pieces of spriteShape, in one colour.
        const bool cut = image->type == ImageType::Filled && image->fillAmount() < 1.0f;
        if (!cut) {
            shape(s, rect, color, image->rotation);
        } else {
            std::vector<ConvexPolygon> pieces =
                fillPieces(spriteShape(s, rect), rect, image->fillMethod, image->fillOrigin, image->fillAmount());
            // Turned after the cut, since fillPieces measures against the upright rectangle: a
            // quarter filled from the left of a 200 pixel width keeps the left 50, and that part
            // then turns about the whole image's centre.
            turn(pieces, rect.center(), image->rotation);
            // A cut into several pieces leaves edges they share.
            fillPolygons(pieces, color, pieces.size() == 1);
        }
    } else if (const Button* button = object.getComponent<Button>(); button && button->isActiveAndEnabled()) {
        // Reached only when the object has no enabled image, so a bare button still has a visible
        // body.
        shape(SpriteShape::RoundedRectangle, rect, kButtonColor * tint);
    }

    if (const Slider* slider = object.getComponent<Slider>(); slider && slider->isActiveAndEnabled()) {
        const bool horizontal =
            slider->direction == SliderDirection::LeftToRight || slider->direction == SliderDirection::RightToLeft;
        const bool reversed =
            slider->direction == SliderDirection::RightToLeft || slider->direction == SliderDirection::TopToBottom;
        const glm::vec2 size = rect.size();
        const float cross = horizontal ? size.y : size.x;
        const float t = slider->normalizedValue();
        UiRect track = rect;
        // Taking 30 percent off both sides leaves a track 40 percent as thick as the rectangle,
        // while the handle keeps the full thickness.
        const float inset = cross * 0.3f;
        if (horizontal) {
            track.min.y += inset;
            track.max.y -= inset;
        } else {
            track.min.x += inset;
            track.max.x -= inset;
        }
        if (!hasImage(object)) shape(SpriteShape::RoundedRectangle, track, kTrackColor * tint);
        UiRect filled = track;
        glm::vec2 handle = rect.center();
        if (horizontal) {
            // For a rectangle from x 100 to 300 and t at 0.25, left to right gives 150 and fills
            // 100 to 150; reversed gives 250 and fills 250 to 300.
            const float at = reversed ? rect.max.x - t * size.x : rect.min.x + t * size.x;
            (reversed ? filled.min.x : filled.max.x) = at;
            handle.x = at;
        } else {
            // With y up, an unreversed vertical slider fills from the bottom.
            const float at = reversed ? rect.max.y - t * size.y : rect.min.y + t * size.y;
            (reversed ? filled.min.y : filled.max.y) = at;
            handle.y = at;
        }
        shape(SpriteShape::RoundedRectangle, filled, kSliderFillColor * tint);
        const glm::vec2 half(cross * 0.5f);
        // The handle's centre travels from edge to edge, so at either end half of it reaches past
        // the rectangle.
        shape(SpriteShape::Circle, UiRect{handle - half, handle + half}, kHandleColor * tint);
    }

    if (const auto* stick = object.getComponent<OnScreenJoystick>(); stick && stick->isActiveAndEnabled()) {
        if (!hasImage(object)) shape(SpriteShape::Ring, rect, kStickBaseColor * tint);
        // The radius is in canvas units and needs the scale; unset, the reach is half the
        // rectangle's width. A radius of 50 at scale 2 moves the knob 100 pixels per unit of
        // deflection.
        const float reach = stick->radius > 0.0f ? stick->radius * scale : rect.size().x * 0.5f;
        const glm::vec2 knob = rect.center() + stick->deflection() * reach;
        const glm::vec2 half = rect.size() * (kKnobFraction * 0.5f);
        shape(SpriteShape::Circle, UiRect{knob - half, knob + half}, kStickKnobColor * tint);
    }

    if (const auto* touch = object.getComponent<TouchButton>(); touch && touch->isActiveAndEnabled()) {
        if (!hasImage(object)) shape(SpriteShape::Circle, rect, kStickBaseColor * tint);
    }

    if (const Text* text = object.getComponent<Text>(); text && text->isActiveAndEnabled() && !text->text.empty())
        paintText(*text, rect, scale);
}

// Breaks the text into lines first, because the top of a middle or lower aligned block depends on
// how many there are, then places each line by its own width. Nothing is clipped: a block too tall
// for the rectangle runs past it.
void UiPainter::paintText(const Text& text, const UiRect& rect, float scale) {
    const float pixels = static_cast<float>(std::max(text.fontSize, 1)) * scale;
    ImFont* font = m_fonts->pick(text.fontStyle, pixels);
    if (!font) return;
    // pick tends to return a larger font than asked for, and the wrapping call wants the ratio.
    // Size 24 at scale 1.5 needs 36 pixels; with fonts built for that scale it gets the 42 pixel
    // one, so the ratio is about 0.857.
    const float fontScale = pixels / font->FontSize;
    const float wrapWidth = std::max(rect.size().x, 1.0f);

    // Break into lines: at line feeds, and where a word would cross the rectangle's right edge.
    struct Line {
        // Points into text.text without copying, so the string must not change while the lines are
        // in use.
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    const char* s = text.text.data();
    const char* const end = s + text.text.size();
    for (;;) {
        const char* paragraphEnd = std::find(s, end, '\n');
        const char* p = s;
        // Runs at least once per paragraph, so an empty one still yields a line: "a", two line
        // feeds and "b" make three lines, and a line feed at the end adds an empty last one.
        do {
            const char* lineEnd = font->CalcWordWrapPositionA(fontScale, p, paragraphEnd, wrapWidth);
            // A glyph wider than the box still takes a line of its own (a whole UTF-8 sequence).
            if (lineEnd == p && p < paragraphEnd) {
                // Moves past the first byte, then past any continuation bytes (binary 10xxxxxx),
                // so a two-byte character is not split. Without this step p would stay put and the
                // loop would not end.
                do ++lineEnd;
                while (lineEnd < paragraphEnd && (static_cast<unsigned char>(*lineEnd) & 0xC0u) == 0x80u);
            }
            const char* trimmed = lineEnd;
            while (trimmed > p && (trimmed[-1] == ' ' || trimmed[-1] == '\t')) --trimmed;
            // Blanks at the break are dropped from the line's end and skipped before the next one,
            // so they do not shift centred or right-aligned text. Blanks that open a paragraph
            // stay.
            lines.push_back(Line{p, trimmed});
            p = lineEnd;
            while (p < paragraphEnd && (*p == ' ' || *p == '\t')) ++p;
        } while (p < paragraphEnd);
        if (paragraphEnd == end) break;
        s = paragraphEnd + 1;
    }

    // Relies on the alignment values running row by row, three to a row: 5 gives column 2 and row
    // 1, the middle right.
    const int column = static_cast<int>(text.alignment) % 3; // left, centre, right
    const int row = static_cast<int>(text.alignment) / 3;    // upper, middle, lower
    // Lines are spaced by the font size alone. Three lines at 20 pixels are 60 high; in the middle
    // of a rectangle from y 100 to 200 they start at 180 and end at 120.
    const float height = pixels * static_cast<float>(lines.size());
    float top = rect.max.y; // y up
    if (row == 1) top = rect.center().y + height * 0.5f;
    if (row == 2) top = rect.min.y + height;
    const ImU32 color = toColor(text.color);
    for (const Line& line : lines) {
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, line.begin, line.end).x;
        float left = rect.min.x;
        if (column == 1) left = rect.center().x - width * 0.5f;
        if (column == 2) left = rect.max.x - width;
        const glm::vec2 at = toImGui({left, top});
        // An empty line draws nothing but still moves the next one down.
        if (line.end > line.begin) m_list->AddText(font, pixels, ImVec2(at.x, at.y), color, line.begin, line.end);
        top -= pixels;
    }
}

} // namespace df
