// src/platform/core/Stats.h: event counters that tools read after a run (lanerun sim's summary).
//
// Game code counts what happened ("pickup.Coin", "pieces_spawned", "revives", "game_over");
// nothing in the game reads the counts back.
#pragma once

#include <map>
#include <string>

struct Stats {
    static inline std::map<std::string, long long> counters;
    static void count(const std::string& name, long long n = 1) { counters[name] += n; }
    static long long get(const std::string& name) {
        auto it = counters.find(name);
        return it == counters.end() ? 0 : it->second;
    }
    static void reset() { counters.clear(); }
};
