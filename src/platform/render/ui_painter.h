// Draws the game's interface into an ImGui draw list: every element of the enabled canvases in the event
// system's draw order (images and their sprites, pictures and fills, texts, the controls' visuals,
// on-screen sticks and buttons).
#pragma once

#include "platform/engine/world.h"
#include "platform/render/ui_fonts.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string_view>

struct ImDrawList;

namespace df {

class RectTransform;
class Text;
struct UiRect;

class UiPainter {
public:
    // The texture of a picture by name, or null when it cannot be shown (the image then draws its sprite).
    using PictureTextures = std::function<void*(std::string_view name)>;

    // `screenHeight` is the window's height in the kit's pixels: it turns the kit's y-up coordinates into
    // ImGui's y-down ones.
    UiPainter(ImDrawList& list, const UiFonts& fonts, float screenHeight, PictureTextures pictures = {})
        : m_list(&list), m_fonts(&fonts), m_height(screenHeight), m_pictures(std::move(pictures)) {}

    void paint(World& world);
    void paintElement(const RectTransform& element);

    // The styles the texts on screen use (UiFonts::styleBit flags), and the largest canvas scale.
    static std::uint8_t stylesInUse(World& world);
    static float largestScale(World& world);

private:
    glm::vec2 toImGui(glm::vec2 p) const { return {p.x, m_height - p.y}; }
    void paintText(const Text& text, const UiRect& rect, float scale);

    ImDrawList* m_list;
    const UiFonts* m_fonts;
    float m_height;
    PictureTextures m_pictures;
};

} // namespace df
