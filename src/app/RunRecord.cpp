/*
 * Turns a run's JSON into a checked RunRecord and back, and copies carried run state between a
 * record and the class-wide flags. Reading goes top down from fromJson through one helper per
 * section, and the script is parsed and measured on the way. Checks here report failure through
 * bad(), which throws RunRecordError, so a caller gets a complete record or none. The limits come
 * from the caller, while the sizes of texts and screens are fixed here.
 */
#include "app/RunRecord.h"

#include "app/Session.h"
#include "flow/GameFlags.h"
#include "meta/SavedKeys.h"
#include "run/RunState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

namespace {

constexpr double kDefaultDt = 1.0 / 60;  // a script line without "dt" runs at the sim's default clock
constexpr int kMaxScreen = 16384;
constexpr std::size_t kMaxBuild = 64, kMaxText = 256;

// Never returns, so code after a failed check can go on to dereference what was checked, as
// readSettings does with the key it looked up.
[[noreturn]] void bad(const std::string& message) { throw RunRecordError(message); }

// Refuses non-objects before iterating, because it.key() is valid only on an object's iterator. It
// finds surplus fields only; a missing one is reported by field() or left at its default by the
// optional readers.
void onlyFields(const nlohmann::json& j, const char* where, std::initializer_list<const char*> known) {
    if (!j.is_object()) bad(fmt::format("{} must be an object", where));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            bad(fmt::format("{}: unknown field \"{}\"", where, key));
    }
}

// The reference points into `j`, so it is good only as long as that document lives.
const nlohmann::json& field(const nlohmann::json& j, const char* name) {
    const auto it = j.find(name);
    if (it == j.end()) bad(fmt::format("\"{}\" is missing", name));
    return *it;
}

// A whole number in [low, high]; JSON reals such as 3.0 are not whole numbers here.
long long whole(const nlohmann::json& v, const std::string& name, long long low, long long high) {
    if (!v.is_number_integer()) bad(fmt::format("\"{}\" must be a whole number", name));
    // The parser stores non-negative integers as unsigned 64-bit. Comparing in that type before
    // the cast keeps a value such as 2^63 from wrapping to a negative number and passing as small.
    // This relies on `high` not being negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(high)) bad(fmt::format("\"{}\" is out of range", name));
        return static_cast<long long>(u);
    }
    const auto n = v.get<std::int64_t>();
    if (n < low || n > high) bad(fmt::format("\"{}\" is out of range", name));
    return n;
}

// Every part is optional: what is absent keeps the record's default, so empty settings give the
// normal track, a 1080 by 1920 screen and no saved values.
void readSettings(RunRecord& r, const nlohmann::json& s, const RunLimits& limits) {
    onlyFields(s, "\"settings\"", {"track", "screen", "saved"});
    if (const auto t = s.find("track"); t != s.end()) {
        if (!t->is_string() || (*t != "normal" && *t != "flat")) bad("\"track\" must be \"normal\" or \"flat\"");
        r.track = t->get<std::string>();
    }
    if (const auto sc = s.find("screen"); sc != s.end()) {
        if (!sc->is_array() || sc->size() != 2) bad("\"screen\" must be [width, height] in pixels");
        r.screenWidth = int(whole((*sc)[0], "screen", 1, kMaxScreen));
        r.screenHeight = int(whole((*sc)[1], "screen", 1, kMaxScreen));
    }
    if (const auto sv = s.find("saved"); sv != s.end()) {
        if (!sv->is_object()) bad("\"saved\" must be an object of saved keys and values");
        if (sv->size() > limits.maxSaved) bad("\"saved\" has too many values");
        for (const auto& [key, value] : sv->items()) {
            const SavedKey* known = SavedKeys::find(key);
            if (!known) bad(fmt::format("\"saved\": \"{}\" is not a key the game saves", key));
            const std::string name = "saved." + key;
            // The registry decides the type, not the JSON: 2 under a Float key is stored as 2.0f,
            // while 2.0 under an Int key is refused.
            switch (known->type) {
            case SavedType::Int:
                r.saved[key] = std::int32_t(
                    whole(value, name, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
                break;
            case SavedType::Float: {
                if (!value.is_number()) bad(fmt::format("\"{}\" must be a number", name));
                const double d = value.get<double>();
                // Checked while still a double, since converting a value beyond float's range is
                // undefined.
                if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max()))
                    bad(fmt::format("\"{}\" is out of range", name));
                r.saved[key] = float(d);
                break;
            }
            case SavedType::Text:
                if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxText)
                    bad(fmt::format("\"{}\" must be a text of at most {} bytes", name, kMaxText));
                r.saved[key] = value.get<std::string>();
                break;
            }
        }
    }
}

void readCarried(RunRecord::Carried& c, const nlohmann::json& j) {
    onlyFields(j, "\"carried\"", {"iRoll", "iJump", "coinIsVisible", "loadS"});
    // An absent flag leaves `out` as it was; a null is refused, not read as false.
    auto flag = [&](const char* name, bool& out) {
        const auto f = j.find(name);
        if (f == j.end()) return;
        if (!f->is_boolean()) bad(fmt::format("\"carried.{}\" must be true or false", name));
        out = f->get<bool>();
    };
    flag("iRoll", c.iRoll);
    flag("iJump", c.iJump);
    flag("coinIsVisible", c.coinIsVisible);
    flag("loadS", c.loadS);
}

// The script's length as the replay runs it: up to its last frame, each frame lasting what its line
// says (at most what a session allows) or the default.
void readScript(RunRecord& r, const RunLimits& limits) {
    if (r.scriptText.size() > limits.maxScriptBytes)
        bad(fmt::format("\"script\" is longer than {} bytes", limits.maxScriptBytes));
    std::istringstream in(r.scriptText);
    // A script error is passed on as RunRecordError with the same message, so callers of fromJson
    // need not know SessionError; its exit code is dropped.
    try {
        r.script = readPointerScript(in, "script");
    } catch (const SessionError& e) {
        bad(e.what());
    }
    // Must come before rbegin(), which may not be dereferenced on an empty map.
    if (r.script.empty()) bad("\"script\" has no frames");
    r.frames = r.script.rbegin()->first;
    if (r.frames > limits.maxFrames) bad(fmt::format("the run is longer than {} frames", limits.maxFrames));
    double seconds = 0;
    long long counted = 0;  // frames whose time is in `seconds`
    for (auto it = r.script.begin(); it != r.script.end();) {
        const long long frame = it->first;
        // Frames without a line still take time. With lines at frames 1 and 4 and no "dt", frame 1
        // adds 1/60, frames 2 and 3 add 2/60 here, and frame 4 adds its own 1/60: 4/60 in all. The
        // loop steps over script lines, not frames, so a long gap costs nothing.
        seconds += double(frame - counted - 1) * kDefaultDt;
        double dt = kDefaultDt;
        // Several events may share a frame, but its time counts once; the last line that gives a
        // "dt" decides it.
        for (; it != r.script.end() && it->first == frame; ++it)
            if (it->second.dt) dt = *it->second.dt;
        seconds += std::min(dt, kSessionMaxFrameTime);
        counted = frame;
    }
    r.seconds = seconds;
    if (seconds > limits.maxSeconds) bad(fmt::format("the run is longer than {} seconds", limits.maxSeconds));
}

}  // namespace

// For example, 163.7699284 becomes 163.769928. Distances to be compared should both have passed
// through here.
double roundedDistance(double d) { return std::round(d * 1e6) / 1e6; }

RunRecord::Carried RunRecord::Carried::now() {
    // Filled by position, so the order must match the members of Carried. All four are bools, and
    // a swap would compile unnoticed. A new flag also needs its place in apply(), readCarried()
    // and toJson().
    return {RunState::iRoll, RunState::iJump, RunState::coinIsVisible, GameFlags::loadS};
}

void RunRecord::Carried::apply() const {
    RunState::iRoll = iRoll;
    RunState::iJump = iJump;
    RunState::coinIsVisible = coinIsVisible;
    GameFlags::loadS = loadS;
}

// Checks the form of a run, not its truth: the build is not compared with this one, and the claim
// is stored without being replayed. "settings" and "carried" may be left out; the other fields are
// required.
RunRecord RunRecord::fromJson(const nlohmann::json& j, const RunLimits& limits) {
    onlyFields(j, "the run", {"format", "build", "seed", "settings", "carried", "script", "claim"});
    if (whole(field(j, "format"), "format", 0, 1'000'000) != kFormat) bad(fmt::format("\"format\" must be {}", kFormat));

    RunRecord r;
    const auto& build = field(j, "build");
    if (!build.is_string() || build.get_ref<const std::string&>().empty() ||
        build.get_ref<const std::string&>().size() > kMaxBuild)
        bad(fmt::format("\"build\" must be a text of 1 to {} bytes", kMaxBuild));
    r.build = build.get<std::string>();
    // Spelled-out ASCII ranges do not depend on the locale, and accept no byte of a multi-byte
    // character.
    if (!std::all_of(r.build.begin(), r.build.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
                   c == '_';
        }))
        bad("\"build\" may hold letters, digits, '-', '.' and '_' only");
    r.seed = std::uint32_t(whole(field(j, "seed"), "seed", 0, std::numeric_limits<std::uint32_t>::max()));
    if (const auto s = j.find("settings"); s != j.end()) readSettings(r, *s, limits);
    if (const auto c = j.find("carried"); c != j.end()) readCarried(r.carried, *c);

    const auto& script = field(j, "script");
    if (!script.is_string()) bad("\"script\" must be a text of JSON lines");
    r.scriptText = script.get<std::string>();
    readScript(r, limits);

    const auto& claim = field(j, "claim");
    onlyFields(claim, "\"claim\"", {"distance", "coins"});
    const auto& d = field(claim, "distance");
    // The type test comes first because get<double>() on a text would throw the JSON library's own
    // exception instead of RunRecordError.
    if (!d.is_number() || !std::isfinite(d.get<double>()) || std::abs(d.get<double>()) > 1e12)
        bad("\"distance\" must be a number");
    r.claimDistance = roundedDistance(d.get<double>());
    r.claimCoins = std::int32_t(whole(field(claim, "coins"), "coins", std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()));
    return r;
}

// Writes the optional sections too, even at their defaults. The script goes out as the text that
// was kept; `frames` and `seconds` are left out, since fromJson derives them again.
nlohmann::ordered_json RunRecord::toJson() const {
    nlohmann::ordered_json saved = nlohmann::ordered_json::object();
    // Each value is written in its held type. A float widens to double exactly, so reading it back
    // gives the same float.
    for (const auto& [key, value] : this->saved) std::visit([&, &k = key](const auto& v) { saved[k] = v; }, value);
    nlohmann::ordered_json j;
    j["format"] = kFormat;
    j["build"] = build;
    j["seed"] = seed;
    j["settings"] = {{"track", track}, {"screen", {screenWidth, screenHeight}}, {"saved", saved}};
    j["carried"] = {{"iRoll", carried.iRoll},
                    {"iJump", carried.iJump},
                    {"coinIsVisible", carried.coinIsVisible},
                    {"loadS", carried.loadS}};
    j["script"] = scriptText;
    j["claim"] = {{"distance", claimDistance}, {"coins", claimCoins}};
    return j;
}
