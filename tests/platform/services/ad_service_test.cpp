// The offline advertising service: rewarded videos pay only their requester and only at their end, the
// notice when none is ready, banners and interstitials with no fill and with placeholders, and the
// strips of the screen that banners take.
#include "platform/services/ad_service.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <optional>

namespace df {
namespace {

// Puts one AdService in a simulated world and steps it in tenths of a second, so no test waits on
// a real clock. Two Payer objects compete for the service, and three counters record who was paid
// and how many videos ended. A test makes a request, runs the world past or short of the video's
// end, then reads the outcome from the counters, overlay(), the banner rectangles and insets, and
// the captured log. The video length and the completion listener must be in place before the first
// request, so SetUp does both.
constexpr float kFrame = 0.1f;

// Stands for a menu screen that asks for a video and pays on completion.
class Payer : public Behaviour {};

// gtest builds a new fixture for each test, so the counters start at zero and no video or banner
// carries over. The captured log is reached through free functions, not through the world, which
// is why SetUp has to clear it.
class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        // Fixes the length the tests count with: 2.0 s leaves 1.0 on the countdown, 2.9 s is still
        // short of the end, and 3.1 s is past it.
        ads.setRewardedVideoSeconds(3.0);
        // Counts completions whoever asked for the video, so a test can tell one that ended
        // without paying anyone from one that never ended.
        ads.addCompletionListener([this] { ++completions; });
    }
    void TearDown() override { log::setEcho(true); }

    // Returns false when the service refuses the video. The callback keeps a reference to `paid`
    // and fires in a later runSeconds, so the counter has to outlive the video; pass a fixture
    // member, not a local of a shorter scope.
    bool request(Payer& who, int& paid) {
        return ads.showRewardedVideo(&who, [&paid] { ++paid; });
    }

    // Must stay above ads, store and menu: members are initialised in declaration order, and all
    // three are made from the world.
    World world{WorldOptions{.seed = 1}};
    AdService& ads = AdService::of(world);
    Payer& store = world.createObject("Store").addComponent<Payer>();
    Payer& menu = world.createObject("Menu").addComponent<Payer>();
    int storePaid = 0;
    int menuPaid = 0;
    int completions = 0;
};

TEST_F(AdServiceTest, AVideoWatchedToItsEndPaysOnlyItsRequester) {
    ASSERT_TRUE(request(store, storePaid));
    EXPECT_FALSE(request(menu, menuPaid)) << "one video at a time";
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::RewardedVideo);
    world.runSeconds(2.0, kFrame);
    EXPECT_EQ(storePaid, 0);
    // Compared with a tolerance because the remaining time comes from subtracting many 0.1 s
    // frames, which floating point cannot hold exactly.
    EXPECT_NEAR(ads.overlay().secondsLeft, 1.0, 1e-4) << "the countdown the window shows";
    // Brings the time asked for to 3.05 s, a little over the 3 s length, so that rounding in the
    // summed frames cannot leave the video unfinished.
    world.runSeconds(1.05, kFrame);
    EXPECT_EQ(storePaid, 1);
    EXPECT_EQ(menuPaid, 0);
    EXPECT_EQ(completions, 1) << "listeners to every completion hear it too";
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::None);
    EXPECT_TRUE(log::contains("ads: rewarded video watched to its end by \"Store\""));

    // Longer than a whole video, so a payment that repeated or a video that restarted would raise
    // the counter.
    world.runSeconds(5.0, kFrame);
    EXPECT_EQ(storePaid, 1) << "paid once";
}

TEST_F(AdServiceTest, ClosingEarlyPaysNothingAndTheNextVideoPaysItsOwnRequester) {
    ASSERT_TRUE(request(store, storePaid));
    world.runSeconds(2.9, kFrame);
    ads.closeRewardedVideo();
    // Runs past the moment the closed video would have ended (2.9 + 1.0 = 3.9 s), so a payment
    // that was merely delayed would be caught.
    world.runSeconds(1.0, kFrame);
    // Both counters only grow, so a sum of zero proves that each is zero.
    EXPECT_EQ(storePaid + completions, 0);
    EXPECT_TRUE(log::contains("ads: rewarded video closed before its end, nothing paid to \"Store\""));

    ASSERT_TRUE(request(menu, menuPaid));
    world.time().setTimeScale(0.0000001f); // the pause menu: the video runs on real time
    // At that time scale 3.1 s of frames add up to about 0.0000003 s of scaled time, so a
    // countdown on scaled time would never reach its end here.
    world.runSeconds(3.1, kFrame);
    EXPECT_EQ(menuPaid, 1);
    EXPECT_EQ(storePaid, 0);
}

TEST_F(AdServiceTest, ARequesterGoneBeforeTheEndIsNotCalled) {
    ASSERT_TRUE(request(store, storePaid));
    // Destroys the requester while its video plays. The payment has to be dropped, yet the video
    // still counts as completed for the general listeners.
    world.destroy(store.gameObject());
    world.runSeconds(3.1, kFrame);
    EXPECT_EQ(storePaid, 0);
    EXPECT_EQ(completions, 1);
}

TEST_F(AdServiceTest, NoVideoReadyTellsThePlayerAndPaysNothing) {
    ads.setRewardedVideoReady(false);
    EXPECT_FALSE(request(store, storePaid));
    EXPECT_EQ(ads.overlay().message, "No Video is Availble, Please Try Later.");
    EXPECT_TRUE(log::contains("ads: No Video is Availble, Please Try Later."));
    // Long enough both for the notice to expire and for a 3 s video, had one started, to end and
    // pay.
    world.runSeconds(10.0, kFrame);
    EXPECT_EQ(storePaid + completions, 0);
    EXPECT_EQ(ads.overlay().message, "") << "the notice goes after a while";
}

TEST_F(AdServiceTest, ByDefaultBannersAndInterstitialsShowNothingAndSaySoOncePerRequest) {
    // A service built on the spot shows the default fill, whatever was done to the fixture's own.
    EXPECT_EQ(AdService(world).options().fill, AdFill::None);
    ads.showBanner();
    ads.showBigBanner(BannerPosition::Left);
    ads.showInterstitial(3);
    ads.showInterstitial(3);
    world.runSeconds(1.0, kFrame);
    EXPECT_FALSE(ads.overlay().bannerShowing || ads.overlay().bigBannerShowing);
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::None);
    EXPECT_EQ(ads.overlay().placement, -1);
    // Both calls return an optional rectangle, empty while the banner is not showing.
    EXPECT_FALSE(ads.bannerRect({1280, 720}) || ads.bigBannerRect({1280, 720}));
    EXPECT_EQ(log::count("ads: show banner: no fill, nothing shown"), 1);
    EXPECT_EQ(log::count("ads: show big banner at left: no fill, nothing shown"), 1);
    EXPECT_EQ(log::count("ads: show interstitial 3: no fill, nothing shown"), 2) << "one line for each request";
    // One banner, one big banner and two interstitial requests make four lines, so the ten frames
    // run above added none.
    EXPECT_EQ(log::captured().size(), 4u) << "and nothing more, frame after frame";

    // Rewarded videos still play, for a few seconds, so the menus' rewards can be earned.
    AdService fresh(world);
    // Read from a new service because SetUp has already changed the length on the fixture's.
    EXPECT_GT(fresh.options().rewardedVideoSeconds, 0.0);
    EXPECT_LE(fresh.options().rewardedVideoSeconds, 10.0);
}

TEST_F(AdServiceTest, PlaceholderFillShowsBannersAndInterstitialsAndEveryCallIsLogged) {
    ads.setFill(AdFill::Placeholders);
    ads.showBanner();
    ads.showBigBanner(BannerPosition::Left);
    ads.showInterstitial(2);
    EXPECT_TRUE(ads.overlay().bannerShowing);
    EXPECT_TRUE(ads.overlay().bigBannerShowing);
    EXPECT_EQ(ads.overlay().bigBannerPosition, BannerPosition::Left);
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::Interstitial);
    EXPECT_EQ(ads.overlay().placement, 2);
    ads.closeInterstitial();
    ads.hideBigBanner();
    ads.hideBanner();
    EXPECT_FALSE(ads.overlay().bannerShowing || ads.overlay().bigBannerShowing);
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::None);
    ASSERT_TRUE(request(store, storePaid));
    // The refused interstitial still leaves a log line, and the overlay has to keep the video that
    // was there first.
    ads.showInterstitial(5);
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::RewardedVideo) << "a video under way is not covered";
    for (const char* line :
         {"ads: show banner", "ads: show big banner at left", "ads: show interstitial 2", "ads: interstitial 2 closed",
          "ads: hide big banner", "ads: hide banner", "ads: show interstitial 5: skipped, a rewarded video is playing"})
        EXPECT_EQ(log::count(line), 1) << line;
}

// Where banners sit and which strip of the screen each takes from the interface, in pixels, y up.
struct StripCase {
    const char* what;
    glm::vec2 screen;
    bool banner;
    // nullopt means the big banner is hidden in this case.
    std::optional<BannerPosition> big;
    AdInsets insets;
};

// The figures rest on a 320 x 50 banner and a 300 x 250 big one. Strips on the same edge do not
// add up: the big banner at the bottom takes 250, not 300. For a corner the expected strip is the
// one that costs less area: at 1280 x 720 a column takes 300 x 720 = 216000 pixels against 250 x
// 1280 = 320000 for a band, while at 720 x 1280 the band takes 180000 against 384000.
TEST_F(AdServiceTest, BannersTakeAStripAlongTheirEdge) {
    // At 1280 x 720 a banner unit is a pixel; at 640 x 360 half one; at 720 x 1280 (a phone held
    // upright) one again.
    const StripCase cases[] = {
        {"nothing", {1280, 720}, false, std::nullopt, {}},
        {"banner", {1280, 720}, true, std::nullopt, {.bottom = 50}},
        {"banner, small window", {640, 360}, true, std::nullopt, {.bottom = 25}},
        {"big banner left", {1280, 720}, false, BannerPosition::Left, {.left = 300}},
        {"both", {1280, 720}, true, BannerPosition::Left, {.left = 300, .bottom = 50}},
        {"big banner at the bottom, over the banner", {1280, 720}, true, BannerPosition::Bottom, {.bottom = 250}},
        {"big banner top", {1280, 720}, false, BannerPosition::Top, {.top = 250}},
        {"big banner right", {1280, 720}, false, BannerPosition::Right, {.right = 300}},
        {"corner, wide screen: the column", {1280, 720}, false, BannerPosition::TopRight, {.right = 300}},
        {"corner, upright screen: the band", {720, 1280}, false, BannerPosition::BottomLeft, {.bottom = 250}},
    };
    // With no fill neither banner would show and every inset would be expected to stay empty, so
    // this comes before the cases.
    ads.setFill(AdFill::Placeholders);
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets both banners, shown or hidden, because the service keeps what the case
        // before left behind.
        c.banner ? ads.showBanner() : ads.hideBanner();
        c.big ? ads.showBigBanner(*c.big) : ads.hideBigBanner();
        const AdInsets got = ads.bannerInsets(c.screen);
        EXPECT_NEAR(got.left, c.insets.left, 1e-3f);
        EXPECT_NEAR(got.right, c.insets.right, 1e-3f);
        EXPECT_NEAR(got.bottom, c.insets.bottom, 1e-3f);
        EXPECT_NEAR(got.top, c.insets.top, 1e-3f);
        // Each banner lies inside the strips, on the screen.
        for (const auto& rect : {ads.bannerRect(c.screen), ads.bigBannerRect(c.screen)}) {
            if (!rect) continue;
            EXPECT_GE(rect->min.x, 0.0f);
            EXPECT_GE(rect->min.y, 0.0f);
            EXPECT_LE(rect->max.x, c.screen.x + 1e-3f);
            EXPECT_LE(rect->max.y, c.screen.y + 1e-3f);
            // A banner passes if it lies wholly within the strip of at least one edge. For a right
            // inset of 300 on a 1280 wide screen, its left side must be at 980 or beyond.
            const bool inStrip = rect->max.x <= got.left + 1e-3f || rect->min.x >= c.screen.x - got.right - 1e-3f ||
                                 rect->max.y <= got.bottom + 1e-3f || rect->min.y >= c.screen.y - got.top - 1e-3f;
            EXPECT_TRUE(inStrip);
        }
    }
    // The last case hid this banner, so it is shown again. Centred, its left side is at (1280 -
    // 320) / 2 = 480.
    ads.showBanner();
    const auto banner = ads.bannerRect({1280, 720});
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->min, glm::vec2(480, 0)) << "centred on the bottom edge";
    EXPECT_EQ(banner->max, glm::vec2(800, 50));
}

} // namespace
} // namespace df
