/*
 * Drives the advert service frame by frame inside an engine without a window, and checks what the
 * game and its listeners notice. Most tests load an advert, ask for it and step the engine,
 * because a show takes effect at the end of a frame and events reach listeners during a step. A
 * probe in the scene counts the input and time the game still gets, while the fixture logs the
 * service's events as text, so that their order can be compared. The last tests cover the shipped
 * settings, the first-day record and the event type on its own.
 */
#include "platform/services/AdsService.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/services/FirstDay.h"
#include "platform/store/Settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The frame counts in the tests rest on this step: 60 frames make one second.
constexpr float kDt = 1.0f / 60;

// Records what the game sees in its updates.
class Probe : public Behaviour {
public:
    int updates = 0, presses = 0, holds = 0, touches = 0;
    float gameTime = 0;

protected:
    // The sum of deltaTime stands still while the time scale is 0. Holds and touches grow on each
    // frame a finger is down, so a zero total of presses, holds and touches means that no input
    // got through.
    void Update() override {
        ++updates;
        gameTime += Time::deltaTime;
        if (Input::GetMouseButtonDown(0)) ++presses;
        if (Input::GetMouseButton(0)) ++holds;
        touches += Input::touchCount();
    }
};

// Defaults load at once and play for five seconds. The interval and grace of the cap keep
// AdsConfig's own defaults unless a test sets them.
AdsConfig config(bool enabled, float loadDelay = 0, float videoSeconds = 5, float autoClose = 0) {
    AdsConfig c;
    c.enabled = enabled;
    c.loadDelaySeconds = loadDelay;
    c.videoSeconds = videoSeconds;
    c.autoCloseSeconds = autoClose;
    return c;
}

Vector3 centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2, 0}; }

class AdsServiceTest : public ::testing::Test {
protected:
    AdsServiceTest() {
        // The tests' taps at (540, 960) hit the middle of this screen, so the size and those
        // points must change together.
        Screen::width = 1080;
        Screen::height = 1920;
        probe = &e.scene().create("Probe").add<Probe>();
    }

    // Starts the service and lets the configuration arrive.
    void start(const AdsConfig& config = {}) {
        // The configuration must be set before initialize(). Listening may come after it, since
        // the outcome is only announced in the step below; a listener added after that step would
        // miss it.
        ads().configure(config);
        ads().initialize();
        listen();
        step();
    }

    // Logs every event as "event kind tag".
    void listen() {
        // Builds one listener per event name. The inner lambda keeps only the pointer to the name,
        // so pass string literals, which outlive it.
        auto log = [this](const char* what) {
            return [this, what](const AdEventInfo& i) {
                events.push_back(std::string(what) + " " + adKindName(i.kind) + " " + i.tag);
            };
        };
        ads().onConfigurationLoaded.subscribe(this, [this] { events.push_back("configuration loaded"); });
        ads().onConfigurationFailedToLoad.subscribe(this, [this](const std::string&) {
            events.push_back("configuration failed");
        });
        ads().onAdAvailable.subscribe(this, log("available"));
        ads().onAdNotAvailable.subscribe(this, log("not available"));
        ads().onAdRefreshed.subscribe(this, log("refreshed"));
        ads().onAdWillDisplay.subscribe(this, log("will display"));
        ads().onAdDidDisplay.subscribe(this, log("displayed"));
        ads().onAdFailedToDisplay.subscribe(this, log("display failed"));
        ads().onAdClicked.subscribe(this, log("clicked"));
        ads().onAdClosed.subscribe(this, log("closed"));
        ads().onAdError.subscribe(this, [this](const AdEventInfo& i, const std::string&) {
            events.push_back(std::string("error ") + adKindName(i.kind) + " " + i.tag);
        });
        // Logs the reward's name in place of the tag, so the entry reads "validated rewarded video
        // reward" where other events end in "default".
        ads().onRewardedVideoValidated.subscribe(this, [this](const AdEventInfo& i, const AdReward& r) {
            events.push_back(std::string("validated ") + adKindName(i.kind) + " " + r.name);
        });
    }

    void step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) e.step(dt);
    }
    // Takes two frames, so that the press and the release are each seen in a frame of their own.
    void tap(Vector3 at) {
        Input::pointerDown(at.x, at.y);
        step();
        Input::pointerUp(at.x, at.y);
        step();
    }
    AdsService& ads() { return e.ads(); }
    // Empties the log as it hands it over, so each check sees only the events since the one
    // before.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    Engine e;
    Probe* probe = nullptr;
    std::vector<std::string> events;
};

TEST_F(AdsServiceTest, ConfigurationAndLoadsFollowTheSwitch) {
    start(config(true));
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"configuration loaded"});
    ads().loadVideo("default");
    EXPECT_TRUE(ads().isVideoReady("default"));  // no delay: ready at once
    EXPECT_FALSE(ads().isVideoReady("other"));
    EXPECT_FALSE(ads().isRewardedVideoReady("default"));
    // Readiness changes inside the load call, but the event for it waits for the next step.
    step();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"available video default"});

    Engine off;
    off.ads().configure(config(false));
    off.ads().initialize();
    std::vector<std::string> seen;
    off.ads().onConfigurationFailedToLoad.subscribe(this, [&](const std::string&) { seen.push_back("failed"); });
    off.ads().onAdNotAvailable.subscribe(this, [&](const AdEventInfo& i) { seen.push_back(adKindName(i.kind)); });
    off.step(kDt);
    // With adverts switched off, a request is answered by "not available", not by an error; errors
    // are for requests made before initialize().
    off.ads().requestBanner("default");
    off.step(kDt);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed", "banner"}));
    EXPECT_FALSE(off.ads().isBannerReady("default"));
}

TEST_F(AdsServiceTest, LoadsTakeTheSetDelayOfUnscaledTime) {
    start(config(true, 2));
    takeEvents();
    Time::timeScale = 0;  // the game's pause does not hold adverts back
    ads().loadInterstitial("default");
    // Two seconds are 120 frames: after 119 the advert is still loading, and the next one
    // completes it.
    step(119);
    EXPECT_FALSE(ads().isInterstitialReady("default"));
    step();
    EXPECT_TRUE(ads().isInterstitialReady("default"));
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"available interstitial default"});
}

TEST_F(AdsServiceTest, RequestsBeforeInitialisationAreErrors) {
    // Listens without start(), so the service is never initialised here.
    listen();
    ads().loadVideo("default");
    step();
    EXPECT_FALSE(ads().isVideoReady("default"));
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"error video default"});
}

TEST_F(AdsServiceTest, ShowWithNothingReadyShowsNothing) {
    start();
    takeEvents();
    ads().showVideo("default");
    ads().showBanner(BannerPosition::Bottom, "default");
    // Several frames, to show that each failed request is reported once and is not tried again.
    step(3);
    EXPECT_FALSE(ads().overlayShowing());
    EXPECT_FALSE(ads().bannerShowing());
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"display failed video default", "display failed banner default"}));
}

TEST_F(AdsServiceTest, FullScreenAdvertFreezesTheGameAndTakesAllInput) {
    start();
    takeEvents();
    // A scale other than the usual 1, so that the check after closing proves the old value came
    // back rather than a default.
    Time::timeScale = 0.5f;
    ads().loadVideo("default");
    ads().showVideo("default");
    step();  // the advert goes up at the end of this frame
    ASSERT_TRUE(ads().overlayShowing());
    EXPECT_TRUE(ads().overlayObject()->activeInHierarchy());
    EXPECT_EQ(Time::timeScale, 0);
    const float gameTime = probe->gameTime;
    const double clock = Time::time;

    // A press and hold on the advert: the game sees none of it.
    Input::pointerDown(300, 900);
    // The engine keeps stepping for half a second, yet neither the game's own sum of time nor the
    // global clock may move.
    step(30);
    EXPECT_EQ(probe->presses + probe->holds + probe->touches, 0);
    EXPECT_EQ(probe->gameTime, gameTime);
    EXPECT_EQ(Time::time, clock);
    // Letting go here produces the "clicked" entry in the log below.
    Input::pointerUp(300, 900);
    step();

    // The close button: the finger that closed it stays the advert's until it lifts.
    const Vector3 close = centre(ads().closeButtonArea());
    Input::pointerDown(close.x, close.y);
    // The advert closes on the press, not on the release. Game time runs again from here while the
    // finger is still down, which is why the probe must go on seeing no input for the next frames.
    step();
    EXPECT_FALSE(ads().overlayShowing());
    EXPECT_FALSE(ads().overlayObject()->activeSelf());
    EXPECT_EQ(Time::timeScale, 0.5f);
    step(5);
    Input::pointerUp(close.x, close.y);
    step(2);
    EXPECT_EQ(probe->presses + probe->holds + probe->touches, 0);
    EXPECT_GT(probe->gameTime, gameTime);

    // Back to the game: its presses are its own again.
    Input::pointerDown(300, 900);
    step();
    EXPECT_EQ(probe->presses, 1);

    // The whole order matters: "refreshed" comes after "closed", as the next video is loaded only
    // once this one has gone.
    const auto log = takeEvents();
    const std::vector<std::string> expected{"available video default", "will display video default",
                                            "displayed video default", "clicked video default",
                                            "closed video default",    "refreshed video default"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(ads().isVideoReady("default"));  // videos load their next one after closing
}

TEST_F(AdsServiceTest, TheGamesButtonsGetNoTapUnderAnAdvert) {
    GameObject& canvas = e.scene().create("GameCanvas");
    canvas.add<Canvas>();
    canvas.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    GameObject& pause = e.scene().create("PauseButton", &canvas);
    // Covering the whole screen puts this button under the advert's close button too, so a tap
    // that leaked through at either place would raise the count.
    pause.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});  // the whole screen
    int clicks = 0;
    pause.add<Button>([&] { ++clicks; });
    start();
    // Shows first that a tap here does reach the button; without that, the unchanged count under
    // the advert would prove nothing.
    tap({540, 960, 0});
    ASSERT_EQ(clicks, 1);

    ads().loadInterstitial("default");
    ads().showInterstitial("default");
    step();
    tap({540, 960, 0});
    tap(centre(ads().closeButtonArea()));
    EXPECT_FALSE(ads().overlayShowing());
    EXPECT_EQ(clicks, 1);
    tap({540, 960, 0});
    EXPECT_EQ(clicks, 2);
}

TEST_F(AdsServiceTest, ClosingGivesBackTheTimeScaleTheGameSetInTheFrameOfTheShow) {
    start();
    ads().loadRewardedVideo("default");
    // A pause button: asks for the advert, then stops the clock itself.
    ads().showRewardedVideo("default");
    // The scale to give back is read when the advert goes up at the end of the frame, not when it
    // is asked for. Here that is 0; taking it inside the show call would give 1 and undo the
    // pause.
    Time::timeScale = 0;
    step();
    ads().closeOverlay();
    EXPECT_EQ(Time::timeScale, 0);
}

TEST_F(AdsServiceTest, AClockSetGoingUnderTheAdvertWaitsForTheClose) {
    start();
    ads().loadVideo("default");
    ads().showVideo("default");
    step();
    Time::timeScale = 1;  // a scene that loaded behind the advert starts its run
    // The service sets the scale to 0 again in this step, so a write by the game cannot start the
    // clock under the advert.
    step();
    EXPECT_EQ(Time::timeScale, 0);
    const float gameTime = probe->gameTime;
    step(10);
    EXPECT_EQ(probe->gameTime, gameTime);
    ads().closeOverlay();
    EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(AdsServiceTest, RewardedVideoIsValidatedOnlyWhenWatchedToTheEnd) {
    struct Case {
        int framesShown;
        bool validated;
    };
    // The video lasts 3 s, or 180 frames: 60 frames are a third of it, and 180 just reach the end.
    for (const Case c : {Case{60, false}, Case{180, true}}) {
        Engine engine;
        engine.ads().configure(config(true, 0, 3));
        engine.ads().initialize();
        int rewards = 0;
        engine.ads().onRewardedVideoValidated.subscribe(this, [&](const AdEventInfo&, const AdReward&) { ++rewards; });
        engine.step(kDt);
        engine.ads().loadRewardedVideo("default");
        engine.ads().showRewardedVideo("default");
        // Runs one step more than framesShown, because the first only puts the advert up.
        for (int i = 0; i <= c.framesShown; ++i) engine.step(kDt);
        engine.ads().closeOverlay();
        // A further step, so that an event still waiting is delivered before the count is checked.
        engine.step(kDt);
        EXPECT_EQ(rewards, c.validated ? 1 : 0) << c.framesShown;
    }
}

TEST_F(AdsServiceTest, AutoCloseEndsAnAdvertAfterItsTime) {
    // Video and automatic close both take 1 s, so the frame that closes the advert has also played
    // it to the end, and the reward is due.
    start(config(true, 0, 1, 1));
    ads().loadRewardedVideo("default");
    ads().showRewardedVideo("default");
    step();  // up
    // The step that put the advert up does not count: 59 frames leave it open and the 60th closes
    // it.
    step(59);
    EXPECT_TRUE(ads().overlayShowing());
    step();
    EXPECT_FALSE(ads().overlayShowing());
    EXPECT_EQ(Time::timeScale, 1);
    const auto log = takeEvents();
    ASSERT_GE(log.size(), 3u);
    // Counted from the end of the log: the reward is validated before the close, and one more
    // entry follows the close.
    EXPECT_EQ(log[log.size() - 3], "validated rewarded video reward");
    EXPECT_EQ(log[log.size() - 2], "closed rewarded video default");
}

TEST_F(AdsServiceTest, AShownInterstitialIsUsedUp) {
    start();
    ads().loadInterstitial("default");
    ads().showInterstitial("default");
    step();
    ads().closeOverlay();
    // Time enough for a reload to show. Unlike a video, an interstitial does not fetch its next
    // one by itself, so the second show has nothing to put up.
    step(3);
    EXPECT_FALSE(ads().isInterstitialReady("default"));
    ads().showInterstitial("default");
    step();
    EXPECT_FALSE(ads().overlayShowing());
}

TEST_F(AdsServiceTest, BannerTakesOnlyPressesOnItsStrip) {
    start();
    ads().requestBanner("default");
    ads().showBanner(BannerPosition::Bottom, "default");
    step();
    ASSERT_TRUE(ads().bannerShowing());
    EXPECT_TRUE(ads().bannerObject()->activeInHierarchy());
    takeEvents();

    // A press on the strip belongs to the banner and is hidden from the game, while one in the
    // middle of the screen passes through. Unlike a full-screen advert, a banner leaves the time
    // scale alone.
    tap(centre(ads().bannerArea()));
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"clicked banner default"});
    tap({540, 960, 0});
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(Time::timeScale, 1);

    // Hiding keeps the loaded banner ready to be shown again; destroying it gives the load up.
    ads().hideBanner("default");
    EXPECT_FALSE(ads().bannerObject()->activeSelf());
    EXPECT_TRUE(ads().isBannerReady("default"));
    ads().destroyBanner("default");
    EXPECT_FALSE(ads().isBannerReady("default"));
}

TEST_F(AdsServiceTest, TheAdvertCanvasSurvivesSceneLoads) {
    // The scene to change to; the service's canvas has to outlive the one it was started beside.
    e.setBuildList({{1, "next", [](Scene& s) { s.create("Thing"); }}});
    start();
    ASSERT_NE(ads().canvas(), nullptr);
    EXPECT_TRUE(e.loadSceneNow("next"));
    EXPECT_NE(ads().canvas(), nullptr);
    ads().loadVideo("default");
    ads().showVideo("default");
    step();
    EXPECT_EQ(Time::timeScale, 0);  // its frame hook still runs
}

// The cap on full-screen adverts, on a clock the test sets: the first-day grace, then one advert per
// interval whichever kind it is; banners are never held back.
TEST_F(AdsServiceTest, TheCapHoldsFullScreenAdvertsBackOnAClock) {
    double clock = 0;
    // Set before start(), so that the grace is measured from 0 on this clock.
    ads().setClock([&clock] { return clock; });
    AdsConfig c = config(true);
    c.minIntervalSeconds = 90;
    c.graceSeconds = 120;
    start(c);
    // Loading goes on during the grace. The cap shows in the readiness answers, which is why
    // nothing has to be loaded again once it ends.
    ads().loadInterstitial("default");
    ads().loadVideo("default");
    ads().loadRewardedVideo("default");
    ads().requestBanner("default");
    step();

    clock = 119.9;
    EXPECT_FALSE(ads().isInterstitialReady("default"));
    EXPECT_FALSE(ads().isVideoReady("default"));
    EXPECT_FALSE(ads().isRewardedVideoReady("default"));
    EXPECT_TRUE(ads().isBannerReady("default"));
    takeEvents();
    ads().showVideo("default");  // asked anyway: it fails as a network's would
    step();
    EXPECT_FALSE(ads().overlayShowing());
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"display failed video default"});

    // The limit itself is already open: 119.9 is refused and 120 is not.
    clock = 120;
    ASSERT_TRUE(ads().isVideoReady("default"));
    ads().showVideo("default");
    step();
    EXPECT_TRUE(ads().overlayShowing());
    ads().closeOverlay();
    step();

    struct Case {
        double at;
        bool ready;
    };
    // The video was shown at 120, so the next advert is due at 120 + 90 = 210, whichever kind it
    // is: 209.9 is too early and 210 is enough.
    for (const Case k : {Case{121, false}, Case{209.9, false}, Case{210, true}}) {
        clock = k.at;
        EXPECT_EQ(ads().isInterstitialReady("default"), k.ready) << k.at;
        EXPECT_EQ(ads().isRewardedVideoReady("default"), k.ready) << k.at;
    }
    ads().showInterstitial("default");
    step();
    ads().closeOverlay();
    // The interstitial went up at 210, which moves the limit to 300. The video is held back at 250
    // although its own last showing was 130 s ago.
    clock = 250;
    EXPECT_FALSE(ads().isVideoReady("default"));  // the interval runs from the last advert, of any kind
    clock = 300;
    EXPECT_TRUE(ads().isVideoReady("default"));
}

TEST(AdsConfig, TheShippedSettingsCapAdvertsAndTheGraceIsTheFirstDaysOnly) {
    // Reads the real settings file from the source tree, so changing the cap there means changing
    // the numbers here.
    const Settings shipped = Settings::load(LANERUN_SOURCE_DIR "/config/settings.json");
    const AdsConfig first = adsConfigFrom(shipped, true), later = adsConfigFrom(shipped, false);
    EXPECT_EQ(first.minIntervalSeconds, 90);
    EXPECT_EQ(first.graceSeconds, 120);
    EXPECT_EQ(later.minIntervalSeconds, 90);
    EXPECT_EQ(later.graceSeconds, 0);
}

TEST(FirstDay, ANewDataDirIsTheFirstDayUntilTheDateChanges) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart; the directory is cleared first in
    // case an earlier run left one of that name.
    const fs::path dir = fs::temp_directory_path() / ("lanerun-firstday-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const DateTime day{2026, 12, 24, 9};
    EXPECT_TRUE(FirstDay::isToday(dir.string(), day));
    EXPECT_TRUE(FirstDay::isToday(dir.string(), {2026, 12, 24, 23}));
    // The same directory must remember its first date: without a record, the next day would look
    // like a first day as well.
    EXPECT_FALSE(FirstDay::isToday(dir.string(), day.addDays(1)));

    // Saves from before the record: a player who has played already.
    const fs::path old = dir / "old";
    fs::create_directories(old);
    // An empty file will do, as its presence alone marks a player who has been here before.
    std::ofstream(old / "prefs.sqlite3") << "";
    EXPECT_FALSE(FirstDay::isToday(old.string(), day));
    // Asked twice, because the first answer must not leave a record that makes this day the first.
    EXPECT_FALSE(FirstDay::isToday(old.string(), day));
    fs::remove_all(dir);
}

// Only a rewarded video that someone pays for says that it pays.
TEST_F(AdsServiceTest, TheRewardedPlaceholderClaimsARewardOnlyWhenOneIsPaid) {
    for (const bool paid : {false, true}) {
        Engine engine;
        engine.ads().configure(config(true, 0, 1));
        engine.ads().initialize();
        engine.step(kDt);
        engine.ads().loadRewardedVideo("default");
        engine.ads().showRewardedVideo("default");
        // Marked between the request and the step that puts the advert up, so the timer's first
        // text already knows of the reward.
        if (paid) engine.ads().markRewardPaid();
        engine.step(kDt);
        GameObject* timer = engine.ads().overlayObject()->child("AdTimer");
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->get<Text>()->text, paid ? "Reward in 1 s" : "Video ends in 1 s");
        // The video lasts 60 frames, so 61 more steps carry it past its end and the timer changes
        // to its closing text.
        for (int i = 0; i < 61; ++i) engine.step(kDt);
        EXPECT_EQ(timer->get<Text>()->text, paid ? "Reward earned" : "Video finished");
    }
}

TEST(AdsEvent, ListenerUnsubscribedDuringARaiseIsNotCalled) {
    AdsEvent<int> ev;
    int a = 0, b = 0;
    // Only the addresses of these two matter: they are the keys that listeners are subscribed and
    // removed by.
    int keyA = 0, keyB = 0;
    ev.subscribe(&keyA, [&](int v) {
        a += v;
        ev.unsubscribe(&keyB);
    });
    ev.subscribe(&keyB, [&](int v) { b += v; });
    // Listeners are called in the order they subscribed, so the first removes the second before
    // its turn. The raise has to notice that midway: b stays 0 instead of becoming 2, and one
    // listener is left.
    ev.raise(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(ev.listenerCount(), 1u);
}

}  // namespace
