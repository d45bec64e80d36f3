// src/app/RunRecord.h: one run as the game submits it and the server replays it.
//
// A run is everything its outcome depends on: the seed the game's random source takes at the run's
// start, the settings it reads (track mode, screen size, the saved values the run scene reads when it
// starts), the build that played it, and the pointer script of every frame from the run scene's first
// frame, each with its frame time (the --record format); with the distance and coins it claims.
// Replaying it (RunReplay.h) starts the run scene from exactly that state and feeds the script.
//
// The JSON form (docs/server.md has the whole contract):
//   {"format": 1, "build": "...", "seed": N,
//    "settings": {"track": "normal", "screen": [1080, 1920], "saved": {"Potatos": 1, "m_LvL": 2, ...}},
//    "carried": {"iRoll": false, "iJump": false, "coinIsVisible": false, "loadS": false},
//    "script": "<JSON lines>", "claim": {"distance": 163.769928, "coins": 764}}
// Parsing is strict: an unknown field, a wrong type or a value out of range refuses the run.
#pragma once

#include "app/PointerScript.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

// A run that cannot be taken: the message says which field and why.
struct RunRecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RunLimits {
    std::size_t maxScriptBytes = 12u << 20;  // a 30-minute run at 60 frames/s is about 8.5 MB
    long long maxFrames = 240'000;           // 30 minutes at 120 frames/s
    double maxSeconds = 30 * 60;             // of frame time
    std::size_t maxSaved = 128;              // saved values in the settings
};

struct RunRecord {
    static constexpr int kFormat = 1;

    std::string build;
    std::uint32_t seed = 0;
    std::string track = "normal";  // or "flat"
    int screenWidth = 1080, screenHeight = 1920;
    // Saved values present in the store when the run starts, by their saved key; a key that is not
    // here is absent, as in a fresh store.
    std::map<std::string, std::variant<std::int32_t, float, std::string>> saved;
    // The run state that a run's start does not reset and so carries over from the run before (a run
    // that ended mid-roll starts with a roll, one that ended mid-jump refuses jumps until it lands).
    // Absent in a run: all false, as in a fresh process.
    struct Carried {
        bool iRoll = false;
        bool iJump = false;
        bool coinIsVisible = false;
        bool loadS = false;

        static Carried now();  // as the class-wide state holds them
        void apply() const;    // into the class-wide state
    } carried;
    std::string scriptText;  // the JSON lines, as submitted
    PointerScript script;    // the same, parsed
    long long frames = 0;    // the script's last frame: the run's length
    double seconds = 0;      // the frame time those frames add up to, as the replay runs them
    double claimDistance = 0;
    std::int32_t claimCoins = 0;

    // Reads and checks a run; throws RunRecordError.
    static RunRecord fromJson(const nlohmann::json& j, const RunLimits& limits = {});
    nlohmann::ordered_json toJson() const;
};

// A distance as summaries, claims and boards give it: rounded to 6 decimals.
double roundedDistance(double d);
