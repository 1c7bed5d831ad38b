// The advertising service, offline: banners, interstitials and rewarded videos as state the window
// shows, where the banners sit on the screen, and the fill chosen on the command line or by tests.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <optional>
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

// What banners and interstitials show. None is a network with no fill: every request is answered with
// nothing, and the log says so. Placeholders shows stand-in panels where adverts would be, for layout work.
enum class AdFill : std::uint8_t { None, Placeholders };

struct AdOptions {
    AdFill fill = AdFill::None;
    bool rewardedVideoReady = true;
    double rewardedVideoSeconds = 5.0; // real seconds a rewarded video plays
    double messageSeconds = 2.5;       // real seconds a notice stays up
};

// A rectangle on the screen in pixels, from its bottom left corner, y up (as the interface's layout).
struct AdRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

// Pixels along each edge of the screen that showing banners take, each a whole strip of the screen.
struct AdInsets {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};

// Every call is logged, once. A rewarded video plays whatever the fill (the menus' rewards stay
// playable) and pays only when it plays to its end: its requester's handler runs (when the requester
// still exists), then every completion listener. Closing it early pays nothing. Time runs in real
// seconds, so a video under the pause menu's near-zero time scale still ends.
class AdService final : public WorldSystem {
public:
    using ListenerId = std::uint64_t;
    static constexpr const char* kNoVideoMessage = "No Video is Availble, Please Try Later.";

    AdService(World& world, AdOptions options = {}) : m_world(&world), m_options(options) {}
    // The world's service, added with default options on first use.
    static AdService& of(World& world);

    // Banner sizes in units of a 1280 x 720 screen: a phone banner and the big banner (a medium rectangle).
    static constexpr glm::vec2 kBannerSize{320.0f, 50.0f};
    static constexpr glm::vec2 kBigBannerSize{300.0f, 250.0f};
    // Pixels per banner unit on a screen of this size: the scale of a 1280 x 720 canvas that matches
    // width and height alike, so a banner keeps its share of the game's interface.
    static float bannerScale(glm::vec2 screen);

    const AdOptions& options() const { return m_options; }
    void setFill(AdFill fill) { m_options.fill = fill; }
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
    // Where the banner and the big banner are on a screen of this size, when they show.
    std::optional<AdRect> bannerRect(glm::vec2 screen) const;
    std::optional<AdRect> bigBannerRect(glm::vec2 screen) const;
    // The strips of the screen that the interface keeps clear of: for a banner along an edge the band
    // across that edge, for one in a corner the band or the column beside it, whichever is the smaller
    // share of the screen. All zero when no banner shows.
    AdInsets bannerInsets(glm::vec2 screen) const;

    // Counts the video and the notice down by the frame's real time.
    void inputStep() override;

private:
    struct Request {
        Handle<Component> requester;
        std::function<void()> onCompleted;
    };
    void notify(std::string message);
    bool filled() const { return m_options.fill == AdFill::Placeholders; }
    void complete();

    World* m_world;
    AdOptions m_options;
    AdOverlay m_overlay;
    Request m_request;
    std::vector<std::pair<ListenerId, std::function<void()>>> m_listeners;
    ListenerId m_nextListener = 1;
};

} // namespace df
