/*
 * Turns a stream of JSON lines into pointer events keyed by frame. The reader takes one line at a
 * time, hands each parsed object to a checker that fills in the event and its frame, and stores
 * the pair. The first bad line ends the reading with an exception, so a caller gets a whole script
 * or none.
 */
#include "app/PointerScript.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kMaxDt = 10;      // the longest frame a script may ask for
constexpr double kMaxPixel = 1e6;  // pointer positions beyond this are not a screen
constexpr long long kMaxFrame = 1'000'000'000'000LL;

// The message carries no position; readPointerScript catches it and puts the source name and line
// number in front.
[[noreturn]] void bad(const std::string& message) { throw SessionError(message, 2); }

PointerEvent parsePointerLine(const nlohmann::json& j, long long& frame) {
    if (!j.is_object()) bad("expected a JSON object");
    const auto f = j.find("frame");
    if (f == j.end() || !f->is_number_integer()) bad("\"frame\" must be a whole number");
    // The parser stores non-negative integers as unsigned. The range is checked before the cast,
    // so 2^63 is refused rather than turning negative; negative numbers take the other branch and
    // fail the test for frames below 1.
    if (f->is_number_unsigned()) {
        const auto u = f->get<std::uint64_t>();
        if (u > std::uint64_t(kMaxFrame)) bad("\"frame\" is out of range");
        frame = static_cast<long long>(u);
    } else {
        frame = f->get<std::int64_t>();
    }
    if (frame < 1) bad("\"frame\" counts from 1");

    PointerEvent e;
    const auto p = j.find("pointer");
    if (p == j.end() || !p->is_string()) bad("\"pointer\" must be \"down\", \"move\" or \"up\"");
    const std::string& kind = p->get_ref<const std::string&>();
    if (kind == "down") e.kind = PointerEvent::Kind::Down;
    else if (kind == "move") e.kind = PointerEvent::Kind::Move;
    else if (kind == "up") e.kind = PointerEvent::Kind::Up;
    else bad("\"pointer\" must be \"down\", \"move\" or \"up\"");

    for (const char* axis : {"x", "y"}) {
        const auto v = j.find(axis);
        if (v == j.end() || !v->is_number() || !std::isfinite(v->get<double>()) || std::abs(v->get<double>()) > kMaxPixel)
            bad(fmt::format("\"{}\" must be a number of pixels", axis));
        (axis[0] == 'x' ? e.x : e.y) = static_cast<float>(v->get<double>());
    }
    if (const auto d = j.find("dt"); d != j.end()) {
        if (!d->is_number() || !(d->get<double>() >= 0 && d->get<double>() <= kMaxDt))
            bad(fmt::format("\"dt\" must be a number of seconds from 0 to {}", kMaxDt));
        e.dt = d->get<double>();
    }
    return e;
}

}  // namespace

PointerScript readPointerScript(std::istream& in, const std::string& sourceName) {
    PointerScript script;
    std::string line;
    for (long long n = 1; std::getline(in, line); ++n) {
        // Blank lines are skipped but still counted, so reported line numbers match the file.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) throw SessionError(fmt::format("{}:{}: not a JSON line", sourceName, n), 2);
        try {
            long long frame = 0;
            PointerEvent e = parsePointerLine(j, frame);
            // Equal keys keep insertion order, so a down and a move on frame 7 stay in that order.
            script.emplace(frame, e);
        } catch (const SessionError& err) {
            throw SessionError(fmt::format("{}:{}: {}", sourceName, n, err.what()), 2);
        }
    }
    return script;
}
