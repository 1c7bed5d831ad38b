// World-space text: a label placed in the scene at its object's transform (names over heads, signs).
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"

#include <glm/glm.hpp>

#include <string>

namespace df {

class TextMesh : public Component {
    DF_TYPE(TextMesh)

public:
    static void describe(TypeBuilder<TextMesh>& type);

    std::string text;
    glm::vec4 color{1.0f};
    float characterSize = 1.0f;                // metres per unit of font size, times the transform's scale
    int fontSize = 0;                          // 0: the font's own size
    TextAnchor anchor = TextAnchor::UpperLeft; // which point of the text sits at the object's position
    FontStyle fontStyle = FontStyle::Normal;

    void setText(const std::string& value) { text = value; }
};

} // namespace df
