// Baking the glyph atlas with stb_truetype and laying text out on it.
#include "platform/render/text_atlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wcast-qual"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace df {
namespace {

constexpr int kGlyphRows = 448; // the glyphs take the top rows; the disc and patch sit below
constexpr int kFirstChar = 32;
constexpr int kDiscSize = 64;
constexpr int kPatchX = kDiscSize + 4; // left edge of the solid patch

} // namespace

TextAtlas::TextAtlas(const std::filesystem::path& font, std::string* error)
    : m_pixels(static_cast<std::size_t>(kSize) * kSize, 0) {
    // The disc: coverage falling smoothly from the centre to the rim.
    for (int y = 0; y < kDiscSize; ++y) {
        for (int x = 0; x < kDiscSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kDiscSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kDiscSize * 2.0f - 1.0f;
            const float d = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            m_pixels[static_cast<std::size_t>(kGlyphRows + y) * kSize + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::lround(d * d * (3.0f - 2.0f * d) * 255.0f));
        }
    }
    // The solid patch sits a few empty texels right of the disc: filtering at the rim of a magnified disc
    // (a big particle) must not pick up its white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            m_pixels[static_cast<std::size_t>(kGlyphRows + y) * kSize + static_cast<std::size_t>(kPatchX + x)] = 255;
    const float s = 1.0f / kSize;
    m_disc = {0.0f, kGlyphRows * s, kDiscSize * s, (kGlyphRows + kDiscSize) * s};
    // The middle of the patch, so that filtering never reaches its edge.
    m_solid = {(kPatchX + 4) * s, (kGlyphRows + 4) * s, (kPatchX + 12) * s, (kGlyphRows + 12) * s};

    std::ifstream in(font, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        if (error) *error = font.string() + ": not a readable TrueType font";
        return;
    }
    std::array<stbtt_bakedchar, 95> baked{};
    if (stbtt_BakeFontBitmap(data.data(), 0, kPixelHeight, m_pixels.data(), kSize, kGlyphRows, kFirstChar,
                             static_cast<int>(baked.size()), baked.data()) == 0) {
        if (error) *error = font.string() + ": no glyph fits the atlas";
        return;
    }
    for (std::size_t i = 0; i < baked.size(); ++i) {
        const stbtt_bakedchar& b = baked[i];
        m_glyphs[i] = {{b.x0, b.y0}, {b.x1, b.y1}, {b.xoff, b.yoff}, b.xadvance};
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kPixelHeight);
    m_ascent = static_cast<float>(ascent) * scale;
    m_lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    m_hasGlyphs = true;
}

std::vector<GlyphQuad> TextAtlas::layout(std::string_view text, TextAnchor anchor) const {
    std::vector<GlyphQuad> quads;
    if (!m_hasGlyphs || text.empty()) return quads;
    // Pen positions with y down from the top of the first line, then shifted to the anchor.
    std::vector<float> lineWidths{0.0f};
    std::vector<std::size_t> lineStarts{0};
    float penX = 0.0f;
    float baseline = m_ascent;
    const float inv = 1.0f / kSize;
    for (const char raw : text) {
        if (raw == '\n') {
            lineWidths.back() = penX;
            lineWidths.push_back(0.0f);
            lineStarts.push_back(quads.size());
            penX = 0.0f;
            baseline += m_lineHeight;
            continue;
        }
        const int code = (raw >= kFirstChar && raw < kFirstChar + 95) ? raw : '?';
        const Baked& g = m_glyphs[static_cast<std::size_t>(code - kFirstChar)];
        const glm::vec2 size = g.atlasMax - g.atlasMin;
        if (size.x > 0.0f && size.y > 0.0f) {
            const glm::vec2 topLeft(penX + g.offset.x, baseline + g.offset.y);
            // y flips to up here: the quad's min is its bottom left.
            quads.push_back({{topLeft.x, -(topLeft.y + size.y)},
                             {topLeft.x + size.x, -topLeft.y},
                             {g.atlasMin.x * inv, g.atlasMax.y * inv},
                             {g.atlasMax.x * inv, g.atlasMin.y * inv}});
        }
        penX += g.advance;
    }
    lineWidths.back() = penX;
    const float height = m_lineHeight * static_cast<float>(lineWidths.size());

    const int column = static_cast<int>(anchor) % 3; // left, centre, right
    const int row = static_cast<int>(anchor) / 3;    // upper, middle, lower
    const float dy = row == 0 ? 0.0f : row == 1 ? height * 0.5f : height;
    for (std::size_t line = 0; line < lineWidths.size(); ++line) {
        const float dx = column == 0 ? 0.0f : column == 1 ? -lineWidths[line] * 0.5f : -lineWidths[line];
        const std::size_t end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : quads.size();
        for (std::size_t i = lineStarts[line]; i < end; ++i) {
            quads[i].min += glm::vec2(dx, dy);
            quads[i].max += glm::vec2(dx, dy);
        }
    }
    return quads;
}

} // namespace df
