// The back key (Escape) as `sim --key` presses it: it closes each window of the menu back to the
// menu, opens the quit prompt from the menu itself, and pauses and continues a run.
#include "app/Session.h"
#include "flow/GameFlags.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "support/HeadlessGame.h"

#include <gtest/gtest.h>

namespace {

SimOptions options(const std::string& scene, std::vector<std::string> presses, std::vector<std::string> keys) {
    SimOptions o;
    o.scene = scene;
    o.seconds = 3;
    o.track = "flat";
    o.now = "2026-12-23T09:00:00";
    o.ads = "off";
    o.presses = std::move(presses);
    o.keys = std::move(keys);
    return o;
}

// The 1e-9 keeps a clock that rounding left just under t from taking one frame too many. The loop
// also ends when step() returns false, so the clock can stop short of t.
void runTo(Session& session, double t) {
    while (session.clock() < t - 1e-9 && session.step()) {}
}

// Relies on findByName returning null for a closed window; no active flag is looked at here.
bool shown(Session& session, const char* name) { return session.engine().scene().findByName(name) != nullptr; }

}  // namespace

TEST(BackKey, ClosesEachMenuWindowBackToTheMenu) {
    struct Case {
        const char* opener;
        const char* window;
    };
    const Case cases[] = {
        {"StoreButton", "StoreWindow"},
        {"ShopButton", "CharacterStore"},
        {"AchievementsButton", "AchievementsPanel"},
        {"QuitButton", "QuitPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        resetGameState();
        Session session(options("start", {std::string(c.opener) + "@0.5"}, {"Escape@1"}));
        runTo(session, 0.9);
        // Without this check the test would also pass for a window that never opened. 0.9 s lies
        // between the opener at 0.5 s and Escape at 1 s.
        ASSERT_TRUE(shown(session, c.window));
        runTo(session, 1.2);
        EXPECT_FALSE(shown(session, c.window));
        EXPECT_TRUE(shown(session, "MainPanel"));
        EXPECT_FALSE(shown(session, "QuitPanel"));  // closing a window does not go on to the prompt
    }
}

TEST(BackKey, APanelOverAWindowClosesAloneFirst) {
    for (const char* panel : {"LeadersPanel", "GameAchievementsPanel"}) {
        SCOPED_TRACE(panel);
        resetGameState();
        // panel is a const char*, so it is made a std::string first: a plain == would compare
        // addresses, not text.
        const std::string opener = std::string(panel) == "LeadersPanel" ? "LeadersButton" : "GameAchievementsButton";
        // Two layers are open by 0.6 s. The checks at 1.2 and 1.7 s each follow one Escape, so
        // each press must take off exactly one layer.
        Session session(options("start", {"AchievementsButton@0.3", opener + "@0.6"}, {"Escape@1", "Escape@1.5"}));
        runTo(session, 0.9);
        ASSERT_TRUE(shown(session, panel));
        runTo(session, 1.2);
        EXPECT_FALSE(shown(session, panel));
        EXPECT_TRUE(shown(session, "AchievementsPanel"));  // the missions window under it stays
        runTo(session, 1.7);
        EXPECT_FALSE(shown(session, "AchievementsPanel"));
        EXPECT_TRUE(shown(session, "MainPanel"));
    }
}

TEST(BackKey, FromTheMenuOpensTheQuitPromptAndASecondPressClosesIt) {
    resetGameState();
    Session session(options("start", {}, {"Escape@0.5", "Escape@1"}));
    runTo(session, 0.8);
    EXPECT_TRUE(shown(session, "QuitPanel"));
    // The prompt takes the place of the main panel, so closing it has to bring the panel back.
    EXPECT_FALSE(shown(session, "MainPanel"));
    runTo(session, 1.3);
    EXPECT_FALSE(shown(session, "QuitPanel"));
    EXPECT_TRUE(shown(session, "MainPanel"));
}

TEST(BackKey, AHeldKeyActsOnce) {
    resetGameState();
    Session session(options("start", {"StoreButton@0.2"}, {}));
    runTo(session, 0.5);
    ASSERT_TRUE(shown(session, "StoreWindow"));
    // Pressed on Input directly, with no release until 1.5 s, so the key stays down over many
    // frames. A handler that acted on the held state would close the window in one frame and open
    // the prompt in a later one.
    Input::keyDown(KeyCode::Escape);
    runTo(session, 1.5);  // held for a second: the window closes and the prompt stays away
    Input::keyUp(KeyCode::Escape);
    // One more frame lets the game see the release, which must not act either.
    session.step();
    EXPECT_FALSE(shown(session, "StoreWindow"));
    EXPECT_FALSE(shown(session, "QuitPanel"));
    EXPECT_TRUE(shown(session, "MainPanel"));
}

TEST(BackKey, PausesARunAndContinuesItAfterTheCount) {
    resetGameState();
    SimOptions o = options("main", {}, {"Escape@1", "Escape@2"});
    // The usual 3 s would end the session during the count: the second Escape comes at 2 s and the
    // last check at 5.1 s.
    o.seconds = 6;
    Session session(o);
    runTo(session, 1.5);
    EXPECT_TRUE(GameFlags::pause);
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(shown(session, "PausePanel"));
    runTo(session, 2.5);  // CONTINUE: the panel closes and the count runs, the game still held
    EXPECT_FALSE(shown(session, "PausePanel"));
    EXPECT_TRUE(shown(session, "Countdown"));
    EXPECT_TRUE(GameFlags::pause);
    runTo(session, 5.1);
    EXPECT_FALSE(GameFlags::pause);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(shown(session, "Countdown"));
}

TEST(BackKey, DoesNothingOnTheGameOverPanel) {
    resetGameState();
    SimOptions o = options("main", {}, {"Escape@6"});
    o.track = "normal";
    // The fixed seed gives the same obstacles every time, so the crash and its panel come before
    // the check at 5.9 s, ahead of Escape at 6 s.
    o.seed = 3;
    o.seconds = 7;
    Session session(o);  // without the bot the runner meets its first obstacle head-on
    runTo(session, 5.9);
    ASSERT_TRUE(shown(session, "GameOverPanel"));
    runTo(session, 6.5);
    EXPECT_TRUE(shown(session, "GameOverPanel"));
    EXPECT_FALSE(GameFlags::pause);
}

// Both sessions must fail in the constructor, before a frame is played: the first names a key that
// is not accepted, the second gives no time after the key.
TEST(BackKey, SimRefusesAnUnknownKey) {
    resetGameState();
    EXPECT_THROW(Session(options("start", {}, {"Enter@1"})), SessionError);
    EXPECT_THROW(Session(options("start", {}, {"Escape"})), SessionError);
}
