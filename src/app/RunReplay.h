// src/app/RunReplay.h: replaying a submitted run and judging its claim.
//
// The replay is a Session of the run (its seed, track, screen, saved values and script, no adverts)
// on a fresh temporary data directory. It runs every frame of the script, and ends early where the
// run scene is left (a restart or the main menu from the pause or game-over panel): what counts is
// the run's `Distance` and coin count after the last frame that still belonged to the run. Game state
// is class-wide, so one process replays one run at a time.
#pragma once

#include "app/RunRecord.h"

#include <cstdint>
#include <memory>
#include <string>

struct ReplayResult {
    double distance = 0;  // rounded to 6 decimals, as claims are
    std::int32_t coins = 0;
    long long frames = 0;  // frames replayed
    double seconds = 0;    // their frame time
    bool gameOver = false;
    bool leftRun = false;  // the script left the run scene before its end
    long long revives = 0;
};

struct Verdict {
    bool ranked = false;
    std::string reason;  // why not: "distance", "coins", "replay" (the replay could not run)
    ReplayResult replay;
};

// Throws SessionError when the run cannot be started (a bad settings file, say).
ReplayResult replayRun(std::shared_ptr<const RunRecord> run, const std::string& configFile = "");
// Replays and compares with the claim: ranked only when both the distance and the coins are exactly
// what the replay gives.
Verdict verifyRun(std::shared_ptr<const RunRecord> run, const std::string& configFile = "");
