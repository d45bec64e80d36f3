// src/app/PointerScript.h: pointer scripts, the JSON lines that --input replays and --record writes,
// and the error a session that cannot start reports.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

// A session that cannot start: a bad option value or input file (exit code 2) or a bad setting (1).
struct SessionError : std::runtime_error {
    SessionError(const std::string& message, int exitCode) : std::runtime_error(message), exitCode(exitCode) {}
    int exitCode;
};

// One line of a pointer script.
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Move;
    float x = 0, y = 0;
    std::optional<double> dt;  // the frame's time, when the line gives it
};

// Pointer events by frame (frames count from 1), in the order the script gives them.
using PointerScript = std::multimap<long long, PointerEvent>;

// Reads a script of JSON lines; throws SessionError naming the line of the first bad one.
PointerScript readPointerScript(std::istream& in, const std::string& sourceName);
