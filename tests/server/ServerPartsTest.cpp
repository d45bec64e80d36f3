// The server's small parts: board periods, display names, token hashing.
#include "server/Api.h"
#include "server/Secrets.h"
#include "server/Store.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Calls the server's free functions directly, with no server started: times to board periods,
// display names, Accept-Encoding weights, token hashing and comparison. The period cases take
// their times from this helper, which gives UTC seconds since 1970 at the stated hour, noon by
// default, so a case is near midnight only when it asks to be.
std::int64_t at(int y, unsigned m, unsigned d, int hour = 12) {
    using namespace std::chrono;
    return duration_cast<seconds>(sys_days(year(y) / month(m) / day(d)).time_since_epoch()).count() + hour * 3600;
}

}  // namespace

// The last case is one second before midnight: hour 0 of 5 November less 1 is 23:59:59 on the 4th,
// so the day differs while the week stays W45.
TEST(BoardPeriods, DaysAreUtcDatesAndWeeksAreIsoWeeks) {
    const struct {
        std::int64_t t;
        const char* day;
        const char* week;
    } cases[] = {
        {at(2026, 11, 5), "d2026-11-05", "w2026-W45"},
        {at(2026, 12, 31), "d2026-12-31", "w2026-W53"},  // a Thursday: 2026 has 53 weeks
        {at(2027, 1, 3), "d2027-01-03", "w2026-W53"},    // the Sunday after it still belongs to 2026
        {at(2027, 1, 4), "d2027-01-04", "w2027-W01"},
        {at(2024, 12, 30), "d2024-12-30", "w2025-W01"},  // a Monday in 2024 that starts 2025's first week
        {at(2026, 11, 5, 0) - 1, "d2026-11-04", "w2026-W45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(periodOf(Board::Today, c.t), c.day);
        EXPECT_EQ(periodOf(Board::Week, c.t), c.week) << c.day;
        EXPECT_EQ(periodOf(Board::AllTime, c.t), "all");
    }
}

TEST(DisplayNames, TakeShortPlainNamesOnly) {
    // The last good name is exactly 16 characters long, so that length still passes.
    for (const char* good : {"Ann", "A", "Runner-7", "Mr. Fast_2", "sixteen chars ok"}) EXPECT_TRUE(validName(good)) << good;
    for (const char* bad : {"", " Ann", "Ann ", "A  B", "seventeen chars!!", "<b>x</b>", "a'b", "x;DROP", "Zoë", "tab\t"})
        EXPECT_FALSE(validName(bad)) << bad;
}

TEST(PageDelivery, AnEncodingIsAcceptedByItsWeight) {
    // A weight of 0 or 0.0 refuses the encoding, as does one that is not a number. Names match
    // whole: brotli is not br.
    const struct {
        const char* header;
        bool br;
    } cases[] = {
        {"gzip, deflate, br", true}, {"br;q=0.5, gzip", true}, {"br; q=1.0", true}, {"gzip, br;q=0", false},
        {"br;q=0.0", false},         {"brotli, gzip", false},  {"", false},         {"gzip;q=0.5", false},
        {"br;q=nonsense", false},
    };
    for (const auto& c : cases) EXPECT_EQ(acceptsEncoding(c.header, "br"), c.br) << c.header;
}

TEST(Secrets, TokensAreKeptAsTheirHash) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The argument counts bytes, two digits each, so 32 gives 64 digits. ABCDEF below has the
    // asked length and fails for its capitals.
    const std::string a = randomHex(32), b = randomHex(32);
    EXPECT_TRUE(isHex(a, 64));
    EXPECT_NE(a, b);
    EXPECT_FALSE(isHex(a.substr(1), 64));
    EXPECT_FALSE(isHex("ABCDEF", 6));
    EXPECT_TRUE(sameSecret(a, a));
    EXPECT_FALSE(sameSecret(a, b));
}
