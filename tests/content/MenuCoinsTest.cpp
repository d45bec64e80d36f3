// The coins as the player reads them in the menu: the disabled look of what the balance does not
// cover, the answer to a tap on it, the counting balance, and the prompt before a dear runner.
#include "app/Session.h"
#include "content/UiBehaviours.h"
#include "meta/ProtectedPrefs.h"
#include "support/HeadlessGame.h"
#include "support/MenuSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The menu on a first start, with `coins` on the balance once the first frame has paid the gift.
struct MenuRun {
    Session session;
    explicit MenuRun(std::vector<std::string> presses, double seconds = 3, int coins = -1,
                     const std::function<void()>& beforeStart = nullptr)
        : session(menuSessionOptions(std::move(presses), seconds)) {
        if (beforeStart) beforeStart();
        session.step();
        if (coins >= 0) ProtectedPrefs::SetInt("Coins", coins);
    }
    void runToEnd() {
        while (session.step()) {}
    }
    GameObject* find(const std::string& name) { return session.engine().scene().findByName(name); }
    bool greyed(const std::string& button) {
        GameObject* b = find(button);
        GameObject* cover = b ? b->child("Disabled") : nullptr;
        return cover && cover->activeSelf();
    }
    std::string notice() {
        GameObject* pill = find("Notice");
        if (!pill || !pill->activeSelf()) return {};
        return pill->child("Text")->child("Text")->get<Text>()->text;
    }
};

}  // namespace

TEST(MenuCoins, WhatTheBalanceDoesNotCoverLooksDisabled) {
    struct Case {
        int coins;
        std::vector<std::string> presses;
        const char* button;
        bool greyed;
    };
    const Case cases[] = {
        {999, {"StoreButton@0.5"}, "MagnetBuy", true},
        {1000, {"StoreButton@0.5"}, "MagnetBuy", false},
        {9999, {"ShopButton@0.5", "NextRunner@0.8"}, "BuyButton", true},
        {10000, {"ShopButton@0.5", "NextRunner@0.8"}, "BuyButton", false},
    };
    for (const Case& c : cases) {
        MenuRun menu(c.presses, 1.5, c.coins);
        menu.runToEnd();
        EXPECT_EQ(menu.greyed(c.button), c.greyed) << c.button << " with " << c.coins;
    }
}

TEST(MenuCoins, ATapTheBalanceDoesNotCoverShakesAndSaysSo) {
    MenuRun menu({"StoreButton@0.5", "MagnetBuy@1"}, 1.2, 500);
    menu.runToEnd();
    EXPECT_EQ(menu.notice(), "Not enough coins");
    auto* shake = menu.find("MagnetBuy")->get<ui::Shake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->shaking());
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 500);
    EXPECT_FALSE(ProtectedPrefs::HasKey("m_LvL"));
}

TEST(MenuCoins, ATapOnAFullUpgradeSaysSo) {
    MenuRun menu({"StoreButton@0.5", "MagnetBuy@1"}, 1.2, 50000, [] { ProtectedPrefs::SetInt("m_LvL", 5); });
    menu.runToEnd();
    EXPECT_EQ(menu.notice(), "Fully upgraded!");
    EXPECT_FALSE(menu.greyed("MagnetBuy"));
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 50000);
}

TEST(MenuCoins, APurchaseCountsTheBalanceDownToItsNewValue) {
    MenuRun menu({"StoreButton@0.5", "MagnetBuy@1"}, 3, 3500);
    auto powers = [&menu] {
        const auto& played = menu.session.engine().audio().played;
        return std::count_if(played.begin(), played.end(), [](const AudioOut::Played& p) { return p.clip == "Power"; });
    };
    while (menu.session.clock() < 1.05) menu.session.step();
    EXPECT_EQ(powers(), 1);  // the purchase's sound
    // The rules are Menu's: level 1 for 1000.
    EXPECT_EQ(ProtectedPrefs::GetInt("m_LvL"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 2500);
    auto* counter = menu.find("Balance")->child("Coins")->child("Text")->get<ui::CoinCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_GT(counter->shown(), 2500);  // still counting
    EXPECT_LT(counter->shown(), 3500);
    menu.runToEnd();
    EXPECT_EQ(counter->shown(), 2500);
    EXPECT_EQ(menu.notice(), "");
}

TEST(MenuCoins, ARunnerOverTenThousandAsksFirst) {
    struct Case {
        std::vector<std::string> presses;
        const char* owned;
        int coinsLeft;
        bool prompt;  // the prompt is up at the end
    };
    const Case cases[] = {
        // Runner 2 costs exactly 10 000: bought at the tap.
        {{"ShopButton@0.5", "NextRunner@0.8", "BuyButton@1.2"}, "Character2", 20000, false},
        // Runner 3 costs 25 000: the tap asks, the yes buys, a no leaves everything as it was.
        {{"ShopButton@0.5", "NextRunner@0.8", "NextRunner@1", "BuyButton@1.2"}, nullptr, 30000, true},
        {{"ShopButton@0.5", "NextRunner@0.8", "NextRunner@1", "BuyButton@1.2", "ConfirmYes@1.5"}, "Character3", 5000, false},
        {{"ShopButton@0.5", "NextRunner@0.8", "NextRunner@1", "BuyButton@1.2", "ConfirmNo@1.5"}, nullptr, 30000, false},
    };
    for (const Case& c : cases) {
        MenuRun menu(c.presses, 1.8, 30000);
        menu.runToEnd();
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), c.coinsLeft) << c.presses.size();
        if (c.owned) {
            EXPECT_EQ(ProtectedPrefs::GetInt(c.owned), 1);
        }
        EXPECT_EQ(ProtectedPrefs::GetInt("Character3"), std::string(c.owned ? c.owned : "") == "Character3" ? 1 : 0);
        EXPECT_EQ(menu.find("RunnerConfirm") != nullptr, c.prompt);
    }
}
