// The advertising service, offline: banners, interstitials and rewarded videos as state the window
// shows, with availability and video length set by the game's configuration or by tests.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace df {

class Component;

enum class BannerPosition : std::uint8_t { Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// What the window draws over the game.
struct AdOverlay {
    enum class Kind : std::uint8_t { None, Interstitial, RewardedVideo };
    Kind kind = Kind::None;
    int placement = -1;       // the interstitial's placement index
    double secondsLeft = 0.0; // real seconds until the rewarded video has played to its end
    bool bannerShowing = false;
    bool bigBannerShowing = false;
    BannerPosition bigBannerPosition = BannerPosition::Left;
    std::string message; // a notice to the player, empty when none
    double messageSecondsLeft = 0.0;
};

struct AdOptions {
    bool interstitialReady = true;
    bool rewardedVideoReady = true;
    double rewardedVideoSeconds = 30.0; // real seconds a rewarded video plays
    double messageSeconds = 2.5;        // real seconds a notice stays up
};

// Every call is logged. A rewarded video pays only when it plays to its end: its requester's handler
// runs (when the requester still exists), then every completion listener. Closing it early pays nothing.
// Time runs in real seconds, so a video under the pause menu's near-zero time scale still ends.
class AdService final : public WorldSystem {
public:
    using ListenerId = std::uint64_t;
    static constexpr const char* kNoVideoMessage = "No Video is Availble, Please Try Later.";

    AdService(World& world, AdOptions options = {}) : m_world(&world), m_options(options) {}
    // The world's service, added with default options on first use.
    static AdService& of(World& world);

    const AdOptions& options() const { return m_options; }
    void setInterstitialReady(bool ready) { m_options.interstitialReady = ready; }
    void setRewardedVideoReady(bool ready) { m_options.rewardedVideoReady = ready; }
    void setRewardedVideoSeconds(double seconds) { m_options.rewardedVideoSeconds = seconds < 0.0 ? 0.0 : seconds; }

    void showBanner();
    void hideBanner();
    void showBigBanner(BannerPosition position);
    void hideBigBanner();
    void showInterstitial(int placement);
    void closeInterstitial();

    // False, with the notice shown, when no video is ready or one is already playing.
    bool showRewardedVideo(Handle<Component> requester, std::function<void()> onCompleted = {});
    // The player closes the video before its end: nothing is paid.
    void closeRewardedVideo();
    bool rewardedVideoPlaying() const { return m_overlay.kind == AdOverlay::Kind::RewardedVideo; }

    // Runs after every rewarded video that plays to its end, whoever asked for it.
    ListenerId addCompletionListener(std::function<void()> listener);
    void removeCompletionListener(ListenerId id);

    const AdOverlay& overlay() const { return m_overlay; }

    // Counts the video and the notice down by the frame's real time.
    void inputStep() override;

private:
    struct Request {
        Handle<Component> requester;
        std::function<void()> onCompleted;
    };
    void notify(std::string message);
    void complete();

    World* m_world;
    AdOptions m_options;
    AdOverlay m_overlay;
    Request m_request;
    std::vector<std::pair<ListenerId, std::function<void()>>> m_listeners;
    ListenerId m_nextListener = 1;
};

} // namespace df
