// The daily gift: the five-day streak, same-day starts, clock changes and the online check.
#include "meta/DailyGift.h"
#include "meta/ProtectedPrefs.h"
#include "platform/engine/Engine.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <chrono>
#include <thread>

namespace {

constexpr float kFrame = 1.0f / 60;

struct GiftFixture : ::testing::Test {
    // Read when the fixture is constructed, so before SetUp replaces the default. TearDown puts it
    // back for later tests.
    icu::Locale savedLocale = icu::Locale::getDefault();

    void SetUp() override {
        // Cleared once per test, not per start: days played within one test build on each other
        // through the saved values.
        ProtectedPrefs::DeleteAll();
        UErrorCode st = U_ZERO_ERROR;
        // The last gift's date is saved as text with English day and month names, so the locale is
        // pinned to keep the machine's own from mattering.
        icu::Locale::setDefault(icu::Locale("en_US_POSIX"), st);
    }
    void TearDown() override {
        Clock::setNow(std::nullopt);
        UErrorCode st = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale, st);
    }

    // One start of the scene holding the gift on the given day; returns the gift text.
    struct Start {
        std::string text;
        std::string hint;  // the panel's second line
        bool panelShown = false;
    };
    Start startOn(DateTime day, bool online = false, const std::string& url = "", int frames = 60 * 8) {
        Clock::setNow(day);
        Engine e;
        auto& obj = e.scene().create("Gift");
        auto& gift = obj.add<DailyGift>();
        auto& text = e.scene().create("GiftText").add<Text>();
        auto& panel = e.scene().create("GiftPanel");
        auto& hint = e.scene().create("GiftHint").add<Text>();
        hint.text = "Come back tomorrow\nfor more!";
        gift.giftText = text;
        gift.giftHint = hint;
        gift.giftProgress = panel;
        gift.UseOnlineTime = online;
        gift.timeServiceUrl = url;
        gift.timeServiceUser = "tester";
        Start out;
        for (int i = 0; i < frames; ++i) {
            e.step(kFrame);
            if (!gift.checkDone()) std::this_thread::sleep_for(std::chrono::milliseconds(15));
            out.panelShown = out.panelShown || panel.activeSelf();
        }
        out.text = text.text;
        out.hint = hint.text;
        return out;
    }
};

}  // namespace

TEST_F(GiftFixture, FiveConsecutiveDaysThenTheStreakStartsAgain) {
    // The fifth gift pays 5000 and saves a count of 0, so the sixth day starts again at 300 with a
    // count of 1. The balance runs 300, 1200, 2700, 4700, 9700, 10000.
    const int expected[] = {300, 900, 1500, 2000, 5000, 300};
    const int daysCount[] = {1, 2, 3, 4, 0, 1};
    int balance = 0;
    for (int d = 0; d < 6; ++d) {
        const Start s = startOn(DateTime{2026, 12, 23, 9}.addDays(d));
        balance += expected[d];
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), balance) << "day " << d;
        EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount"), daysCount[d]) << "day " << d;
        EXPECT_TRUE(s.panelShown);
    }
    EXPECT_EQ(ProtectedPrefs::GetString("LastGiftDateTime"), "Monday, 28 December 2026");
}

TEST_F(GiftFixture, FirstGiftPanelAndSecondStartTheSameDay) {
    const Start first = startOn({2026, 12, 23, 9});
    EXPECT_EQ(first.text, "DAY 1: Your bonus + 300 Golds");
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
    // Twelve hours later but the same calendar day: the text is shown again, without the panel or
    // more coins.
    const Start second = startOn({2026, 12, 23, 21});
    EXPECT_EQ(second.text, "DAY 1: Your bonus + 300 Golds");
    EXPECT_FALSE(second.panelShown);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
}

TEST_F(GiftFixture, AMissedDayRestartsTheStreak) {
    startOn({2026, 12, 1});
    startOn({2026, 12, 2});
    startOn({2026, 12, 3});
    startOn({2026, 12, 5});  // a day skipped
    EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300 + 900 + 1500 + 300);
}

// A device date before the last gift's (the clock turned back, or set right after being ahead) pays
// nothing and keeps the streak: turning the clock back and forth over midnight earns nothing, and an
// honest correction costs nothing.
TEST_F(GiftFixture, AClockTurnedBackPaysNothingAndKeepsTheStreak) {
    startOn({2026, 12, 1, 23});
    startOn({2026, 12, 2, 23});
    startOn({2026, 12, 3, 0, 10});  // day 3
    const int balance = 300 + 900 + 1500;
    for (const DateTime back : {DateTime{2026, 12, 2, 23, 50}, DateTime{2026, 11, 20, 9}}) {
        const Start s = startOn(back);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), balance);
        EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount"), 3);
        EXPECT_EQ(ProtectedPrefs::GetString("LastGiftDateTime"), "Thursday, 03 December 2026");
        EXPECT_FALSE(s.panelShown);
        EXPECT_EQ(s.text, "DAY 3: Your bonus + 1500 Golds");
    }
    startOn({2026, 12, 3, 0, 20});  // the clock set right again: today's gift was taken
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), balance);
    const Start next = startOn({2026, 12, 4, 9});  // the next day goes on with the streak
    EXPECT_EQ(next.text, "DAY 4: Your bonus + 2000 Golds");
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), balance + 2000);
}

TEST_F(GiftFixture, UnreadableLastDateCountsAsNoGiftYet) {
    // A German date does not parse, so the saved count of 3 is dropped as well: the gift is 300,
    // not the 2000 of a fourth day.
    ProtectedPrefs::SetString("LastGiftDateTime", "Mittwoch, 23. Dezember 2026");
    ProtectedPrefs::SetInt("DaysCount", 3);
    startOn({2026, 12, 24});
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
    EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount"), 1);
}

TEST_F(GiftFixture, GiftAddsToTheBalanceAsItStandsAndSaturates) {
    // The first gift still fits: 2147483000 + 300 = 2147483300. The second would add 900 and pass
    // the 32-bit maximum, so the balance stops at 2147483647.
    ProtectedPrefs::SetInt("Coins", 2147483000);
    startOn({2026, 12, 23});
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 2147483300);
    startOn({2026, 12, 24});
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 2147483647);
}

TEST_F(GiftFixture, TheOnlineCheckAsksTheTimeService) {
    {
        LocalHttpServer server(200, "{\"time\":\"2026-12-23 09:00\"}");
        startOn({2026, 12, 23}, true, server.url());
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
        EXPECT_NE(server.lastRequestLine().find(
                      "/timezoneJSON?formatted=true&lat=47.01&lng=10.2&username=tester&style=full"),
                  std::string::npos);
    }
}

// A failed check pays nothing and keeps the streak and the last gift's date, with the message on the
// gift's panel; a later start whose check works pays the gift then due.
TEST_F(GiftFixture, AFailedOnlineCheckPaysNothingAndKeepsTheStreak) {
    startOn({2026, 12, 21});
    startOn({2026, 12, 22});
    startOn({2026, 12, 23});  // day 3 taken
    const int balance = 300 + 900 + 1500;
    {
        LocalHttpServer server(503, "");
        const Start s = startOn({2026, 12, 24, 9}, true, server.url());
        EXPECT_EQ(s.text, "Error: no Internet connection!");
        EXPECT_EQ(s.hint, "Go online to get\ntoday's gift!");  // not "come back tomorrow": it is due today
        EXPECT_TRUE(s.panelShown);
    }
    {
        LocalHttpServer server(200, "slow", 8.0);
        // The request gives up after 5 s; the menu runs meanwhile and the check then fails cleanly.
        const Start s = startOn({2026, 12, 24, 10}, true, server.url(), 60 * 8);
        EXPECT_EQ(s.text, "Error: no Internet connection!");
    }
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), balance);
    EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount"), 3);
    EXPECT_EQ(ProtectedPrefs::GetString("LastGiftDateTime"), "Wednesday, 23 December 2026");
    {
        LocalHttpServer server(200, "{\"time\":\"2026-12-24 11:00\"}");
        const Start s = startOn({2026, 12, 24, 11}, true, server.url());
        EXPECT_EQ(s.text, "DAY 4: Your bonus + 2000 Golds");
        EXPECT_EQ(s.hint, "Come back tomorrow\nfor more!");
        EXPECT_TRUE(s.panelShown);
    }
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), balance + 2000);
    EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount"), 4);

    // No gift ever and no network: nothing is paid, and the first start online pays day 1.
    ProtectedPrefs::DeleteAll();
    {
        LocalHttpServer server(503, "");
        startOn({2026, 12, 24}, true, server.url());
        EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
        EXPECT_EQ(ProtectedPrefs::GetInt("DaysCount", -1), 0);
    }
    LocalHttpServer server(200, "{}");
    startOn({2026, 12, 24}, true, server.url());
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 300);
}

// Leaving the menu (or quitting) while the time request is out: nothing waits for the answer.
TEST_F(GiftFixture, LeavingWhileTheTimeRequestIsOutDoesNotWaitForIt) {
    LocalHttpServer server(200, "late", 4.0);
    const auto t0 = std::chrono::steady_clock::now();
    // startOn destroys its Engine before it returns, so a shutdown that waited for the request
    // would show up in the time measured below.
    const Start s = startOn({2026, 12, 23}, true, server.url(), 5);             // the scene goes after 5 frames
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));  // the answer is 4 s away
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_FALSE(s.panelShown);
}
