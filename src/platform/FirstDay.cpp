#include "platform/FirstDay.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool FirstDay::isToday(const std::string& dataDir, const DateTime& today) {
    const std::string date = fmt::format("{:04}-{:02}-{:02}", today.year, today.month, today.day);
    const fs::path file = fs::path(dataDir) / "first-day";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file);
        std::string saved;
        std::getline(in, saved);
        return saved == date;
    }
    // No record yet: a new player, unless the saves show someone who played before the record was kept.
    const bool played = fs::exists(fs::path(dataDir) / "prefs.sqlite3", ec);
    std::ofstream out(file, std::ios::trunc);
    if (!out) return false;
    out << (played ? "0001-01-01" : date) << '\n';
    return out.good() && !played;
}
