// The interface's fonts in ImGui's atlas: a few sizes of each text style, built for the canvases' scale,
// and the developer windows' font.
#pragma once

#include "platform/ui/text.h"

#include <array>
#include <cstdint>

struct ImFont;
struct ImFontAtlas;

namespace df {

class UiFonts {
public:
    // Canvas units; a text takes the smallest size at least as big as it needs, scaled to fit.
    static constexpr std::array<float, 5> kSizes{14.0f, 20.0f, 28.0f, 40.0f, 60.0f};
    static constexpr float kDeveloperSize = 15.0f; // pixels

    static std::uint8_t styleBit(FontStyle style) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(style)); }

    // Rebuilds the atlas when the scale (pixels per canvas unit) moved to another step or a style in
    // `styles` (styleBit flags) is missing; true when it did, so the caller uploads the atlas again.
    bool prepare(ImFontAtlas& atlas, float scale, std::uint8_t styles);

    // The font to draw `style` with at `pixels`; the developer font before the first prepare.
    ImFont* pick(FontStyle style, float pixels) const;
    ImFont* developer() const { return m_developer; }
    // The scale step the atlas was built for.
    float builtScale() const { return m_scale; }
    std::uint8_t builtStyles() const { return m_styles; }

private:
    std::array<std::array<ImFont*, kSizes.size()>, 4> m_fonts{}; // by style, then size
    ImFont* m_developer = nullptr;
    float m_scale = 0.0f;
    std::uint8_t m_styles = 0;
};

} // namespace df
