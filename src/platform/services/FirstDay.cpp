#include "platform/services/FirstDay.h"

#include "platform/core/FileSync.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string dateText(const DateTime& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

// "YYYY-MM-DD" and a line end.
bool isDateLine(const std::string& text) {
    if (text.size() != 11 || text[10] != '\n' || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

bool FirstDay::isToday(const std::string& dataDir, const DateTime& today) {
    const std::string date = dateText(today);
    KeptFile file((fs::path(dataDir) / "first-day").string());
    std::string said;
    const auto saved = file.read(isDateLine, &said);
    if (!said.empty()) std::fprintf(stderr, "lanerun: %s\n", said.c_str());
    if (saved) return saved->substr(0, 10) == date;
    // No record yet: a new player, unless the saves show someone who played before the record was
    // kept (or a record was lost).
    std::error_code ec;
    const bool played = !said.empty() || fs::exists(fs::path(dataDir) / "prefs.sqlite3", ec);
    const std::string kept = played ? "0001-01-01" : date;
    return file.write(kept + "\n") && !played;
}
