// The interface's fonts: DejaVu Sans in its four styles, loaded into ImGui's atlas at the sizes in use.
#include "platform/render/ui_fonts.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace df {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// The file of each style, by FontStyle; a style whose file is missing falls back to the one before it.
constexpr const char* kFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                   "DejaVuSans-BoldOblique.ttf"};
constexpr int kFallback[4] = {0, 0, 0, 1};

std::string fontFile(int style) {
    for (int s = style;; s = kFallback[s]) {
        std::string path = std::string(kFontDir) + kFiles[s];
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return path;
        if (s == 0) return {};
    }
}

} // namespace

bool UiFonts::prepare(ImFontAtlas& atlas, float scale, std::uint8_t styles) {
    // Steps of an eighth keep a window being resized from rebuilding the atlas every frame.
    const float step = std::clamp(std::round(scale * 8.0f) / 8.0f, 0.25f, 4.0f);
    styles = static_cast<std::uint8_t>(styles | styleBit(FontStyle::Normal));
    if (m_developer && step == m_scale && (styles & ~m_styles) == 0) return false;
    styles = static_cast<std::uint8_t>(styles | m_styles);

    atlas.Clear();
    m_fonts = {};
    const std::string regular = fontFile(0);
    ImFontConfig developer;
    developer.OversampleH = 2;
    m_developer = regular.empty() ? atlas.AddFontDefault()
                                  : atlas.AddFontFromFileTTF(regular.c_str(), kDeveloperSize, &developer);
    if (!m_developer) m_developer = atlas.AddFontDefault();
    for (int style = 0; style < 4; ++style) {
        if (!(styles & (1u << style))) continue;
        const std::string path = fontFile(style);
        if (path.empty()) continue;
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            const float pixels = std::max(6.0f, std::round(kSizes[i] * step));
            ImFontConfig config;
            // Large glyphs gain nothing from horizontal oversampling and would fill the atlas.
            config.OversampleH = pixels < 24.0f ? 2 : 1;
            config.OversampleV = 1;
            m_fonts[static_cast<std::size_t>(style)][i] = atlas.AddFontFromFileTTF(path.c_str(), pixels, &config);
        }
    }
    atlas.Build();
    m_scale = step;
    m_styles = styles;
    return true;
}

ImFont* UiFonts::pick(FontStyle style, float pixels) const {
    auto index = static_cast<std::size_t>(style);
    if (index >= m_fonts.size() || !m_fonts[index][0]) index = 0;
    const auto& sizes = m_fonts[index];
    if (!sizes[0]) return m_developer;
    for (ImFont* font : sizes) {
        if (font && font->FontSize >= pixels * 0.99f) return font;
    }
    return sizes.back() ? sizes.back() : sizes[0];
}

} // namespace df
