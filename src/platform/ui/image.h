// On-screen images: a colour, a sprite or a picture and, for bars and timers, a filled part.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

namespace df {

enum class ImageType : std::uint8_t { Simple, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Behaviour {
    DF_TYPE(Image)

public:
    static void describe(TypeBuilder<Image>& type);

    glm::vec4 color{1.0f};
    std::string sprite; // a name from the sprite catalog; empty draws a plain rectangle
    // A picture file (assets/pictures/<name>.png) drawn stretched to the rectangle in place of the sprite,
    // the colour tinting it. Drawn whole: the fill settings leave it be.
    std::string picture;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts: for Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; the radial
    // methods count corners or edges from the bottom (left) going round.
    int fillOrigin = 0;
    // An image that is a raycast target stops pointers from reaching controls beneath it (a dialog's
    // backdrop); others let them through.
    bool raycastTarget = false;
    // Degrees the picture is turned about its rectangle's centre, clockwise on the screen (a marker that
    // points somewhere). The rectangle, and what it catches, stay as laid out.
    float rotation = 0.0f;

    // The shown part of a Filled image, 0 to 1.
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1.
    void setFillAmount(float amount);
    void setSprite(const std::string& name) { sprite = name; }
    void setPicture(const std::string& name) { picture = name; }

    void awake() override;

private:
    float m_fillAmount = 1.0f;
};

} // namespace df
