#include "meta/AdsManager.h"

#include "content/SplashScene.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ShopMenu.h"
#include "meta/ShopRewardAd.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/services/AdsService.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr float kDt = 1.0f / 60;

class AdsTest : public ::testing::Test {
protected:
    AdsTest() { ads = &e.scene().create("Adverts").add<AdsManager>(); }

    void startSdk(bool enabled = true) {
        AdsConfig c;
        c.enabled = enabled;
        sdk().configure(c);
        sdk().initialize();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) e.step(kDt);
    }
    AdsService& sdk() { return e.ads(); }

    Engine e;
    // Points into the scene, so it must not be used once a test has destroyed its object.
    AdsManager* ads = nullptr;
};

TEST_F(AdsTest, LivesOnOneObjectThatSurvivesLoadsAndIsFoundByInstance) {
    // The step before the load gives the component a frame to set itself up. Its object was
    // created as "Adverts", so the name expected below is one the manager gives it.
    e.setBuildList({{1, "next", [](Scene& s) { s.create("Thing"); }}});
    step();
    EXPECT_EQ(ads->gameObject().name(), "AdsManager");
    EXPECT_EQ(AdsManager::Instance(), ads);
    ASSERT_TRUE(e.loadSceneNow("next"));
    EXPECT_EQ(AdsManager::Instance(), ads);

    // The instance is checked after a frame has run on the destroyed object. A component added
    // later then takes the free place at once, with no step between.
    e.scene().destroy(&ads->gameObject());
    step();
    EXPECT_EQ(AdsManager::Instance(), nullptr);
    AdsManager* second = &e.scene().create("Again").add<AdsManager>();
    EXPECT_EQ(AdsManager::Instance(), second);
}

TEST_F(AdsTest, ConfigurationLoadedOrFailedRequestsEveryKind) {
    startSdk(true);
    step(2);
    EXPECT_TRUE(sdk().isInterstitialReady("default"));
    EXPECT_TRUE(sdk().isVideoReady("default"));
    EXPECT_TRUE(sdk().isRewardedVideoReady("default"));
    EXPECT_TRUE(sdk().isBannerReady("default"));

    // A failed configuration still sends the requests; here each is answered "not available".
    Engine off;
    // A second engine with its own manager keeps the failed configuration apart from the ads
    // already loaded above.
    off.scene().create("Adverts").add<AdsManager>();
    AdsConfig c;
    c.enabled = false;
    off.ads().configure(c);
    off.ads().initialize();
    int answers = 0;
    // Subscribed before the first step, so no answer is missed. Four answers are expected, one for
    // each kind: interstitial, video, rewarded video and banner.
    off.ads().onAdNotAvailable.subscribe(this, [&](const AdEventInfo& i) {
        EXPECT_EQ(i.tag, "default");
        ++answers;
    });
    off.step(kDt);
    off.step(kDt);
    EXPECT_EQ(answers, 4);
}

TEST_F(AdsTest, AnAvailableBannerIsShownAtOnce) {
    startSdk();
    step(2);  // configuration, then the banner's availability
    EXPECT_TRUE(sdk().bannerShowing());
    ads->HideBanner();
    EXPECT_FALSE(sdk().bannerShowing());
    ads->ShowBanner();  // the menu's start shows it again
    EXPECT_TRUE(sdk().bannerShowing());
    // Unlike a hidden banner, a destroyed one does not come back through ShowBanner.
    ads->DestroyBanner();
    ads->ShowBanner();
    EXPECT_FALSE(sdk().bannerShowing());
}

TEST_F(AdsTest, AClosedInterstitialIsReplacedForTheSameTag) {
    startSdk();
    step(2);
    ads->ShowStaticInterstitial();
    step();
    ASSERT_TRUE(sdk().overlayShowing());
    // The ad on screen is used up, so its tag is not ready again until a replacement has loaded.
    EXPECT_FALSE(sdk().isInterstitialReady("default"));
    sdk().closeOverlay();
    step();  // the closed event reaches the manager, which asks for a new one
    EXPECT_TRUE(sdk().isInterstitialReady("default"));
}

TEST_F(AdsTest, ShowsWithNothingReadyDoNothing) {
    int failures = 0;
    sdk().onAdFailedToDisplay.subscribe(this, [&](const AdEventInfo&) { ++failures; });
    // The SDK is not started here, so no ad is ready for the four calls that follow.
    step();
    ads->ShowVideoInterstitial();
    ads->ShowRewardedVideoInterstitial();
    ads->ShowStaticInterstitial();
    ads->ShowBanner();
    step(2);
    EXPECT_FALSE(sdk().overlayShowing());
    EXPECT_FALSE(sdk().bannerShowing());
    EXPECT_EQ(failures, 0);  // nothing was even asked of the SDK
    // A show that did not take place must not leave the game paused.
    EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(AdsTest, ShowsPickTheirKind) {
    startSdk();
    step(2);
    // Two rows expect RewardedVideo, so the last one passes only if the ad used by the row before
    // it was replaced. The step after closeOverlay gives the manager time for that.
    const std::pair<std::function<void()>, AdKind> shows[] = {
        {[&] { ads->ShowVideoInterstitial(); }, AdKind::Video},
        {[&] { ads->ShowRewardedVideoInterstitial(); }, AdKind::RewardedVideo},
        {[&] { ads->ShowRewardedVideoInterstitialWithUserId(); }, AdKind::RewardedVideo},
    };
    for (const auto& [show, kind] : shows) {
        show();
        step();
        ASSERT_TRUE(sdk().overlayShowing());
        EXPECT_EQ(sdk().overlayKind(), kind);
        sdk().closeOverlay();
        step();
    }
}

// The cap (the first day's grace, then one advert per interval) holds back the adverts the game
// pushes, such as a pause's video, never the shop's FREE GOLD video the player taps for: that one
// needs only a video to be ready, and counts as the last advert shown.
TEST_F(AdsTest, TheCapHoldsBackTheGamesAdvertsNotTheVideoThePlayerAsksFor) {
    double clock = 0;
    sdk().setClock([&clock] { return clock; });
    AdsConfig c;
    c.loadDelaySeconds = 5;
    c.videoSeconds = 1;
    c.minIntervalSeconds = 90;
    c.graceSeconds = 120;
    sdk().configure(c);
    sdk().initialize();
    ProtectedPrefs::DeleteAll();
    ShopMenu& shop = e.scene().create("Shop").add<ShopMenu>();
    ShopRewardAd& freeGold = e.scene().create("FreeGold").add<ShopRewardAd>();
    freeGold.shop = shop;
    step(2);
    ProtectedPrefs::SetInt("Coins", 0);

    // Watches the rewarded video the FREE GOLD button put up to its end.
    auto watch = [&] {
        step();
        ASSERT_TRUE(sdk().overlayShowing());
        step(int(c.videoSeconds / kDt) + 2);
        sdk().closeOverlay();
        step();
    };
    clock = 3;
    freeGold.Request();
    EXPECT_FALSE(freeGold.awaiting()) << "no video is ready yet";

    // In the first day's grace a pause's video is held back; the one the player asks for is not.
    clock = 10;
    ads->ShowRewardedVideoInterstitial();
    step();
    EXPECT_FALSE(sdk().overlayShowing());
    freeGold.Request();
    ASSERT_TRUE(freeGold.awaiting());
    watch();
    EXPECT_GT(ProtectedPrefs::GetInt("Coins"), 0);  // the bonus is paid

    clock = 200;  // after the grace: a game over's video, then FREE GOLD at once
    ads->ShowVideoInterstitial();
    step();
    ASSERT_TRUE(sdk().overlayShowing());
    sdk().closeOverlay();
    step();
    clock = 210;
    ads->ShowRewardedVideoInterstitial();
    step();
    EXPECT_FALSE(sdk().overlayShowing()) << "a pause's video, 10 s after the last advert";
    freeGold.Request();
    ASSERT_TRUE(freeGold.awaiting());
    watch();

    // The interval for the game's own runs from the video the player watched.
    clock = 295;
    EXPECT_FALSE(sdk().isVideoReady("default"));
    clock = 300;
    EXPECT_TRUE(sdk().isVideoReady("default"));
}

TEST_F(AdsTest, SubscribesToAllThirteenEventsWhileEnabled) {
    // Held as functions, not numbers, so that the same list is read afresh after each change of
    // the enabled state. A count of exactly 1 after enabling again also rules out a double
    // subscription.
    const std::function<std::size_t()> counts[] = {
        [&] { return sdk().onConfigurationLoaded.listenerCount(); },
        [&] { return sdk().onConfigurationFailedToLoad.listenerCount(); },
        [&] { return sdk().onAdAvailable.listenerCount(); },
        [&] { return sdk().onAdNotAvailable.listenerCount(); },
        [&] { return sdk().onAdRefreshed.listenerCount(); },
        [&] { return sdk().onAdFailedToRefresh.listenerCount(); },
        [&] { return sdk().onAdWillDisplay.listenerCount(); },
        [&] { return sdk().onAdDidDisplay.listenerCount(); },
        [&] { return sdk().onAdFailedToDisplay.listenerCount(); },
        [&] { return sdk().onAdClicked.listenerCount(); },
        [&] { return sdk().onAdClosed.listenerCount(); },
        [&] { return sdk().onAdError.listenerCount(); },
        [&] { return sdk().onRewardedVideoValidated.listenerCount(); },
    };
    step();
    for (const auto& n : counts) EXPECT_EQ(n(), 1u);
    ads->setEnabled(false);
    for (const auto& n : counts) EXPECT_EQ(n(), 0u);
    ads->setEnabled(true);
    for (const auto& n : counts) EXPECT_EQ(n(), 1u);
}

TEST_F(AdsTest, PrivacySettingsAndMute) {
    ads->OnClickInitialise();
    ads->muteadsound();
    const auto& p = sdk().privacy();
    EXPECT_EQ(p.maxAdContentRating, "MA");
    for (AdsConsent v :
         {p.ageRestrictedUser, p.subjectToUSPrivacy, p.usPrivacy, p.advertiserTracking, p.subjectToGDPR, p.consent})
        EXPECT_EQ(v, AdsConsent::True);
    EXPECT_TRUE(sdk().muted());
    EXPECT_FALSE(sdk().initialized());  // setting consent does not start the SDK
}

TEST(Splash, AnAdvertComponentAddedBeforeALoadIsKept) {
    Engine e;
    e.setBuildList({{8, "main", [](Scene& s) { s.create("Thing"); }}});
    addAdsManager(e.scene());
    ASSERT_TRUE(e.loadSceneNow("main"));
    EXPECT_NE(AdsManager::Instance(), nullptr);
}

TEST(Splash, StartsTheSdkAndLoadsTheMenuSixSecondsAfterTheLaunchKeepingTheAdverts) {
    Engine e;
    bool menu = false;
    e.setBuildList({{0, "splash", buildSplashScene}, {1, "start", [&](Scene&) { menu = true; }}});
    ASSERT_TRUE(e.loadSceneNow("splash"));
    e.step(0.5f);
    EXPECT_TRUE(e.ads().initialized());
    for (int i = 0; i < 10; ++i) e.step(0.5f);
    EXPECT_FALSE(menu);  // 5.5 s after the launch
    e.step(0.5f);
    EXPECT_TRUE(menu);
    AdsManager* ads = AdsManager::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(&ads->gameObject(), e.scene().findByName("AdsManager"));
    EXPECT_TRUE(e.ads().bannerShowing());  // configuration, loads and the banner came meanwhile
}

// A window's frames run on the wall clock: frames that took long (a page still downloading, the
// first pictures being built) are counted as they took, not as the game's clamped frame time.
TEST(Splash, CountsTheWallClockFromTheLaunchSoASlowStartDoesNotStretchIt) {
    struct Case {
        const char* what;
        double firstFrameAt, secondsPerFrame;
        int framesToMenu;
    };
    for (const Case& c : {Case{"frames of 1.5 s each, 0.1 s of game time", 1.5, 1.5, 4},
                          Case{"a first frame 7 s after the launch", 7, 1.0 / 60, 2}}) {
        SCOPED_TRACE(c.what);
        Engine e;
        bool menu = false;
        double wall = c.firstFrameAt;
        e.realClock = [&wall] { return wall; };
        e.setBuildList({{0, "splash", buildSplashScene}, {1, "start", [&](Scene&) { menu = true; }}});
        ASSERT_TRUE(e.loadSceneNow("splash"));
        int frames = 0;
        for (; frames < 100 && !menu; ++frames, wall += c.secondsPerFrame) e.step(0.1f);
        EXPECT_EQ(frames, c.framesToMenu);
    }
}

}  // namespace
