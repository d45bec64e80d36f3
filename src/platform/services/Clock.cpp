/*
 * Turns calendar dates into day counts since 1970-01-01 and back, and builds adding days, reading
 * ISO text and writing or reading long date text on that. The long text goes through an ICU
 * formatter made anew on each call, or through fixed English tables in the web build. Both ways
 * pass a whole number of days between the date fields and the text, so the time of day is not
 * written and comes back as 0. The current time comes from the system clock unless a fixed one is
 * set.
 */
#include "platform/services/Clock.h"

#ifndef __EMSCRIPTEN__
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#endif

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is counted from March, so that a leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1 and a year of era of 399, where plain
    // division would give era 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. For 2026-12-23 the month index is 9, so (153 * 9 + 2) /
    // 5 = 275, plus 22 gives 297; the whole function then yields 20810.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days counted so far, so that the division by 365 does not run into the
    // next year on the last days of a cycle.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that follows their March-based one.
    y = static_cast<int>(yy + (m <= 2));
}

// The month must be 1 to 12, since it indexes the table; callers test it earlier in the same
// condition.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

#ifndef __EMSCRIPTEN__
// The date formatter of the process's locale, in UTC so that a date is written as it stands.
std::unique_ptr<icu::DateFormat> makeFormatter() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& loc = icu::Locale::getDefault();
    const std::string name = loc.getName();
    std::unique_ptr<icu::DateFormat> fmt;
    if (name.empty() || name == "c" || name == "en_US_POSIX" || name == "C" || name == "POSIX") {
        fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("EEEE, dd MMMM y"), icu::Locale("en_US"), status);
    } else {
        // This call reports failure by a null pointer, not through status, hence the two tests
        // below.
        fmt.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, loc));
    }
    if (!fmt || U_FAILURE(status)) return nullptr;
    // The formatter takes ownership of the zone. The milliseconds passed in are midnight UTC, so a
    // zone west of it would write the day before.
    fmt->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    // Without this a day past the month's end would roll over into the next month instead of
    // failing to parse.
    fmt->setLenient(false);
    return fmt;
}

#endif

}  // namespace

DateTime DateTime::addDays(int days) const {
    DateTime r = *this;
    // Going through the day count carries over months and years: 2026-12-31 plus 1 becomes
    // 2027-01-01. The hour, minute and second stay as they were.
    civilFromDays(daysFromCivil(year, unsigned(month), unsigned(day)) + days, r.year, r.month, r.day);
    return r;
}

std::optional<DateTime> DateTime::parseIso(const std::string& text) {
    DateTime d;
    char tail = 0;
    // Exactly six conversions must succeed; a seventh means that a character follows the seconds,
    // and the text is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second,
                    &tail) != 6)
        return std::nullopt;
    // The month is tested before daysInMonth() uses it as an index.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month) || d.hour < 0 ||
        d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
        return std::nullopt;
    return d;
}

DateTime Clock::now() {
    if (fixed_) return *fixed_;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

#ifndef __EMSCRIPTEN__
std::string Clock::longDateText(const DateTime& d) {
    auto fmt = makeFormatter();
    if (!fmt) return {};
    const double ms = double(daysFromCivil(d.year, unsigned(d.month), unsigned(d.day))) * 86400000.0;
    icu::UnicodeString out;
    fmt->format(ms, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<DateTime> Clock::parseLongDate(const std::string& text) {
    if (text.empty()) return std::nullopt;
    auto fmt = makeFormatter();
    if (!fmt) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition pos(0);
    const UDate ms = fmt->parse(in, pos);
    // The parse must use up the whole text; a date followed by anything else is refused.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length() || U_FAILURE(status)) return std::nullopt;
    // Rounds to the nearest whole day on both sides of 1970, as the cast alone would cut towards
    // zero.
    const long long days = static_cast<long long>(ms / 86400000.0 + (ms < 0 ? -0.5 : 0.5));
    DateTime d;
    civilFromDays(days, d.year, d.month, d.day);
    return d;
}

#else
// The web build ships no ICU data: its dates are always the invariant "EEEE, dd MMMM y" in English,
// the same texts the desktop writes in the C locale.
namespace {
// Starts with Thursday so that the day count modulo 7 is the index: day 20810, 2026-12-23, gives
// 6, Wednesday.
const char* const kWeekdays[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
}  // namespace

std::string Clock::longDateText(const DateTime& d) {
    if (d.month < 1 || d.month > 12) return {};
    const long long days = daysFromCivil(d.year, unsigned(d.month), unsigned(d.day));
    // The remainder of a negative count is negative, so it is shifted into 0 to 6: day -1 gives 6,
    // Wednesday.
    const long long weekday = ((days % 7) + 7) % 7;  // 1970-01-01 was a Thursday
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %d", kWeekdays[weekday], d.day, kMonths[d.month - 1], d.year);
    return buf;
}

std::optional<DateTime> Clock::parseLongDate(const std::string& text) {
    char weekday[16] = {}, month[16] = {};
    int day = 0, year = 0, used = 0;
    // %n stores how many characters were read but is not counted in the result, so four
    // conversions and a matching length mean that nothing follows the year. The width 15 leaves
    // room for the closing zero in each buffer.
    if (std::sscanf(text.c_str(), "%15[A-Za-z], %2d %15[A-Za-z] %d%n", weekday, &day, month, &year, &used) != 4 ||
        size_t(used) != text.size())
        return std::nullopt;
    int m = 0;
    while (m < 12 && std::strcmp(month, kMonths[m]) != 0) ++m;
    bool knownDay = false;
    for (const char* w : kWeekdays) knownDay = knownDay || std::strcmp(weekday, w) == 0;
    // m is 12 when no month name matched; testing that first keeps daysInMonth() from being asked
    // for month 13.
    if (m == 12 || !knownDay || year < 1 || day < 1 || day > daysInMonth(year, m + 1)) return std::nullopt;
    DateTime d;
    d.year = year;
    d.month = m + 1;
    d.day = day;
    return d;
}
#endif
