// Texts and the store's file, held to one behaviour in both builds: the web build puts its own code in
// place of ICU (dates, UTF conversions) and of what its C++ library lacks (float texts), and keeps
// its store in a rollback journal with a hook after each commit. These tests run in the desktop
// tests and under node in the web build.
#include "app/AppSupport.h"
#include "platform/core/NumberText.h"
#include "platform/services/Clock.h"
#include "platform/store/Crypto.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

#ifndef __EMSCRIPTEN__
#include <unicode/locid.h>
#endif

#include <filesystem>
#include <string>

namespace {

// The invariant long dates: what the desktop writes in the C locale, and the web always.
struct InvariantDates : ::testing::Test {
#ifndef __EMSCRIPTEN__
    void SetUp() override {
        saved = icu::Locale::getDefault();
        UErrorCode st = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US_POSIX"), st);
    }
    void TearDown() override {
        UErrorCode st = U_ZERO_ERROR;
        icu::Locale::setDefault(saved, st);
    }
    icu::Locale saved;
#endif
};

}  // namespace

TEST_F(InvariantDates, WrittenAndReadBack) {
    struct Case {
        DateTime date;
        const char* text;
    } cases[] = {
        {{2026, 12, 23}, "Wednesday, 23 December 2026"}, {{2027, 1, 1}, "Friday, 01 January 2027"},
        {{2028, 2, 29}, "Tuesday, 29 February 2028"},    {{1970, 1, 1}, "Thursday, 01 January 1970"},
        {{1969, 12, 31}, "Wednesday, 31 December 1969"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Clock::longDateText(c.date), c.text);
        const auto back = Clock::parseLongDate(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_TRUE(back->sameDate(c.date)) << c.text;
    }
    for (const char* bad : {"", "Wednesday", "Wednesday, 32 December 2026", "Wednesday, 29 February 2027",
                            "Wednesday, 23 Decembre 2026", "Wednesday, 23 December 2026 and more"})
        EXPECT_FALSE(Clock::parseLongDate(bad)) << bad;
}

TEST(PortableText, Utf8AndUtf16RoundTripAndBadInput) {
    const std::string text = "Coins \xC2\xB7 \xE2\x82\xAC \xF0\x9F\x8F\x83";  // ·, € and a runner outside the BMP
    const std::string units = Crypto::utf8ToUtf16le(text);
    EXPECT_EQ(units.size(), 2u * (6 + 1 + 1 + 1 + 1 + 2));
    EXPECT_EQ(Crypto::utf16leToUtf8(units), text);
    // Bad UTF-8 becomes the replacement character; a lone surrogate cannot be written back.
    EXPECT_EQ(Crypto::utf16leToUtf8(Crypto::utf8ToUtf16le("a\xFF"
                                                          "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_FALSE(Crypto::utf16leToUtf8(std::string("\x00\xD8", 2)));
    EXPECT_FALSE(Crypto::utf16leToUtf8("odd"));
}

TEST(PortableText, FloatTexts) {
    struct Case {
        float value;
        const char* text;
        bool readsBack;  // seven digits are not always enough to give the same float
    } cases[] = {{0.0f, "0", true},         {1.5f, "1.5", true},   {123.4567f, "123.4567", true},
                 {-0.001f, "-0.001", true}, {1e7f, "1E+07", true}, {3.4028235e38f, "3.402823E+38", false},
                 {2.5e-7f, "2.5E-07", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::formatFloat(c.value), c.text) << c.value;
        if (c.readsBack) {
            EXPECT_EQ(NumberText::parseFloat(c.text), c.value) << c.text;
        }
    }
    EXPECT_EQ(NumberText::parseFloat("1,234.5"), 1234.5f);
    for (const char* bad : {"", "1e", "0x10", "inf", "1.5x"}) EXPECT_FALSE(NumberText::parseFloat(bad)) << bad;
}

TEST(SettingsStore, RollbackJournalAndTheCommitHook) {
    TempDir dir;
    int landed = 0;
    SettingsStore::rollbackJournal = true;
    {
        auto store = SettingsStore::open(dir.path());
        ASSERT_TRUE(store->persistent());
        store->onCommit = [&landed] { ++landed; };
        store->set("a", "1");
        store->set("b", "2");
        store->deleteKey("a");
        EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
        EXPECT_EQ(landed, 1);
        // Between commits the store is one file: no WAL beside it, no journal left behind.
        namespace fs = std::filesystem;
        EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "prefs.sqlite3-wal"));
        EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "prefs.sqlite3-journal"));
    }
    SettingsStore::rollbackJournal = false;
    auto again = SettingsStore::open(dir.path());
    EXPECT_FALSE(again->hasKey("a"));
    ASSERT_TRUE(again->get("b"));
    EXPECT_EQ(*again->get("b"), "2");
}
