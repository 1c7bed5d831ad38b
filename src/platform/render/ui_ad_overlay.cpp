// The advertising overlays: what the offline service shows in place of real adverts.
#include "platform/render/ui_ad_overlay.h"

#include "platform/services/ad_service.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace df {
namespace {

// Draws the advertising service's banners, full-screen panel and notice into an ImGui draw list,
// and turns clicks on the panel's close button into calls on the service. draw reads the service's
// state and leaves behind m_covering and the button's corners, in y-down window coordinates.
// pointer tests against those remembered values, so it acts on the last frame drawn and ignores
// input before a panel has been shown. m_pressed goes the other way: pointer sets it and the next
// draw picks the button's colour by it.
constexpr ImU32 kBannerColor = IM_COL32(40, 40, 48, 235);
constexpr ImU32 kPanelColor = IM_COL32(12, 12, 16, 242);
constexpr ImU32 kTextColor = IM_COL32(230, 230, 230, 255);
constexpr ImU32 kCloseColor = IM_COL32(60, 60, 70, 255);
constexpr ImU32 kClosePressedColor = IM_COL32(110, 110, 125, 255);
constexpr ImU32 kNoticeColor = IM_COL32(0, 0, 0, 200);

// Measures the text unwrapped and puts half of the spare room on each side: text 80 wide in a box
// from 0 to 200 starts at 60. Text wider than its box sticks out equally at both ends, as nothing
// clips it.
void centredText(ImDrawList& list, ImFont* font, float pixels, ImVec2 min, ImVec2 max, ImU32 color, const char* text) {
    const ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text);
    list.AddText(font, pixels, ImVec2((min.x + max.x - size.x) * 0.5f, (min.y + max.y - size.y) * 0.5f), color, text);
}

// A banner where the service places it (y up) drawn in ImGui's coordinates (y down).
void banner(ImDrawList& list, const AdRect& rect, glm::vec2 screen, ImFont* font, float pixels) {
    // Flipping y swaps the edges, so the top comes from max.y: on a window 600 high, a strip from
    // 0 to 50 becomes 550 to 600.
    const ImVec2 min(rect.min.x, screen.y - rect.max.y);
    const ImVec2 max(rect.max.x, screen.y - rect.min.y);
    list.AddRectFilled(min, max, kBannerColor);
    centredText(list, font, pixels, min, max, kTextColor, "Advertisement");
}

} // namespace

void AdOverlayView::draw(ImDrawList& list, const AdService& ads, glm::vec2 screen, float scale,
                         const UiFonts& fonts) {
    const AdOverlay& overlay = ads.overlay();
    const float text = 16.0f * scale;
    ImFont* font = fonts.pick(FontStyle::Normal, text);

    // The interface's layout keeps clear of these strips (Canvas::layoutRect), so no dialog sits under them.
    if (const auto rect = ads.bannerRect(screen)) banner(list, *rect, screen, font, text);
    if (const auto rect = ads.bigBannerRect(screen)) banner(list, *rect, screen, font, text);

    m_covering = overlay.kind != AdOverlay::Kind::None;
    if (m_covering) {
        const bool video = overlay.kind == AdOverlay::Kind::RewardedVideo;
        list.AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(screen.x, screen.y), kPanelColor);
        const float big = 40.0f * scale;
        centredText(list, fonts.pick(FontStyle::Bold, big), big, ImVec2(0.0f, screen.y * 0.3f),
                    ImVec2(screen.x, screen.y * 0.45f), kTextColor, video ? "Rewarded video" : "Advertisement");
        if (video) {
            // Rounded up so that "0 s" shows only once the time has run out: 0.2 left still reads
            // 1, and a negative rest reads 0.
            const int seconds = static_cast<int>(std::ceil(std::max(overlay.secondsLeft, 0.0)));
            const std::string line = "Reward in " + std::to_string(seconds) + " s";
            const float small = 20.0f * scale;
            centredText(list, fonts.pick(FontStyle::Normal, small), small, ImVec2(0.0f, screen.y * 0.45f),
                        ImVec2(screen.x, screen.y * 0.55f), kTextColor, line.c_str());
        }
        // The close button in the top right corner, big enough for a thumb.
        const float side = std::max(32.0f, 56.0f * scale);
        const float margin = 16.0f * scale;
        // At scale 1 on a window 1280 wide, side is 56 and margin 16, so the button spans x 1208
        // to 1264 and y 16 to 72.
        m_closeMin = glm::vec2(screen.x - side - margin, margin);
        m_closeMax = m_closeMin + glm::vec2(side);
        const ImVec2 min(m_closeMin.x, m_closeMin.y);
        const ImVec2 max(m_closeMax.x, m_closeMax.y);
        list.AddRectFilled(min, max, m_pressed ? kClosePressedColor : kCloseColor, side * 0.2f);
        const float inset = side * 0.3f;
        const float stroke = std::max(2.0f, side * 0.08f);
        list.AddLine(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), kTextColor, stroke);
        list.AddLine(ImVec2(min.x + inset, max.y - inset), ImVec2(max.x - inset, min.y + inset), kTextColor, stroke);
    } else {
        // Forgets a press whose panel went away by itself; otherwise its release could count as a
        // click on the next panel.
        m_pressed = false;
    }

    // Independent of the panel and drawn after it, so a notice shows on top.
    if (!overlay.message.empty() && overlay.messageSecondsLeft > 0.0) {
        const ImVec2 size = font->CalcTextSizeA(text, FLT_MAX, 0.0f, overlay.message.c_str());
        const float pad = 12.0f * scale;
        const ImVec2 min((screen.x - size.x) * 0.5f - pad, screen.y * 0.75f - size.y * 0.5f - pad);
        const ImVec2 max(min.x + size.x + 2.0f * pad, min.y + size.y + 2.0f * pad);
        list.AddRectFilled(min, max, kNoticeColor, 6.0f * scale);
        list.AddText(font, text, ImVec2(min.x + pad, min.y + pad), kTextColor, overlay.message.c_str());
    }
}

void AdOverlayView::pointer(glm::vec2 point, bool down, AdService& ads) {
    if (!m_covering) return;
    const bool over = point.x >= m_closeMin.x && point.x <= m_closeMax.x && point.y >= m_closeMin.y &&
                      point.y <= m_closeMax.y;
    if (down) {
        // Assigned, not just set, so a press elsewhere cancels an earlier one.
        m_pressed = over;
        return;
    }
    const bool click = m_pressed && over;
    m_pressed = false;
    if (!click) return;
    // Asks the service what is up now rather than trusting the last frame; if the panel has ended
    // since, the click does nothing.
    if (ads.overlay().kind == AdOverlay::Kind::Interstitial) ads.closeInterstitial();
    else if (ads.rewardedVideoPlaying()) ads.closeRewardedVideo();
}

} // namespace df
