// The menu scene as a player meets it: a first start's saved state, and the shop's rewarded video.
#include "app/Session.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ShopRewardAd.h"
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
    while (session.step()) {
    }
    const int bonus = ProtectedPrefs::GetInt("Coins") - 300;
    EXPECT_TRUE(bonus == 100 || bonus == 150 || bonus == 250 || bonus == 300 || bonus == 500 || bonus == 1500) << bonus;
}

TEST(MenuScene, NoVideoNoBonus) {
    resetGameState();
    Session session(menuOptions("off", {"ShopButton@0.5", "RewardButton@1"}));
    while (session.step()) {
    }
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
    auto* reward = session.engine().scene().findObjectOfType<ShopRewardAd>();
    ASSERT_NE(reward, nullptr);
    EXPECT_FALSE(reward->awaiting());
}
