// src/server/ServerLog.h: the server's structured log: one JSON object a line on stderr, with the time.
// Callers put no token, secret or request body in it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

void logEvent(nlohmann::ordered_json fields);
// Seconds since the epoch, now.
std::int64_t unixNow();
