// The menu scene as a player meets it: a first start's saved state, and the shop's rewarded video.
#include "app/Session.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ShopRewardAd.h"
#include "platform/runtime/Render.h"
#include "support/HeadlessGame.h"

#include <gtest/gtest.h>

namespace {

SimOptions menuOptions(const std::string& ads, std::vector<std::string> presses) {
    SimOptions o;
    o.scene = "start";
    o.seconds = 8;
    o.now = "2026-12-23T09:00:00";
    o.ads = ads;
    o.presses = std::move(presses);
    return o;
}

}  // namespace

TEST(MenuScene, FirstStartSetsUpTheSavedState) {
    resetGameState();
    Session session(menuOptions("off", {}));
    session.step();
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Player"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Character1"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Mute"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);  // the first daily gift
    EXPECT_TRUE(ProtectedPrefs::HasKey("Pigs"));
}

TEST(MenuScene, RewardedVideoWatchedToTheEndPaysTheShopBonus) {
    resetGameState();
    Session session(menuOptions("auto", {"ShopButton@0.5", "RewardButton@1"}));
    while (session.step()) {}
    const int bonus = ProtectedPrefs::GetInt("Coins") - 300;
    EXPECT_TRUE(bonus == 100 || bonus == 150 || bonus == 250 || bonus == 300 || bonus == 500 || bonus == 1500) << bonus;
}

TEST(MenuScene, NoVideoNoBonus) {
    resetGameState();
    Session session(menuOptions("off", {"ShopButton@0.5", "RewardButton@1"}));
    while (session.step()) {}
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
    auto* reward = session.engine().scene().findObjectOfType<ShopRewardAd>();
    ASSERT_NE(reward, nullptr);
    EXPECT_FALSE(reward->awaiting());
}

// A first start's gift is seen whatever the player does first: the notice stands over every
// window, and comes up at once on the loading screen of a run started before it was due.
TEST(MenuScene, TheGiftNoticeShowsWheneverAGiftIsPaid) {
    struct Case {
        const char* press;
        double until;  // seconds of play to look for the notice in
    };
    for (const Case c : {Case{"StoreButton@1", 4}, Case{"ShopButton@1", 4}, Case{"PlayButton@1", 1.2}}) {
        resetGameState();
        SimOptions o = menuOptions("off", {c.press});
        o.seconds = c.until;
        Session session(o);
        bool shown = false;
        while (session.step()) {
            const GameObject* panel = session.engine().scene().findByName("GiftPanel");
            if (panel && panel->activeInHierarchy()) shown = true;
        }
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300) << c.press;
        EXPECT_TRUE(shown) << c.press;
        // Over the windows: the notice's frame comes after them on the menu's canvas.
        if (std::string(c.press) == "PlayButton@1") continue;  // the run's scene has replaced the menu
        const GameObject* root = session.engine().scene().findByName("MenuCanvas");
        ASSERT_NE(root, nullptr);
        const auto& order = root->children();
        auto at = [&](const char* name) {
            for (size_t i = 0; i < order.size(); ++i)
                if (order[i]->name() == name) return int(i);
            return -1;
        };
        EXPECT_GT(at("NoticeFrame"), at("StoreWindow"));
        EXPECT_GT(at("NoticeFrame"), at("LoadingScreen"));
    }
}

// The loading screen covers the whole screen: while it is up the stage behind it has no camera
// (nothing is drawn under it), and before it the stage is seen.
TEST(MenuScene, TheStageIsNotDrawnUnderTheLoadingScreen) {
    resetGameState();
    SimOptions o = menuOptions("off", {"PlayButton@1"});
    o.seconds = 2;
    Session session(o);
    // Found before the menu starts, which hides it.
    const Ref<GameObject> loading = session.engine().scene().findByName("LoadingScreen");
    ASSERT_TRUE(loading);
    bool stageSeen = false, coveredStageDrawn = false, covered = false;
    while (session.step() && session.engine().activeSceneName() == "start") {
        if (loading->activeInHierarchy()) {
            covered = true;
            if (Camera::main()) coveredStageDrawn = true;
        } else if (Camera::main()) {
            stageSeen = true;
        }
    }
    EXPECT_TRUE(stageSeen);
    EXPECT_TRUE(covered);
    EXPECT_FALSE(coveredStageDrawn);
}
