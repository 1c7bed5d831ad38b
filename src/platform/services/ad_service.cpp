// The offline advertising service: its overlay state, the rewarded video's countdown and who it pays.
#include "platform/services/ad_service.h"

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace df {
namespace {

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

std::string describeRequester(const Handle<Component>& requester) {
    const Component* c = requester.get();
    return c ? "\"" + c->gameObject().name() + "\"" : "nobody";
}

} // namespace

AdService& AdService::of(World& world) {
    if (AdService* existing = world.system<AdService>()) return *existing;
    return world.addSystem<AdService>(world);
}

void AdService::showBanner() {
    log::info("ads: show banner");
    m_overlay.bannerShowing = true;
}

void AdService::hideBanner() {
    log::info("ads: hide banner");
    m_overlay.bannerShowing = false;
}

void AdService::showBigBanner(BannerPosition position) {
    log::info(std::string("ads: show big banner at ") + positionName(position));
    m_overlay.bigBannerShowing = true;
    m_overlay.bigBannerPosition = position;
}

void AdService::hideBigBanner() {
    log::info("ads: hide big banner");
    m_overlay.bigBannerShowing = false;
}

void AdService::showInterstitial(int placement) {
    log::info("ads: show interstitial " + std::to_string(placement));
    if (!m_options.interstitialReady) {
        log::info("ads: no interstitial ready for placement " + std::to_string(placement));
        return;
    }
    if (rewardedVideoPlaying()) {
        log::info("ads: interstitial " + std::to_string(placement) + " skipped, a rewarded video is playing");
        return;
    }
    m_overlay.kind = AdOverlay::Kind::Interstitial;
    m_overlay.placement = placement;
}

void AdService::closeInterstitial() {
    if (m_overlay.kind != AdOverlay::Kind::Interstitial) return;
    log::info("ads: interstitial " + std::to_string(m_overlay.placement) + " closed");
    m_overlay.kind = AdOverlay::Kind::None;
    m_overlay.placement = -1;
}

void AdService::notify(std::string message) {
    log::info("ads: " + message);
    m_overlay.message = std::move(message);
    m_overlay.messageSecondsLeft = m_options.messageSeconds;
}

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
    m_overlay.placement = -1;
    m_overlay.secondsLeft = m_options.rewardedVideoSeconds;
    m_request = Request{requester, std::move(onCompleted)};
    return true;
}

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
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void AdService::complete() {
    Request request = std::move(m_request);
    m_request = Request{};
    m_overlay.kind = AdOverlay::Kind::None;
    m_overlay.secondsLeft = 0.0;
    log::info("ads: rewarded video watched to its end by " + describeRequester(request.requester));
    if (request.requester && request.onCompleted) request.onCompleted();
    // A listener may add or remove listeners: run over a copy.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        if (listener) listener();
    }
}

void AdService::inputStep() {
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
        if (m_overlay.secondsLeft <= 1e-9) complete();
    }
}

} // namespace df
