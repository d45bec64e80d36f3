// Dates in the process's locale, and the background HTTP GET.
#include "platform/services/Clock.h"
#include "platform/services/Http.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void waitDone(const HttpGet& r) {
    for (int i = 0; i < 1000 && !r.isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

struct IcuLocale {
    explicit IcuLocale(const char* name) : saved(icu::Locale::getDefault()) {
        UErrorCode st = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), st);
    }
    ~IcuLocale() {
        UErrorCode st = U_ZERO_ERROR;
        icu::Locale::setDefault(saved, st);
    }
    icu::Locale saved;
};

}  // namespace

TEST(DateTime, AddsDaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        DateTime from;
        int days;
        DateTime to;
    };
    const Case cases[] = {
        {{2026, 12, 23}, 1, {2026, 12, 24}}, {{2026, 12, 31}, 1, {2027, 1, 1}},  {{2024, 2, 28}, 1, {2024, 2, 29}},
        {{2023, 2, 28}, 1, {2023, 3, 1}},    {{2027, 1, 1}, -1, {2026, 12, 31}}, {{1, 1, 2}, -1, {1, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from.addDays(c.days), c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day;
}

TEST(DateTime, ParsesIsoAndRefusesNonsense) {
    auto d = DateTime::parseIso("2026-12-23T09:15:00");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (DateTime{2026, 12, 23, 9, 15, 0}));
    for (const char* bad : {"", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-12-23", "2026-12-23T09:15:00x"})
        EXPECT_FALSE(DateTime::parseIso(bad)) << bad;
}

TEST(Clock, InvariantLongDateRoundTrips) {
    IcuLocale c("en_US_POSIX");
    const DateTime d{2026, 12, 23};
    EXPECT_EQ(Clock::longDateText(d), "Wednesday, 23 December 2026");
    auto back = Clock::parseLongDate("Wednesday, 23 December 2026");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sameDate(d));
    EXPECT_FALSE(Clock::parseLongDate(""));
    EXPECT_FALSE(Clock::parseLongDate("not a date"));
}

TEST(Clock, LocaleLongDateRoundTrips) {
    IcuLocale de("de_DE");
    const DateTime d{2027, 3, 1};
    const std::string text = Clock::longDateText(d);
    EXPECT_NE(text.find("2027"), std::string::npos) << text;
    auto back = Clock::parseLongDate(text);
    ASSERT_TRUE(back) << text;
    EXPECT_TRUE(back->sameDate(d));
}

TEST(Clock, FixedNowForSimulation) {
    Clock::setNow(DateTime{2026, 12, 23, 8, 0, 0});
    EXPECT_EQ(Clock::now(), (DateTime{2026, 12, 23, 8, 0, 0}));
    Clock::setNow(std::nullopt);
    EXPECT_GE(Clock::now().year, 2024);
}

TEST(HttpGet, SucceedsFailsAndTimesOut) {
    {
        LocalHttpServer server(200, "{\"time\":\"2026-12-23 09:00\"}");
        auto r = HttpGet::start(server.url("/timezoneJSON?formatted=true"), 5);
        waitDone(*r);
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(r->error(), "");
        EXPECT_EQ(r->text(), "{\"time\":\"2026-12-23 09:00\"}");
        EXPECT_EQ(server.lastRequestLine(), "GET /timezoneJSON?formatted=true HTTP/1.1");
    }
    {
        LocalHttpServer server(500, "oops");
        auto r = HttpGet::start(server.url(), 5);
        waitDone(*r);
        EXPECT_EQ(r->error(), "HTTP 500");
        EXPECT_EQ(r->status(), 500);
        EXPECT_EQ(r->text(), "oops");  // a refusal's body says why
    }
    {
        LocalHttpServer server(200, "late", 3.0);
        auto r = HttpGet::start(server.url(), 0.3);
        waitDone(*r);
        ASSERT_TRUE(r->isDone());
        EXPECT_NE(r->error(), "");
    }
    {
        auto r = HttpGet::start("http://127.0.0.1:1/", 2);  // nothing listens there
        waitDone(*r);
        EXPECT_NE(r->error(), "");
    }
}

TEST(HttpGet, FollowsAFewRedirectsAndCutsALongAnswerAtTheCap) {
    LocalHttpServer target(200, "here");
    LocalHttpServer hop(302, "", 0, "Location: " + target.url("/there") + "\r\n");
    auto r = HttpGet::start(hop.url(), 5);
    waitDone(*r);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "here");
    EXPECT_EQ(target.lastRequestLine(), "GET /there HTTP/1.1");

    LocalHttpServer loop(302, "", 0, "Location: /again\r\n");  // redirects to itself for ever
    r = HttpGet::start(loop.url(), 5);
    waitDone(*r);
    ASSERT_TRUE(r->isDone());
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(loop.requests(), 1 + HttpGet::kMaxRedirects);

    LocalHttpServer big(200, std::string(HttpGet::kMaxAnswer + 5000, 'x'));
    r = HttpGet::start(big.url(), 5);
    waitDone(*r);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text().size(), HttpGet::kMaxAnswer);
}

// Leaving the menu or quitting while the request is out: the request goes, nobody waits for it.
TEST(HttpGet, AnAbandonedRequestIsNotWaitedFor) {
    LocalHttpServer slow(200, "late", 4.0);
    auto r = HttpGet::start(slow.url(), 10);
    for (int i = 0; i < 200 && slow.requests() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto t0 = std::chrono::steady_clock::now();
    r.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));  // the answer is 4 s away
}

// Quitting right after the first request starts: the exit runs the finalisers of the libraries
// loaded and OpenSSL's clean-up, which must never meet the library's set-up under way. So the
// library is open and set up when start() returns, and children that quit at once or while the
// request is out, a delay apart, end well.
TEST(HttpGet, QuittingRightAfterTheFirstRequestEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int us = 0; us <= 6000; us += 100) {
        EXPECT_EXIT(
            {
                auto r = HttpGet::start("http://127.0.0.1:1/", 5);  // nothing listens there
                if (!dlopen(HttpGet::kLibrary, RTLD_NOW | RTLD_NOLOAD)) std::exit(3);
                std::this_thread::sleep_for(std::chrono::microseconds(us));
                r.reset();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "")
            << "quitting " << us << " us after the request";
    }
}

// The HTTP library is opened on the first request; without it, or with a library that lacks a
// function, every request fails with a text that says so.
TEST(HttpGet, SaysWhenTheHttpLibraryIsMissing) {
    EXPECT_EQ(HttpGet::libraryProblem(HttpGet::kLibrary), "");
    const std::string absent = HttpGet::libraryProblem("liblanerun-no-such-library.so.0");
    EXPECT_EQ(absent.rfind("no HTTP library: liblanerun-no-such-library.so.0", 0), 0u) << absent;
    EXPECT_EQ(HttpGet::libraryProblem("libm.so.6"), "no HTTP library: libm.so.6 has no curl_global_init");
}
