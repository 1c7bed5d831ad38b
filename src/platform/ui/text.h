// On-screen text labels: the string, its size, colour, style and alignment in its rectangle.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

namespace df {

enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };

// Where text sits in its box, and where world-space text sits around its anchor point.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Behaviour {
    DF_TYPE(Text)

public:
    static void describe(TypeBuilder<Text>& type);

    std::string text;
    int fontSize = 14; // canvas units
    glm::vec4 color{0.196f, 0.196f, 0.196f, 1.0f};
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;

    void setText(const std::string& value) { text = value; }
};

} // namespace df
