// src/platform/services/FirstDay.h: the player's first day, kept in <data-dir>/first-day as "YYYY-MM-DD", in
// two copies written whole (KeptFile).
#pragma once

#include "platform/services/Clock.h"

#include <string>

class FirstDay {
public:
    // Whether `today` is the player's first day. The first start on a data dir writes today's date;
    // a data dir that already holds saves from before (a player who has played) counts as not new.
    // A record lost or damaged is had back from its copy; one that cannot be had back, or written,
    // counts as not the first day: the player is spared nothing, but nothing fails either.
    static bool isToday(const std::string& dataDir, const DateTime& today);
};
