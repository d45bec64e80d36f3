// src/platform/core/Log.h: the game's log lines on stderr.
//
// Debug lines (what the game notes for its developers, such as an advert draw or a finished load)
// are shown only when `verbose` is on: `sim` turns it on, play only with --verbose. Warnings a player
// should see always show.
#pragma once

#include <string_view>

class Log {
public:
    static inline bool verbose = false;

    // One debug line, shown only when verbose.
    static void debug(std::string_view line);
    // One line that always shows.
    static void warn(std::string_view line);
};
