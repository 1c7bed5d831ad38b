// The glyph atlas of world-space text: printable ASCII baked from a TrueType font into one
// single-channel texture, with a soft disc and a solid patch beside the glyphs for particles and
// streaks; and text laid out into quads on it.
#pragma once

#include "platform/ui/text.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace df {

struct GlyphQuad {
    glm::vec2 min, max;     // in font pixels, x right, y up, around the anchor point
    glm::vec2 uvMin, uvMax; // uvMin at `min`
};

class TextAtlas {
public:
    static constexpr int kSize = 512;           // pixels a side
    static constexpr float kPixelHeight = 48.0f; // the font's size in the atlas, pixels per em

    // The atlas with the font's glyphs; without them (and with the reason in `error`) when the font
    // cannot be read: the disc and patch are there either way.
    explicit TextAtlas(const std::filesystem::path& font, std::string* error = nullptr);

    bool hasGlyphs() const { return m_hasGlyphs; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; } // coverage, rows top to bottom
    // A soft round spot (full in the middle, nothing at the rim), and a fully covered patch.
    glm::vec4 discUv() const { return m_disc; }  // u0, v0, u1, v1
    glm::vec4 solidUv() const { return m_solid; }

    // Lines split at '\n', placed so that the anchor point of their box is at the origin. Characters
    // outside printable ASCII show as '?'. Empty without glyphs.
    std::vector<GlyphQuad> layout(std::string_view text, TextAnchor anchor) const;
    float lineHeight() const { return m_lineHeight; } // font pixels from one baseline to the next

private:
    struct Baked {
        glm::vec2 atlasMin, atlasMax; // pixels
        glm::vec2 offset;             // from the pen to the top left, pixels, y down
        float advance = 0.0f;
    };

    std::vector<std::uint8_t> m_pixels;
    std::array<Baked, 95> m_glyphs{};
    float m_ascent = 0.0f;
    float m_lineHeight = kPixelHeight;
    glm::vec4 m_disc{0.0f};
    glm::vec4 m_solid{0.0f};
    bool m_hasGlyphs = false;
};

} // namespace df
