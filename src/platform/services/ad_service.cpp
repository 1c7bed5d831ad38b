// The offline advertising service: its fill, its overlay state, where the banners sit, the rewarded
// video's countdown and who it pays.
#include "platform/services/ad_service.h"

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace df {
namespace {

// Keeps the state of offline adverts in one overlay record: two banner flags, the kind of
// full-screen advert, and a timed message. Banners and interstitials appear only if there is fill,
// while rewarded videos have a readiness option of their own. Banner rectangles and insets are
// worked out on demand from the flags and the given screen size. inputStep() drives the clocks,
// and a video that runs out goes through complete(), which pays the requester and then tells the
// listeners. Closing it early pays nobody.
const char* positionName(BannerPosition p) {
    switch (p) {
    case BannerPosition::Top: return "top";
    case BannerPosition::Bottom: return "bottom";
    case BannerPosition::Left: return "left";
    case BannerPosition::Right: return "right";
    case BannerPosition::TopLeft: return "top left";
    case BannerPosition::TopRight: return "top right";
    case BannerPosition::BottomLeft: return "bottom left";
    case BannerPosition::BottomRight: return "bottom right";
    }
    return "?";
}

// A banner of `size` pixels at `position` on the screen, y up.
AdRect placeBanner(BannerPosition position, glm::vec2 size, glm::vec2 screen) {
    // Without this limit, a banner wider or taller than the screen would get a negative corner. A
    // 300 pixel one centred on 1280 starts at x 490.
    size = glm::min(size, screen);
    const float centreX = (screen.x - size.x) * 0.5f;
    const float right = screen.x - size.x;
    const float middleY = (screen.y - size.y) * 0.5f;
    const float top = screen.y - size.y;
    glm::vec2 min{0.0f};
    switch (position) {
    case BannerPosition::Top: min = {centreX, top}; break;
    case BannerPosition::Bottom: min = {centreX, 0.0f}; break;
    case BannerPosition::Left: min = {0.0f, middleY}; break;
    case BannerPosition::Right: min = {right, middleY}; break;
    case BannerPosition::TopLeft: min = {0.0f, top}; break;
    case BannerPosition::TopRight: min = {right, top}; break;
    case BannerPosition::BottomLeft: min = {0.0f, 0.0f}; break;
    case BannerPosition::BottomRight: min = {right, 0.0f}; break;
    }
    return AdRect{min, min + size};
}

// The handle may no longer lead to a component, so the result is tested before its name is read.
std::string describeRequester(const Handle<Component>& requester) {
    const Component* c = requester.get();
    return c ? "\"" + c->gameObject().name() + "\"" : "nobody";
}

} // namespace

// Creates the service on first use, so callers with the same world share one instance.
AdService& AdService::of(World& world) {
    if (AdService* existing = world.system<AdService>()) return *existing;
    return world.addSystem<AdService>(world);
}

float AdService::bannerScale(glm::vec2 screen) {
    // The square root of both ratios multiplied makes area follow the screen: 2560x1440 gives 2,
    // and 2560x720 gives about 1.41. Raising each side to at least 1 keeps the scale above zero
    // for an empty screen.
    const glm::vec2 s = glm::max(screen, glm::vec2(1.0f)) / glm::vec2(1280.0f, 720.0f);
    return std::sqrt(s.x * s.y);
}

void AdService::showBanner() {
    // No fill leaves the flag as it was, so a banner already showing stays up.
    if (!filled()) {
        log::info("ads: show banner: no fill, nothing shown");
        return;
    }
    log::info("ads: show banner");
    m_overlay.bannerShowing = true;
}

void AdService::hideBanner() {
    log::info("ads: hide banner");
    m_overlay.bannerShowing = false;
}

void AdService::showBigBanner(BannerPosition position) {
    const std::string line = std::string("ads: show big banner at ") + positionName(position);
    if (!filled()) {
        log::info(line + ": no fill, nothing shown");
        return;
    }
    log::info(line);
    m_overlay.bigBannerShowing = true;
    // Asking again while it is showing just moves it to the new position.
    m_overlay.bigBannerPosition = position;
}

void AdService::hideBigBanner() {
    log::info("ads: hide big banner");
    m_overlay.bigBannerShowing = false;
}

void AdService::showInterstitial(int placement) {
    const std::string line = "ads: show interstitial " + std::to_string(placement);
    if (!filled()) {
        log::info(line + ": no fill, nothing shown");
        return;
    }
    // Both full-screen adverts share m_overlay.kind, so going on would overwrite the running
    // video's kind.
    if (rewardedVideoPlaying()) {
        log::info(line + ": skipped, a rewarded video is playing");
        return;
    }
    log::info(line);
    m_overlay.kind = AdOverlay::Kind::Interstitial;
    m_overlay.placement = placement;
}

void AdService::closeInterstitial() {
    // A late or repeated close does nothing, and it cannot dismiss a rewarded video.
    if (m_overlay.kind != AdOverlay::Kind::Interstitial) return;
    log::info("ads: interstitial " + std::to_string(m_overlay.placement) + " closed");
    m_overlay.kind = AdOverlay::Kind::None;
    m_overlay.placement = -1;
}

std::optional<AdRect> AdService::bannerRect(glm::vec2 screen) const {
    if (!m_overlay.bannerShowing) return std::nullopt;
    return placeBanner(BannerPosition::Bottom, kBannerSize * bannerScale(screen), screen);
}

std::optional<AdRect> AdService::bigBannerRect(glm::vec2 screen) const {
    if (!m_overlay.bigBannerShowing) return std::nullopt;
    return placeBanner(m_overlay.bigBannerPosition, kBigBannerSize * bannerScale(screen), screen);
}

AdInsets AdService::bannerInsets(glm::vec2 screen) const {
    AdInsets insets;
    for (const auto& [rect, position] : {std::pair{bannerRect(screen), BannerPosition::Bottom},
                                         std::pair{bigBannerRect(screen), m_overlay.bigBannerPosition}}) {
        if (!rect) continue;
        // The rectangle is already scaled and cut to the screen, so these are the pixels really
        // covered.
        const glm::vec2 size = rect->max - rect->min;
        const bool left = position == BannerPosition::Left || position == BannerPosition::TopLeft ||
                          position == BannerPosition::BottomLeft;
        const bool right = position == BannerPosition::Right || position == BannerPosition::TopRight ||
                           position == BannerPosition::BottomRight;
        const bool bottom = position == BannerPosition::Bottom || position == BannerPosition::BottomLeft ||
                            position == BannerPosition::BottomRight;
        const bool top = position == BannerPosition::Top || position == BannerPosition::TopLeft ||
                         position == BannerPosition::TopRight;
        // In a corner, give up the band or the column, whichever leaves more of the screen.
        const bool column = (left || right) && (!(top || bottom) || size.x / screen.x < size.y / screen.y);
        // A 300x250 banner in the top left of a 1280x720 screen takes 300/1280 = 0.23 of the width
        // but 250/720 = 0.35 of the height, so the left inset becomes 300 and the top stays free.
        // On a tie the band is used.
        float& edge = column ? (left ? insets.left : insets.right) : (bottom ? insets.bottom : insets.top);
        // Banners on the same edge overlap instead of stacking, so the larger counts: heights of
        // 90 and 250 at the bottom give 250, not 340.
        edge = std::max(edge, column ? size.x : size.y);
    }
    return insets;
}

void AdService::notify(std::string message) {
    log::info("ads: " + message);
    // Moved only after the log line has used the text. A new message replaces the one showing and
    // restarts its time.
    m_overlay.message = std::move(message);
    m_overlay.messageSecondsLeft = m_options.messageSeconds;
}

// Returns true only if the video started. On false the callback is dropped, and a request already
// running keeps its own.
bool AdService::showRewardedVideo(Handle<Component> requester, std::function<void()> onCompleted) {
    log::info("ads: rewarded video requested by " + describeRequester(requester));
    if (rewardedVideoPlaying()) {
        log::info("ads: a rewarded video is already playing");
        return false;
    }
    if (!m_options.rewardedVideoReady) {
        notify(kNoVideoMessage);
        return false;
    }
    m_overlay.kind = AdOverlay::Kind::RewardedVideo;
    // An open interstitial is replaced by the video, so its placement is cleared too.
    m_overlay.placement = -1;
    m_overlay.secondsLeft = m_options.rewardedVideoSeconds;
    m_request = Request{requester, std::move(onCompleted)};
    return true;
}

// Neither the callback nor the completion listeners run here. The log line has to come before the
// reset, which forgets the requester.
void AdService::closeRewardedVideo() {
    if (!rewardedVideoPlaying()) return;
    log::info("ads: rewarded video closed before its end, nothing paid to " + describeRequester(m_request.requester));
    m_overlay.kind = AdOverlay::Kind::None;
    m_overlay.secondsLeft = 0.0;
    m_request = Request{};
}

AdService::ListenerId AdService::addCompletionListener(std::function<void()> listener) {
    const ListenerId id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void AdService::removeCompletionListener(ListenerId id) {
    // An unknown id, or one already removed, matches nothing and is harmless.
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void AdService::complete() {
    // The request is taken out and the overlay reset before any callback runs, so a callback can
    // start the next video at once without its new request being wiped afterwards.
    Request request = std::move(m_request);
    m_request = Request{};
    m_overlay.kind = AdOverlay::Kind::None;
    m_overlay.secondsLeft = 0.0;
    log::info("ads: rewarded video watched to its end by " + describeRequester(request.requester));
    // The payment depends on the requester's handle still being valid; the listeners below run
    // either way.
    if (request.requester && request.onCompleted) request.onCompleted();
    // A listener may add or remove listeners: run over a copy.
    const auto listeners = m_listeners;
    // A listener removed during this round is still called in it, and one added waits for the next
    // video.
    for (const auto& [id, listener] : listeners) {
        if (listener) listener();
    }
}

void AdService::inputStep() {
    // Unscaled time keeps adverts and messages counting down while the game's time is slowed or
    // stopped.
    const double dt = m_world->time().unscaledDeltaTime();
    if (m_overlay.messageSecondsLeft > 0.0) {
        m_overlay.messageSecondsLeft -= dt;
        if (m_overlay.messageSecondsLeft <= 0.0) {
            m_overlay.messageSecondsLeft = 0.0;
            m_overlay.message.clear();
        }
    }
    if (rewardedVideoPlaying()) {
        m_overlay.secondsLeft -= dt;
        // Repeated subtraction leaves rounding dust: 1.0 less 0.1 ten times is about 1.4e-16, not
        // 0. The tolerance ends the video on that step instead of one later.
        if (m_overlay.secondsLeft <= 1e-9) complete();
    }
}

} // namespace df
