/*
 * Writes log events to stderr as single JSON lines stamped with UTC time to the millisecond, and
 * gives the rest of the server its wall clock in whole seconds.
 */
#include "server/ServerLog.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

void logEvent(nlohmann::ordered_json fields) {
    static std::mutex mutex;
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = std::time_t(ms / 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    nlohmann::ordered_json line;
    line["ts"] = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                             utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
    for (auto& [k, v] : fields.items()) line[k] = v;
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default one would
    // throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The text is built before locking, so threads take turns just for the write.
    std::lock_guard lock(mutex);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
