// A submitted run: what the format takes and refuses, and its replay: a bot run recorded by the sim
// verifies, a changed claim or a changed start does not.
#include "app/AppSupport.h"
#include "app/BuildId.h"
#include "app/RunReplay.h"
#include "app/Session.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "platform/runtime/Input.h"
#include "run/Controller.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// A submission as JSON beside the results its session ended with, so a test can compare what the
// replay reports with what was really played.
struct Recorded {  // NOLINT(bugprone-exception-escape): a test's value, its copies may throw
    nlohmann::json run;
    double distance = 0;
    int coins = 0;
};

// The bot plays `seconds` of a run in a session that records its script, as `sim --bot --record` does.
Recorded botRun(unsigned seed, double seconds, std::optional<int> potatoes = std::nullopt) {
    TempDir dir;
    const std::string script = dir.path() + "/run.jsonl";
    SimOptions o;
    o.seed = seed;
    o.seconds = seconds;
    o.bot = true;
    o.ads = "off";
    o.recordFile = script;
    o.potatoes = potatoes;
    Recorded r;
    {
        // The session gets a block of its own so that it is destroyed, and its recording finished
        // with, before the script is read back below.
        Session session(o);
        while (session.step()) {}
        // Distance and coins are static game state, so they are read once stepping has ended and
        // before another session can change them. The distance is rounded first, and that rounded
        // value is what gets claimed.
        r.distance = roundedDistance(Controller::Distance);
        r.coins = GameFlags::coin;
    }
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    r.run = {{"format", 1},
             {"build", buildId()},
             {"seed", seed},
             {"script", text.str()},
             {"claim", {{"distance", r.distance}, {"coins", r.coins}}}};
    // A run started with a saved value must carry it, since the replay starts from the record
    // alone. Without the option the record has no settings at all.
    if (potatoes) r.run["settings"] = {{"saved", {{"Potatos", *potatoes}}}};
    return r;
}

// Goes through fromJson, so every run built here also passes the format's checks; one that breaks
// them throws before any replay starts.
std::shared_ptr<const RunRecord> record(const nlohmann::json& j) {
    return std::make_shared<const RunRecord>(RunRecord::fromJson(j));
}

}  // namespace

TEST(RunReplay, ABotRunRecordedBySimVerifiesAndAChangedClaimOrStartDoesNot) {
    const Recorded r = botRun(21, 20);
    ASSERT_GT(r.distance, 0);
    const Verdict v = verifyRun(record(r.run));
    EXPECT_TRUE(v.ranked) << v.reason;
    // 20 seconds at 60 frames a second: 1200 frames.
    EXPECT_EQ(v.replay.frames, 20 * 60);
    EXPECT_DOUBLE_EQ(v.replay.distance, r.distance);

    // Edits a copy, so each change is judged alone against a run known to verify.
    auto changed = [&](auto edit) {
        nlohmann::json j = r.run;
        edit(j);
        return verifyRun(record(j));
    };
    // Only the distance is off, by 0.001, so even a difference that small has to be noticed and
    // named.
    EXPECT_EQ(changed([](auto& j) {
                  j["claim"]["distance"] = j["claim"]["distance"].template get<double>() + 0.001;
              }).reason,
              "distance");
    // The distance still matches here, so the reason can only come from the one extra coin.
    EXPECT_EQ(changed([](auto& j) { j["claim"]["coins"] = j["claim"]["coins"].template get<int>() + 1; }).reason, "coins");
    // The same script on another street: the bot's swipes no longer fit it.
    EXPECT_FALSE(changed([](auto& j) { j["seed"] = 22; }).ranked);
}

TEST(RunReplay, TheRunStartsFromItsOwnSavedValuesSeedAndScreen) {
    nlohmann::json j = botRun(23, 1).run;
    // Replaces the settings as a whole; the script is kept only for its length, not for a result
    // that must match.
    j["settings"] = {{"track", "flat"}, {"screen", {720, 1280}}, {"saved", {{"m_LvL", 4}, {"Potatos", 2}}}};
    SimOptions o;
    // Nothing but the run is set, so the seed, track, screen and saved values checked below can
    // only have come from the record.
    o.run = record(j);
    Session session(o);
    session.step();
    EXPECT_EQ(session.options().seed, 23u);
    EXPECT_EQ(session.options().track, "flat");
    EXPECT_EQ(Screen::width, 720);
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 2);
    EXPECT_FLOAT_EQ(Controller::magnetTime, Controller::PowerUpDuration(4));
    // Guards the check above: if levels 4 and 0 gave the same duration, it would pass even with
    // the saved level ignored.
    EXPECT_NE(Controller::PowerUpDuration(4), Controller::PowerUpDuration(0));
    while (session.step()) {}
    EXPECT_EQ(session.frame(), 60);  // the script's length
}

TEST(RunRecord, RefusesWhatIsNotARun) {
    const nlohmann::json good = {{"format", 1},
                                 {"build", "lanerun-test"},
                                 {"seed", 5},
                                 {"script", "{\"frame\": 1, \"pointer\": \"move\", \"x\": 0, \"y\": 0, \"dt\": 0.02}\n"},
                                 {"claim", {{"distance", 1.5}, {"coins", 2}}}};
    // The unedited run must parse, or the refusals below would prove nothing about their edits.
    const RunRecord ok = RunRecord::fromJson(good);
    EXPECT_EQ(ok.frames, 1);
    EXPECT_DOUBLE_EQ(ok.seconds, 0.02);

    // Low limits keep the scripts short: a frame numbered 101 passes the limit of 100, while the
    // good run, with 1 frame of 0.02 seconds, stays well inside both.
    RunLimits tight;
    tight.maxFrames = 100;
    tight.maxSeconds = 1;
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    } cases[] = {
        {"unknown field", [](auto& j) { j["score"] = 9; }, "unknown field \"score\""},
        {"format", [](auto& j) { j["format"] = 2; }, "\"format\" must be 1"},
        {"seed as text", [](auto& j) { j["seed"] = "5"; }, "\"seed\" must be a whole number"},
        {"seed too big", [](auto& j) { j["seed"] = 1LL << 33; }, "\"seed\" is out of range"},
        {"build", [](auto& j) { j["build"] = "x; rm -rf /"; }, "\"build\" may hold"},
        {"no script", [](auto& j) { j.erase("script"); }, "\"script\" is missing"},
        {"empty script", [](auto& j) { j["script"] = "\n"; }, "\"script\" has no frames"},
        {"bad line", [](auto& j) { j["script"] = "{\"frame\": 0}\n"; }, "script:1"},
        {"claim type", [](auto& j) { j["claim"]["coins"] = 2.5; }, "\"coins\" must be a whole number"},
        {"claim field", [](auto& j) { j["claim"]["bonus"] = 1; }, "unknown field \"bonus\""},
        {"unsaved key",
         [](auto& j) {
             j["settings"] = {{"saved", {{"Cheat", 1}}}};
         },
         "not a key the game saves"},
        {"saved type",
         [](auto& j) {
             j["settings"] = {{"saved", {{"Potatos", "many"}}}};
         },
         "\"saved.Potatos\""},
        {"saved range",
         [](auto& j) {
             // 2 to the 40th is a whole number but does not fit in 32 bits, so the range is
             // refused and not the type.
             j["settings"] = {{"saved", {{"m_LvL", 1LL << 40}}}};
         },
         "out of range"},
        {"track",
         [](auto& j) {
             j["settings"] = {{"track", "moon"}};
         },
         "\"track\""},
        {"screen",
         [](auto& j) {
             j["settings"] = {{"screen", {0, 10}}};
         },
         "\"screen\""},
        {"too many frames", [](auto& j) { j["script"] = "{\"frame\": 101, \"pointer\": \"move\", \"x\": 0, \"y\": 0}\n"; },
         "longer than 100 frames"},
        {"too long",
         [](auto& j) {
             std::string s;
             // 20 frames of 0.1 seconds make 2 seconds: over the limit of 1 second yet far below
             // 100 frames, so only the time can be refused.
             for (int f = 1; f <= 20; ++f)
                 s += fmt::format("{{\"frame\": {}, \"pointer\": \"move\", \"x\": 0, \"y\": 0, \"dt\": 0.1}}\n", f);
             j["script"] = s;
         },
         "longer than 1 seconds"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one edit cannot cause the next case's refusal.
        nlohmann::json j = good;
        c.edit(j);
        try {
            RunRecord::fromJson(j, tight);
            // Reached only when nothing was thrown; the loop then goes on, so one run shows every
            // case that fails.
            ADD_FAILURE() << c.what << ": taken";
        } catch (const RunRecordError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
