// The game service's buttons as the player meets them, and the buttons that change with what is
// on offer: the shop's arrows at its ends, rows that close up, an address that cannot be opened.
#include "app/Session.h"
#include "content/Characters.h"
#include "content/GameServicePanels.h"
#include "content/UiBehaviours.h"
#include "meta/ProtectedPrefs.h"
#include "platform/services/GameService.h"
#include "support/HeadlessGame.h"
#include "support/MenuSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times in `presses` are seconds into the session, written as name@time. `seconds` has to be later
// than the last of them, or that press never gets its frame.
SimOptions menu(std::vector<std::string> presses, double seconds, const std::string& dataDir = "") {
    return menuSessionOptions(std::move(presses), seconds, dataDir);
}

void runToEnd(Session& s) {
    while (s.step()) {}
}

// Looks for a Text on the object itself first, then on its child named "Text". A null object gives
// "(none)", so a missing row or label fails the comparison with a readable value instead of
// crashing.
std::string textOf(GameObject* o) {
    if (!o) return "(none)";
    if (auto* t = o->get<Text>()) return t->text;
    GameObject* inner = o->child("Text");
    return inner && inner->get<Text>() ? inner->get<Text>()->text : "(none)";
}

// Owns a scratch directory for one test. The process id keeps test processes running side by side
// apart, but two of these alive in one process would share the same path.
struct DataDir {
    fs::path path = fs::temp_directory_path() / ("lanerun-gs-" + std::to_string(::getpid()));
    DataDir() {
        // Clears what a killed process with the same id may have left, so old runs cannot add rows
        // to the panel.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DataDir() { fs::remove_all(path); }
};

}  // namespace

// A run that ends goes on the leaders panel with its date; its unlocks on the achievements panel.
TEST(GameServicePanels, ARunEndsOnTheLeadersPanelWithItsDate) {
    // Declared before the sessions, so it is destroyed after them and the directory outlives
    // everything that uses it.
    DataDir dir;
    {
        // The state is reset only here, ahead of the run. The score is read back after the menu
        // session, so it has to survive until then.
        resetGameState();
        SimOptions run;
        run.scene = "main";
        run.seed = 3;
        run.seconds = 9;
        run.ads = "off";
        run.now = "2026-12-23T09:00:00";
        run.common.dataDir = dir.path.string();
        Session s(run);
        runToEnd(s);
        // A run that got nowhere would make the comparison of scores below meaningless, so the
        // test stops here.
        ASSERT_GE(ProtectedPrefs::GetFloat("HighScore"), 1.0f);
    }
    Session s(menu({"AchievementsButton@0.5", "LeadersButton@1"}, 1.2, dir.path.string()));
    runToEnd(s);
    Scene& scene = s.engine().scene();
    ASSERT_NE(scene.findByName("LeadersPanel"), nullptr);
    GameObject* first = scene.findByName("Run1");
    ASSERT_NE(first, nullptr);
    const std::int64_t score = gameservice::runScore(ProtectedPrefs::GetFloat("HighScore"));
    EXPECT_EQ(textOf(first->child("Score")), std::to_string(score));
    EXPECT_EQ(textOf(first->child("Date")), "23 Dec 2026");
    EXPECT_EQ(scene.findByName("Run2"), nullptr);  // one run, one row
    EXPECT_EQ(scene.findByName("NoRuns"), nullptr);
}

TEST(GameServicePanels, AchievementsShowTheirGoalUntilUnlockedThenTheDate) {
    Session s(menu({"AchievementsButton@0.5", "GameAchievementsButton@1"}, 1.5));
    s.step();
    ProtectedPrefs::SetInt("Bombs", 50);
    // The count of 50 unlocks exactly one achievement. The second call returns 0 because what is
    // already unlocked is not reported again.
    EXPECT_EQ(gameservice::reportAchievements(), 1);
    EXPECT_EQ(gameservice::reportAchievements(), 0);
    runToEnd(s);
    Scene& scene = s.engine().scene();
    ASSERT_NE(scene.findByName("GameAchievementsPanel"), nullptr);
    EXPECT_EQ(textOf(scene.findByName("Achievement1")->child("State")), "Collect 80 keys");
    EXPECT_EQ(textOf(scene.findByName("Achievement2")->child("State")), "Unlocked 24 Dec 2026");
}

// Sign-out shows only while signed in, sign-in in its place otherwise, and the row stays centred.
TEST(GameServicePanels, SignOutShowsOnlyWhileSignedIn) {
    struct Case {
        std::vector<std::string> presses;
        bool signedIn;
    };
    // Each case extends the presses of the one before: signed in at the start, then out, then in
    // again. The half-second gaps let each press bring up the button that the next one needs.
    for (const Case& c : {Case{{"AchievementsButton@0.5"}, true}, Case{{"AchievementsButton@0.5", "SignOutButton@1"}, false},
                          Case{{"AchievementsButton@0.5", "SignOutButton@1", "SignInButton@1.5"}, true}}) {
        Session s(menu(c.presses, 2));
        runToEnd(s);
        Scene& scene = s.engine().scene();
        EXPECT_EQ(GameService::current().signedIn(), c.signedIn);
        EXPECT_EQ(scene.findByName("SignOutButton") != nullptr, c.signedIn);
        EXPECT_EQ(scene.findByName("SignInButton") != nullptr, !c.signedIn);
        // The row of three is centred in the window whichever of the two is shown.
        const UIRect* left = scene.findByName("LeadersButton")->get<UIRect>();
        const UIRect* right = scene.findByName(c.signedIn ? "SignOutButton" : "SignInButton")->get<UIRect>();
        // Offsets are measured from the centre, so outer edges at -300 and 300 would pass while
        // -300 and 200 would not.
        EXPECT_FLOAT_EQ(left->offsetMin.x, -right->offsetMax.x);
    }
}

TEST(GameServicePanels, TheShopsArrowsHideAtItsEnds) {
    struct Case {
        int nexts;
        bool prev, next;
    };
    const int last = int(characters::characterTable().size()) - 1;  // nexts from the first runner to the last
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{last, true, false}}) {
        std::vector<std::string> presses{"ShopButton@0.5"};
        for (int i = 0; i < c.nexts; ++i) presses.push_back("NextRunner@" + std::to_string(0.6 + 0.05 * i));
        Session s(menu(presses, 1.6));
        runToEnd(s);
        EXPECT_EQ(s.engine().scene().findByName("PrevRunner") != nullptr, c.prev) << c.nexts;
        EXPECT_EQ(s.engine().scene().findByName("NextRunner") != nullptr, c.next) << c.nexts;
    }
}

TEST(GameServicePanels, BackMovesToTheMiddleWhenFreeGoldIsGone) {
    Session s(menu({"ShopButton@0.5"}, 1));
    runToEnd(s);
    Scene& scene = s.engine().scene();
    GameObject* reward = scene.findByName("RewardButton");
    ASSERT_NE(reward, nullptr);
    const UIRect* back = scene.findByName("ShopClose")->get<UIRect>();
    // With the reward button present, the back button lies wholly right of the middle.
    EXPECT_GT(back->offsetMin.x, 0);
    reward->setActive(false);
    // The row closes up during a frame, so one step is needed before the same rectangle is read
    // again.
    s.engine().step(1.0f / 60);
    EXPECT_FLOAT_EQ(back->offsetMin.x, -back->offsetMax.x);
}

TEST(GameServicePanels, AnAddressThatCannotBeOpenedIsShown) {
    Session s(menu({}, 1));
    s.step();
    Engine& e = s.engine();
    e.openUrl = [&e](const std::string& url) { e.onOpenUrlFailed(url); };  // a device with no browser
    // The failure handler must already be installed, since the replaced `openUrl` calls it
    // directly.
    ASSERT_TRUE(e.onOpenUrlFailed);
    Button* rate = e.scene().findByName("RateButton")->get<Button>();
    rate->click();
    s.step();
    GameObject* notice = e.scene().findByName("Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(textOf(notice->child("Text")), "Could not open\nhttps://lanerun.example.org/store");
}

namespace {

// A run scene on a flat street (no obstacle ever kills), its adverts off, on a fresh data dir.
SimOptions flatRun(double seconds, std::vector<std::string> presses = {}, std::vector<std::string> gives = {}) {
    SimOptions o;
    o.scene = "main";
    o.seconds = seconds;
    o.track = "flat";
    o.ads = "off";
    o.presses = std::move(presses);
    o.gives = std::move(gives);
    return o;
}

bool saviorUnlocked() {
    for (const gameservice::Achievement& a : gameservice::achievements())
        if (std::string(a.setting) == "gps.achievement_savior")
            return GameService::current().unlockedOn(gameservice::achievementId(a)).has_value();
    ADD_FAILURE() << "no Savior achievement";
    return false;
}

}  // namespace

// "Savior" is for a second chance taken. The landing of a ride is shielded the same way, and a
// death with an extra life in store that lets the offer run out takes none.
TEST(GameServicePanels, SaviorIsUnlockedByASecondChanceTakenOnly) {
    struct Case {
        const char* name;
        int potatoes;
        bool fall;  // the runner dies at 2 s (as a fall off the street does)
        bool take;  // the offer's button is tapped
        bool unlocked;
    };
    for (const Case c : {Case{"a fly ride ends", 0, false, false, false}, Case{"the offer runs out", 1, true, false, false},
                         Case{"a second chance taken", 1, true, true, true}}) {
        SCOPED_TRACE(c.name);
        resetGameState();
        SimOptions o = flatRun(16, {}, {"Fly@1"});
        o.potatoes = c.potatoes;
        if (c.fall) o.gives.clear();
        Session s(o);
        bool shielded = false, fell = false;
        while (s.step()) {
            shielded = shielded || GameFlags::SaveMe;
            if (c.fall && !fell && Time::time >= 2) RunState::iDie = fell = true;
            GameObject* offer = s.engine().scene().findByName("SaveLifeButton");
            if (c.take && offer) offer->get<Button>()->click();
        }
        if (!c.fall) {
            EXPECT_TRUE(shielded) << "the ride's landing is shielded";
        }
        EXPECT_EQ(Stats::get("revives"), c.take ? 1 : 0);
        EXPECT_EQ(saviorUnlocked(), c.unlocked);
    }
    resetGameState();
}

// A run goes on the leaders once however it ends: its game over, or leaving it from the pause by
// restart or main menu (the score it had when left), or leaving the game-over panel after all.
TEST(GameServicePanels, ARunReachesTheLeadersOnceHoweverItEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> presses;
        bool fall;
    };
    const Case cases[] = {
        {"restart from the pause", {"PauseButton@3", "RestartButton@3.5"}, false},
        {"main menu from the pause", {"PauseButton@3", "MainMenuButton@3.5"}, false},
        {"game over, then restart", {"RestartButton@3.5"}, true},
        {"game over, then main menu", {"MainMenuButton@3.5"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        Session s(flatRun(5, c.presses));
        bool fell = false;
        while (s.step())
            if (c.fall && !fell && Time::time >= 3) RunState::iDie = fell = true;
        const auto top = GameService::current().topScores(gameservice::leaderboardId());
        EXPECT_EQ(top.size(), 1u);
        if (top.size() != 1) continue;
        EXPECT_GT(ProtectedPrefs::GetFloat("HighScore"), 1.0f);
        EXPECT_EQ(top[0].value, gameservice::runScore(ProtectedPrefs::GetFloat("HighScore")));
    }
    resetGameState();
}
