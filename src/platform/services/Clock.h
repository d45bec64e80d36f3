// src/platform/services/Clock.h: the local date and time, and the long date text of the process's locale.
#pragma once

#include <optional>
#include <string>

struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    // The same moment `days` calendar days later (or earlier, for a negative count).
    DateTime addDays(int days) const;
    bool sameDate(const DateTime& o) const { return year == o.year && month == o.month && day == o.day; }
    friend bool operator==(const DateTime&, const DateTime&) = default;

    // "YYYY-MM-DDTHH:MM:SS"; nothing when the text is not a valid date and time.
    static std::optional<DateTime> parseIso(const std::string& text);
};

class Clock {
public:
    // The local date and time, or the time set by setNow (sim --now).
    static DateTime now();
    static void setNow(std::optional<DateTime> fixed) { fixed_ = fixed; }

    // The long date text of the process's locale (ICU's full date style); in the C or POSIX locale the
    // invariant form "EEEE, dd MMMM y", e.g. "Wednesday, 23 December 2026".
    static std::string longDateText(const DateTime& d);
    // Reads a text written by longDateText in the same locale; nothing when it cannot be read.
    static std::optional<DateTime> parseLongDate(const std::string& text);

private:
    static inline std::optional<DateTime> fixed_;
};
