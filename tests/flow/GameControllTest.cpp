/*
 * Checks the flow of a run: what the HUD shows, the offer of an extra life, the game over and its
 * saved totals, pausing, adverts and scene changes. Most tests put only the run's HUD into a bare
 * engine, write the class-wide state by hand, step frames of a chosen length and then read panels,
 * texts and stored values. That state outlives an engine, so it is reset before each engine is
 * made. Expected times are counted in frames, a quarter of a second each unless a test says
 * otherwise. The last tests drive the same flow through a whole session.
 */
#include "flow/GameControll.h"

#include "app/Session.h"
#include "content/RunHud.h"
#include "content/SplashScene.h"
#include "meta/AdsManager.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/PickupState.h"
#include "run/RunState.h"

#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Class-wide state back to a fresh process, before the engine and the scene exist.
struct FreshState {
    FreshState() {
        RunState::resetClassState();
        GameControll::resetFlags();
        PickupState::resetClassState();
        ProtectedPrefs::DeleteAll();
        Stats::reset();
    }
};

class GameFlow : public ::testing::Test {
protected:
    void step(float dt = 0.25f, int frames = 1) {
        for (int i = 0; i < frames; ++i) e.step(dt);
    }
    // Clicks the button directly, without pointer input. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    void press(const char* name) {
        GameObject* o = e.scene().findByName(name);  // live objects only: a hidden button is not there
        ASSERT_NE(o, nullptr) << name;
        o->get<Button>()->click();
    }
    // Needs every parent to be active too: a panel inside a hidden one counts as hidden, and so
    // does an unset reference.
    bool shown(const Ref<GameObject>& o) const { return o && o->activeInHierarchy(); }
    float dial() const { return gc.saveButton->get<Image>()->fillAmount(); }
    Color distanceColour() const { return gc.distance->color; }

    // Members are built in the order they are declared: the state is reset first, then the engine
    // is made, then the HUD in its scene. Moving this line down would reset state that the others
    // have already set up.
    FreshState fresh;
    Engine e;
    RunHud hud = addRunHud(e.scene());
    // Belongs to the HUD of the first scene. A test that loads another scene must add a HUD there
    // and use its flow.
    GameControll& gc = hud.flow;
};

TEST_F(GameFlow, HudShowsCoinsDistanceAndPotatoes) {
    ProtectedPrefs::SetInt("Potatos", 3);
    GameControll::coin = 7;  // reset by the scene's start
    step();
    EXPECT_EQ(gc.coine->text, "0");
    EXPECT_EQ(gc.potatoCount->text, "3");

    GameControll::coin = 12;
    RunState::Distance = 123.4f;
    step();
    EXPECT_EQ(gc.coine->text, "12");
    // The distance is rounded to a whole number and shown times ten, padded to eight digits: 123.4
    // gives 123, then 1230.
    EXPECT_EQ(gc.distance->text, "00001230");

    ProtectedPrefs::SetInt("Potatos", 4);  // a potato pickup
    PickupState::getPotato = true;
    step();
    EXPECT_EQ(gc.potatoCount->text, "4");
    // The flag is used up by the frame that refreshes the count.
    EXPECT_FALSE(PickupState::getPotato);
}

TEST(GameControllTexts, DistanceAndScoreFormats) {
    struct Case {
        float d;
        const char* hud;
        const char* score;
    };
    // Rounding comes before the times ten: 123.5 becomes 124 and then 1240, while 0.49 becomes 0.
    // The padding is a least width, eight digits for the HUD and two for the score, so 12345678
    // runs to nine digits and is not cut.
    for (const Case c : {Case{0, "00000000", "00"}, Case{123.4f, "00001230", "1230"}, Case{123.5f, "00001240", "1240"},
                         Case{0.49f, "00000000", "00"}, Case{9999999.f, "99999990", "99999990"},
                         Case{12345678.f, "123456780", "123456780"}}) {
        EXPECT_EQ(GameControll::distanceText(c.d), c.hud) << c.d;
        EXPECT_EQ(GameControll::scoreText(c.d), c.score) << c.d;
    }
}

// The flash after the best score is beaten, frame by frame: strictly inside each interval the
// colour is set; a frame that lands exactly on 1, 1.5, 2 or 2.5 keeps the colour it had.
TEST(GameControllFlash, ColourScheduleAndBoundaries) {
    const Color W = Color::white(), R = Color::red(), Y = Color::yellow();
    struct Case {
        std::vector<float> frames;
        Color colour;
    };
    // The flash time is the sum of the frames listed. {0.5, 1.0} lands on 1.5 and keeps the red
    // set at 0.5, while {1.0, 0.5} lands on 1.5 and keeps the first white, because neither of its
    // frames fell inside an interval. Past 2.5 the colour stays yellow. All these times are exact
    // in binary, so the sums really hit the boundaries.
    const Case cases[] = {
        {{0.5f}, R},         {{1.0f}, W},         {{0.5f, 0.5f}, R},   {{1.25f}, W},        {{1.0f, 0.5f}, W},
        {{0.5f, 1.0f}, R},   {{1.75f}, R},        {{1.75f, 0.25f}, R}, {{1.25f, 0.75f}, W}, {{2.25f}, W},
        {{2.25f, 0.25f}, W}, {{1.75f, 0.75f}, R}, {{2.75f}, Y},        {{2.75f, 0.5f}, Y},  {{2.75f, 0.5f, 1.0f}, Y},
    };
    for (const Case& c : cases) {
        FreshState fresh;
        Engine e;
        GameControll& gc = addRunHud(e.scene()).flow;
        e.step(0.25f);            // start, still short of 50
        RunState::Distance = 60;  // nothing stored: any distance over 50 is a best score
        for (float dt : c.frames) e.step(dt);
        EXPECT_EQ(gc.distance->color, c.colour) << "after " << c.frames.size() << " frames, first " << c.frames[0];
    }
}

TEST_F(GameFlow, NoFlashAtFiftyOrBelowTheBestScore) {
    // A best of -1 means that none is stored. The first pair tests the limit itself, as 50 is not
    // over 50; in the second, 80 is over 50 but below the stored 90.
    for (auto [d, best] : {std::pair{50.f, -1.f}, std::pair{80.f, 90.f}}) {
        ProtectedPrefs::DeleteAll();
        if (best >= 0) ProtectedPrefs::SetFloat("HighScore", best);
        RunState::Distance = d;
        step(0.5f);
        EXPECT_EQ(distanceColour(), Color::white()) << d;
    }
}

TEST(GameControllStars, ByRunDistance) {
    struct Case {
        float d;
        int stars;
    };
    // The limits are strict: exactly 10, 50 or 100 still gives the lower number of stars.
    for (const Case c :
         {Case{0, 0}, Case{10, 0}, Case{10.5f, 1}, Case{50, 1}, Case{50.5f, 2}, Case{100, 2}, Case{100.5f, 3}}) {
        FreshState fresh;
        Engine e;
        GameControll& gc = addRunHud(e.scene()).flow;
        RunState::Distance = c.d;
        // Dead before the first frame and with no potatoes, so a single step both starts the run
        // and ends it.
        RunState::iDie = true;
        e.step(0.25f);
        ASSERT_TRUE(gc.GameOverPanel->activeSelf());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gc.starsRate[size_t(i)]->activeSelf(), i < c.stars) << c.d << " star " << i;
    }
}

TEST_F(GameFlow, DeathWithoutPotatoesEndsTheRunOnce) {
    ProtectedPrefs::SetInt("Coins", 100);
    ProtectedPrefs::SetFloat("HighScore", 40);
    step();
    GameControll::coin = 25;
    RunState::Distance = 61.6f;
    RunState::iDie = true;
    step();
    EXPECT_TRUE(shown(gc.GameOverPanel));
    EXPECT_FALSE(shown(gc.MainMenuPanel));
    EXPECT_FALSE(shown(gc.powerPanel));
    EXPECT_FALSE(shown(gc.SaveLifePanel));
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 125);
    EXPECT_FLOAT_EQ(ProtectedPrefs::GetFloat("HighScore"), 61.6f);
    EXPECT_EQ(gc.goCoin->text, "25");
    // 61.6 rounds to 62 and is shown as 620, while the stored best keeps its fraction.
    EXPECT_EQ(gc.goScore->text, "620");
    EXPECT_EQ(gc.goBScore->text, "620");

    // Five more seconds dead: neither the game over nor the adding of coins may happen again.
    step(0.25f, 20);
    EXPECT_EQ(Stats::get("game_over"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 125);
}

TEST_F(GameFlow, CoinsThatComeInAfterTheGameOverAreSavedAndShown) {
    ProtectedPrefs::SetInt("Coins", 100);
    step();
    GameControll::coin = 25;
    RunState::iDie = true;
    step();
    ASSERT_TRUE(shown(gc.GameOverPanel));
    GameControll::coin += 3;  // a pull that was under way, a fall onto a coin line
    step();
    EXPECT_EQ(gc.coine->text, "28");
    EXPECT_EQ(gc.goCoin->text, "28");
    // Only the three new coins are added to the 125 already saved. Adding the run's whole count
    // again would give 153.
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 128);
    EXPECT_EQ(Stats::get("game_over"), 1);
}

TEST_F(GameFlow, LeavingFromThePauseKeepsTheRunsEarningsAndUnpauses) {
    for (bool toMenu : {true, false}) {
        SCOPED_TRACE(toMenu ? "main menu" : "restart");
        int built = 0;
        // The scenes built here are empty and only count that they were loaded.
        e.setBuildList({{7, "start", [&](Scene&) { ++built; }}, {8, "main", [&](Scene&) { ++built; }}});
        // Set anew for each way out, since the first one leaves 125 coins and a best of 61.6.
        ProtectedPrefs::SetInt("Coins", 100);
        ProtectedPrefs::SetFloat("HighScore", 40);
        GameControll& flow = toMenu ? gc : addRunHud(e.scene()).flow;  // the second, in the scene the first loaded
        step();
        GameControll::coin = 25;
        RunState::Distance = 61.6f;
        flow.isPause();
        step();
        ASSERT_EQ(Time::timeScale, 0);
        toMenu ? flow.isMainMenu() : flow.isRestart();
        // Checked before the next step: the earnings are saved by the call itself, not by the
        // scene change that follows.
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 125);
        EXPECT_FLOAT_EQ(ProtectedPrefs::GetFloat("HighScore"), 61.6f);
        step();
        EXPECT_EQ(built, 1);
        EXPECT_EQ(Time::timeScale, 1);
        EXPECT_FALSE(GameControll::pause);
        EXPECT_GT(Time::deltaTime, 0) << "the next scene's clock runs";
        // Leaving from the pause saves the run but is not counted as a game over.
        EXPECT_EQ(Stats::get("game_over"), 0);
    }
}

TEST_F(GameFlow, LeavingAfterTheGameOverSavesNothingMore) {
    ProtectedPrefs::SetInt("Coins", 100);
    step();
    GameControll::coin = 25;
    RunState::Distance = 30;
    RunState::iDie = true;
    step();
    ASSERT_EQ(ProtectedPrefs::GetInt("Coins"), 125);
    ProtectedPrefs::SetInt("Coins", 90);  // spent elsewhere meanwhile: leaving must not write the run's total again
    // The run's 30 would beat this 20, so a second save would show up as 30.
    ProtectedPrefs::SetFloat("HighScore", 20);
    gc.isMainMenu();
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 90);
    EXPECT_FLOAT_EQ(ProtectedPrefs::GetFloat("HighScore"), 20);
}

TEST_F(GameFlow, BestScoreStaysWhenTheRunIsShorter) {
    ProtectedPrefs::SetFloat("HighScore", 90);
    RunState::Distance = 12;
    RunState::iDie = true;
    step();
    EXPECT_FLOAT_EQ(ProtectedPrefs::GetFloat("HighScore"), 90);
    EXPECT_EQ(gc.goScore->text, "120");
    // The best score shown is the stored 90, not the distance of this run.
    EXPECT_EQ(gc.goBScore->text, "900");
}

TEST_F(GameFlow, OfferOpensNextFrameAndRunsOutAfterTwoUnpausedSeconds) {
    ProtectedPrefs::SetInt("Potatos", 2);
    step();
    RunState::iDie = true;
    step();
    EXPECT_FALSE(shown(gc.SaveLifePanel));  // opens from the next frame
    EXPECT_FALSE(shown(gc.MainMenuPanel));
    step();
    EXPECT_TRUE(shown(gc.SaveLifePanel));
    // The frame that opens the offer already counts: 0.25 of 2 seconds takes an eighth off the
    // dial.
    EXPECT_FLOAT_EQ(dial(), 0.875f);

    // Paused: the countdown stands still.
    gc.isPause();
    // Ten seconds of frames, far more than the offer lasts, so a countdown that ignored the pause
    // would have ended it.
    step(0.25f, 40);
    EXPECT_TRUE(shown(gc.SaveLifePanel));
    EXPECT_FLOAT_EQ(dial(), 0.875f);
    // This call lifts the pause at once. The button on the panel counts to three first, as a later
    // test shows.
    gc.isContinue();

    step(0.25f, 6);  // 1.75 s shown
    EXPECT_TRUE(shown(gc.SaveLifePanel));
    EXPECT_FALSE(shown(gc.GameOverPanel));
    step();  // 2 s
    EXPECT_FALSE(shown(gc.SaveLifePanel));
    EXPECT_TRUE(shown(gc.GameOverPanel));
    EXPECT_TRUE(GameControll::loadS);
    // The dial is filled again when the offer closes, ready for the next one.
    EXPECT_FLOAT_EQ(dial(), 1);
    step(0.25f, 20);
    EXPECT_EQ(Stats::get("game_over"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 2);  // none spent
}

TEST_F(GameFlow, TakingTheOfferSpendsOnePotatoAndALaterDeathOffersAgain) {
    ProtectedPrefs::SetInt("Potatos", 2);
    step();
    RunState::iDie = true;
    // One frame for the death, one that opens the offer and one more with it open.
    step(0.25f, 3);
    press("SaveLifeButton");
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 1);
    EXPECT_EQ(gc.potatoCount->text, "1");
    EXPECT_FALSE(RunState::iDie);
    EXPECT_TRUE(GameControll::SaveMe);
    EXPECT_FALSE(shown(gc.SaveLifePanel));
    EXPECT_TRUE(shown(gc.MainMenuPanel));
    EXPECT_FLOAT_EQ(dial(), 1);
    EXPECT_EQ(Stats::get("revives"), 1);

    // Needed before the second death, because no offer opens while this flag is set.
    GameControll::SaveMe = false;  // the shield ran out
    step(0.25f, 4);
    RunState::iDie = true;
    step(0.25f, 2);
    EXPECT_TRUE(shown(gc.SaveLifePanel));
    EXPECT_FLOAT_EQ(dial(), 0.875f);  // a full dial, one frame down
}

TEST_F(GameFlow, NoOfferWhileTheShieldRuns) {
    ProtectedPrefs::SetInt("Potatos", 1);
    step();
    GameControll::SaveMe = true;
    RunState::iDie = true;
    // Five seconds dead under the shield bring neither the offer nor the game over.
    step(0.25f, 20);
    EXPECT_FALSE(shown(gc.SaveLifePanel));
    EXPECT_FALSE(shown(gc.GameOverPanel));
    GameControll::SaveMe = false;
    // One step is enough here: the death is more than a frame old, so the offer does not wait
    // another.
    step();
    EXPECT_TRUE(shown(gc.SaveLifePanel));
}

TEST_F(GameFlow, SavedCoinTotalStopsAtTheTopOfTheRange) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Five below the top plus ten coins would overflow the 32-bit total, so the sum must stop at
    // the maximum.
    ProtectedPrefs::SetInt("Coins", kMax - 5);
    step();
    GameControll::coin = 10;
    RunState::iDie = true;
    step();
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), kMax);
}

TEST_F(GameFlow, PauseAndContinueAfterACountOfThree) {
    step();
    press("PauseButton");
    EXPECT_TRUE(GameControll::pause);
    EXPECT_EQ(Time::timeScale, 0);
    step();
    press("ContinueButton");
    EXPECT_EQ(e.scene().findByName("PausePanel"), nullptr);  // hidden again
    std::vector<std::string> shownCount;
    // Twelve frames of 0.25 s make the three seconds. The count must run on unscaled time, as
    // timeScale stays 0 until it ends.
    for (int i = 0; i < 12; ++i) {  // 0.25 s a frame
        ASSERT_TRUE(GameControll::pause) << "after " << i << " frames";
        EXPECT_EQ(Time::timeScale, 0);
        // Keeps a text only when it changes, so four frames of "3" leave one entry.
        if (shownCount.empty() || shownCount.back() != gc.countdown->text) shownCount.push_back(gc.countdown->text);
        step();
    }
    EXPECT_EQ(shownCount, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(GameControll::pause);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(shown(gc.countPanel));
}

// A pause the player did not ask for: the game went to the background, or the screen turned. The
// run is held on the pause panel without an advert, and only CONTINUE (and its count) lets it go on.
TEST_F(GameFlow, GoingToTheBackgroundOrTurningTheScreenHoldsTheRun) {
    // Adverts are set up and ready, otherwise the check that none shows would prove nothing.
    addAdsManager(e.scene());
    e.ads().initialize();
    step(0.25f, 3);
    for (const char* cause : {"background", "turn"}) {
        SCOPED_TRACE(cause);
        if (std::string(cause) == "background") {
            e.setInBackground(true);
            EXPECT_TRUE(e.audio().suspended);  // at once, before any frame
            step();
            e.setInBackground(false);
            EXPECT_FALSE(e.audio().suspended);
        } else {
            // Swapping width and height is what the game sees as a turn of the screen. The second
            // swap turns it back, and the run must stay held through that too.
            std::swap(Screen::width, Screen::height);
            step();
            std::swap(Screen::width, Screen::height);
        }
        step(0.25f, 8);
        EXPECT_TRUE(GameControll::pause);
        EXPECT_EQ(Time::timeScale, 0);
        EXPECT_TRUE(shown(gc.PausePanel));
        EXPECT_FALSE(e.ads().overlayShowing());  // no advert for a pause the player did not ask for
        press("ContinueButton");
        // Twelve frames for the count and one to spare.
        step(0.25f, 13);
        EXPECT_FALSE(GameControll::pause);
        EXPECT_EQ(Time::timeScale, 1);
    }
}

// A crash with no extra life shows the results at once and the buttons half a second later; a press
// that began before they showed never taps them.
TEST_F(GameFlow, GameOverButtonsComeHalfASecondAfterTheResults) {
    ProtectedPrefs::SetFloat("HighScore", 40);
    step(0.05f);
    RunState::Distance = 55;
    RunState::iDie = true;
    step(0.05f);
    ASSERT_TRUE(shown(gc.GameOverPanel));
    EXPECT_EQ(gc.goScore->text, "550");
    EXPECT_TRUE(shown(gc.newBest));
    EXPECT_EQ(e.scene().findByName("Buttons"), nullptr);
    // Eight frames are 0.4 s and three more make 0.55 s. Both checks keep clear of the half second
    // itself, so rounding in the summed frame times does not matter.
    step(0.05f, 8);
    EXPECT_EQ(e.scene().findByName("Buttons"), nullptr);  // 0.4 s on
    step(0.05f, 3);
    EXPECT_NE(e.scene().findByName("Buttons"), nullptr);
}

// A finger that was down before the panel showed, lifted on RESTART once it shows, is no tap on it.
TEST_F(GameFlow, APressFromBeforeTheGameOverIsNoTapOnItsButtons) {
    step(0.05f);
    // The finger goes down in the middle of the screen while the run is still on, and is not
    // lifted until the buttons show.
    Input::pointerDown(float(Screen::width) / 2, float(Screen::height) / 2);
    step(0.05f);
    RunState::iDie = true;
    // The first of these frames shows the results and the other eleven are 0.55 s, enough for the
    // buttons to come.
    step(0.05f, 12);
    GameObject* restart = e.scene().findByName("RestartButton");
    ASSERT_NE(restart, nullptr);
    int taps = 0;
    // Replaces the button's own action, so that a tap is counted and does not restart the run.
    restart->get<Button>()->onClick = [&taps] { ++taps; };
    const auto at = Button::screenCentre(e.scene(), "RestartButton");
    ASSERT_TRUE(at.has_value());
    Input::pointerMove(at->x, at->y);
    step(0.05f);
    Input::pointerUp(at->x, at->y);
    step(0.05f);
    EXPECT_EQ(taps, 0);
    // Shows that the button does work, so the zero above comes from where the press began.
    Input::pointerDown(at->x, at->y);  // a tap of its own
    step(0.05f);
    Input::pointerUp(at->x, at->y);
    step(0.05f);
    EXPECT_EQ(taps, 1);
}

TEST_F(GameFlow, NoNewBestForARunBelowTheBest) {
    ProtectedPrefs::SetFloat("HighScore", 400);
    step();
    RunState::Distance = 55;
    RunState::iDie = true;
    step();
    ASSERT_TRUE(shown(gc.GameOverPanel));
    EXPECT_FALSE(shown(gc.newBest));
}

// With no advert component in the scene the requests must do nothing, and pause, continue and game
// over must work as usual.
TEST_F(GameFlow, AdvertRequestsWithoutAnAdvertComponentAreSkipped) {
    step();
    gc.ShowINTERTITIALVIDEO();
    gc.ShowREWARDED();
    gc.isPause();
    EXPECT_TRUE(GameControll::pause);
    gc.isContinue();
    RunState::iDie = true;
    step();
    EXPECT_TRUE(shown(gc.GameOverPanel));
    EXPECT_FALSE(e.ads().overlayShowing());
}

TEST_F(GameFlow, PauseAsksForARewardedVideoAndStaysFrozenAfterIt) {
    addAdsManager(e.scene());
    e.ads().initialize();
    step(0.25f, 3);  // configuration, loads, banner
    press("PauseButton");
    step();
    ASSERT_TRUE(e.ads().overlayShowing());
    EXPECT_EQ(e.ads().overlayKind(), AdKind::RewardedVideo);
    e.ads().closeOverlay();
    // Closing the advert must not start the clock again, since the player's pause is still on.
    EXPECT_EQ(Time::timeScale, 0);  // still paused under the pause panel
    EXPECT_TRUE(GameControll::pause);
}

TEST_F(GameFlow, GameOverAsksForAVideo) {
    addAdsManager(e.scene());
    e.ads().initialize();
    step(0.25f, 3);
    // No potatoes are stored, so the death leads straight to the game over. The advert there is a
    // plain video, where the pause asks for a rewarded one.
    RunState::iDie = true;
    step();
    ASSERT_TRUE(e.ads().overlayShowing());
    EXPECT_EQ(e.ads().overlayKind(), AdKind::Video);
    EXPECT_TRUE(shown(gc.GameOverPanel));
}

TEST(GameControllAdvertDraw, ShowAdIsSetAtGameOverOnlyWhenTheDrawIsThree) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // Draws once to learn what the seed gives, then sets the same seed again after the HUD is
        // built, so that the flow draws the same number. A further random draw before the flow's
        // own, at start or at death, would break this match.
        Random::InitState(seed);
        const bool three = Random::Range(0, 8) == 3;
        FreshState fresh;
        Engine e;
        addRunHud(e.scene());
        Random::InitState(seed);
        e.step(0.25f);
        RunState::iDie = true;
        e.step(0.25f);
        EXPECT_EQ(GameControll::showAd, three) << seed;
    }
}

TEST_F(GameFlow, RestartAndMainMenuLoadTheirIndicesWhenTheyExist) {
    int built = 0;
    e.setBuildList({{8, "main", [&](Scene&) { ++built; }}});
    step();
    // A build index that is not in the list leaves the scene as it is, with the HUD still there.
    // The restart below then loads index 8.
    gc.isMainMenu();  // index 7 is not in the list: nothing happens
    step();
    EXPECT_EQ(built, 0);
    EXPECT_NE(e.scene().findByName("HUD"), nullptr);
    gc.isRestart();
    step();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(e.activeSceneName(), "main");
}

TEST_F(GameFlow, StartResetsTheFlowFlagsButNotLoadS) {
    // Set after the fixture's reset and before the first step, so it is the flow's own start that
    // has to clear them.
    GameControll::pause = GameControll::SaveMe = GameControll::showAd = GameControll::loadS = true;
    Time::timeScale = 0;
    step();
    EXPECT_FALSE(GameControll::pause);
    EXPECT_FALSE(GameControll::SaveMe);
    EXPECT_FALSE(GameControll::showAd);
    EXPECT_TRUE(GameControll::loadS);
    EXPECT_EQ(Time::timeScale, 1);
}

// ---- through a session of the whole game, as lanerun sim runs it ----

struct SessionRun {
    explicit SessionRun(const SimOptions& o) : session(o) {}
    // Looked up on each call, so it does not hold on to a flow from an earlier scene. The scene
    // must contain one, as the result is not checked for null.
    GameControll& flow() { return *session.engine().scene().findObjectOfType<GameControll>(); }
    AdsService& ads() { return session.engine().ads(); }
    // Steps first and asks afterwards, so the result counts from 1: a condition met in the very
    // next frame gives 1. Returns -1 if it is not met within `most` frames.
    int stepUntil(const std::function<bool()>& done, int most) {
        for (int n = 1; n <= most; ++n) {
            session.step();
            if (done()) return n;
        }
        return -1;
    }
    // Declared before the session so that the reset comes first, although the constructor names
    // only the session.
    FreshState fresh;
    Session session;
};

// With one potato a death brings the offer first. A test that wants the game over at once sets
// potatoes to 0.
SimOptions flatRun(double seconds) {
    SimOptions o;
    o.track = "flat";
    o.seconds = seconds;
    o.potatoes = 1;
    return o;
}

TEST(GameFlowSession, UntouchedOfferRunsOutAfterTwoSecondsThenTheGameOverVideoClosesItself) {
    SessionRun run(flatRun(10));
    for (int i = 0; i < 5; ++i) run.session.step();
    ASSERT_NE(AdsManager::Instance(), nullptr);  // left as the splash would have left it
    RunState::iDie = true;
    const int opened = run.stepUntil([&] { return run.flow().SaveLifePanel->activeSelf(); }, 5);
    EXPECT_EQ(opened, 2);  // the frame after the death
    // Counted from the frame in which the offer opened, not from the death.
    const int ended = run.stepUntil([&] { return run.flow().GameOverPanel->activeSelf(); }, 200);
    EXPECT_EQ(ended, 120);  // 2 s at 60 frames a second
    EXPECT_EQ(Stats::get("game_over"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 1);
    ASSERT_TRUE(run.ads().overlayShowing());  // up from the end of that frame
    EXPECT_EQ(run.ads().overlayKind(), AdKind::Video);
    // Nothing in the test closes the advert: it goes by itself after 60 frames.
    EXPECT_EQ(run.stepUntil([&] { return !run.ads().overlayShowing(); }, 200), 60);
    EXPECT_EQ(Time::timeScale, 1);
}

TEST(GameFlowSession, APressOnTheDialRevives) {
    SimOptions o = flatRun(1);
    // A button name and the session time of the press in seconds. The death comes after five
    // frames, so by 0.25 the offer is open and still has most of its two seconds left.
    o.presses = {"SaveLifeButton@0.25"};
    SessionRun run(o);
    for (int i = 0; i < 5; ++i) run.session.step();
    RunState::iDie = true;
    while (run.session.clock() < 0.3) run.session.step();
    EXPECT_EQ(Stats::get("revives"), 1);
    // The one potato that flatRun() gives has been spent.
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 0);
    EXPECT_TRUE(GameControll::SaveMe);
    EXPECT_FALSE(run.flow().SaveLifePanel->activeSelf());
}

TEST(GameFlowSession, AdvertsOffNeverShow) {
    SimOptions o = flatRun(1);
    o.ads = "off";
    o.potatoes = 0;
    SessionRun run(o);
    for (int i = 0; i < 5; ++i) run.session.step();
    RunState::iDie = true;
    run.session.step();
    EXPECT_TRUE(run.flow().GameOverPanel->activeSelf());
    // One more frame, so that an advert asked for at the game over would have had time to show.
    run.session.step();
    EXPECT_FALSE(run.ads().overlayShowing());
    EXPECT_FALSE(run.ads().bannerShowing());
}

}  // namespace
