// The offline advertising service: rewarded videos pay only their requester and only at their end, the
// notice when none is ready, and the overlay state of banners and interstitials.
#include "platform/services/ad_service.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

namespace df {
namespace {

constexpr float kFrame = 0.1f;

// Stands for a menu screen that asks for a video and pays on completion.
class Payer : public Behaviour {};

class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        ads.setRewardedVideoSeconds(3.0);
        ads.addCompletionListener([this] { ++completions; });
    }
    void TearDown() override { log::setEcho(true); }

    bool request(Payer& who, int& paid) {
        return ads.showRewardedVideo(&who, [&paid] { ++paid; });
    }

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
    EXPECT_NEAR(ads.overlay().secondsLeft, 1.0, 1e-4) << "the countdown the window shows";
    world.runSeconds(1.05, kFrame);
    EXPECT_EQ(storePaid, 1);
    EXPECT_EQ(menuPaid, 0);
    EXPECT_EQ(completions, 1) << "listeners to every completion hear it too";
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::None);
    EXPECT_TRUE(log::contains("ads: rewarded video watched to its end by \"Store\""));

    world.runSeconds(5.0, kFrame);
    EXPECT_EQ(storePaid, 1) << "paid once";
}

TEST_F(AdServiceTest, ClosingEarlyPaysNothingAndTheNextVideoPaysItsOwnRequester) {
    ASSERT_TRUE(request(store, storePaid));
    world.runSeconds(2.9, kFrame);
    ads.closeRewardedVideo();
    world.runSeconds(1.0, kFrame);
    EXPECT_EQ(storePaid + completions, 0);
    EXPECT_TRUE(log::contains("ads: rewarded video closed before its end, nothing paid to \"Store\""));

    ASSERT_TRUE(request(menu, menuPaid));
    world.time().setTimeScale(0.0000001f); // the pause menu: the video runs on real time
    world.runSeconds(3.1, kFrame);
    EXPECT_EQ(menuPaid, 1);
    EXPECT_EQ(storePaid, 0);
}

TEST_F(AdServiceTest, ARequesterGoneBeforeTheEndIsNotCalled) {
    ASSERT_TRUE(request(store, storePaid));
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
    world.runSeconds(10.0, kFrame);
    EXPECT_EQ(storePaid + completions, 0);
    EXPECT_EQ(ads.overlay().message, "") << "the notice goes after a while";
}

TEST_F(AdServiceTest, BannersAndInterstitialsAreOverlayStateAndEveryCallIsLogged) {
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
    ads.setInterstitialReady(false);
    ads.showInterstitial(5);
    EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::None);
    for (const char* line : {"ads: show banner", "ads: show big banner at left", "ads: show interstitial 2",
                             "ads: interstitial 2 closed", "ads: hide big banner", "ads: hide banner",
                             "ads: show interstitial 5", "ads: no interstitial ready for placement 5"})
        EXPECT_TRUE(log::contains(line)) << line;
}

} // namespace
} // namespace df
