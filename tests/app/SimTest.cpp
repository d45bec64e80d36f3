// lanerun sim as a player or a tool sees it: the summary line, the trace, pointer scripts and their
// recordings, refused input; and the session's --give and --potatoes in process.
#include "app/Session.h"
#include "flow/GameFlags.h"
#include "platform/core/Stats.h"
#include "run/RunTuning.h"
#include "support/HeadlessGame.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// What one run of the binary left behind: its exit code and the full text of both output streams.
struct Result {
    int exitCode;
    std::string out, err;
};

// A file that cannot be opened yields an empty string, the same as an empty file, so callers
// notice a missing file only through the checks they make on the text.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A newline at the end of the text adds no empty last entry, so a trace of 120 frames gives
// exactly 121 entries with its header.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Runs the real binary as a child process. GoogleTest builds a new fixture for each test, so each
// has its own TempDir object to hold scripts, traces and saves.
class Sim : public ::testing::Test {
protected:
    TempDir dir;
    std::string file(const std::string& name) const { return dir.path() + "/" + name; }
    // The stream is a temporary: it is flushed and closed at the end of the statement, before a
    // later sim() call opens the file.
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }

    // The arguments reach the shell unquoted, so they must hold no spaces or shell characters
    // within a value. Each call overwrites the same "out" and "err" files; a Result holds copies
    // of the text and stays valid after the next call.
    Result sim(const std::string& args) const {
        const std::string cmd = std::string(LANERUN_BINARY) + " sim " + args + " >" + file("out") + " 2>" + file("err");
        // On POSIX this is a wait status, not the exit code, and has to be unpacked with the W
        // macros. An abnormal end becomes -1, which matches no code the tests expect.
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(file("out")), slurp(file("err"))};
    }
};

}  // namespace

TEST_F(Sim, SummaryLineAndTraceOfAFlatRun) {
    // No adverts: one would stop the game's clock while it is up.
    const Result r = sim("--track flat --seconds 2 --seed 7 --ads off --trace " + file("trace.csv"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    for (const char* field : {"seed",
                              "frames",
                              "seconds",
                              "distance",
                              "coins",
                              "died",
                              "game_over",
                              "revives",
                              "saved_coins",
                              "best",
                              "pickups",
                              "pieces_spawned",
                              "max_live_objects",
                              "sim_us_mean",
                              "sim_us_p99",
                              "sim_us_max",
                              "frame_wall_us_mean",
                              "frame_wall_us_p99",
                              "frame_wall_us_max",
                              "rss_kb",
                              "runner_occluded_pct"})
        EXPECT_TRUE(j.contains(field)) << field;
    EXPECT_EQ(j["seed"], 7);
    // Two seconds make 120 frames, so without --fps a frame lasts 1/60 s.
    EXPECT_EQ(j["frames"], 120);
    EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 2);
    EXPECT_GT(j["distance"].get<double>(), 0);
    EXPECT_TRUE(j["pickups"].is_object());
    EXPECT_TRUE(j["died"].is_boolean());
    EXPECT_GT(j["pieces_spawned"].get<int>(), 0);
    EXPECT_LE(j["sim_us_mean"].get<double>(), j["sim_us_max"].get<double>());
    EXPECT_EQ(j["runner_occluded_pct"].get<double>(), 0);  // nothing stands on a flat track
    // The wall clock counts every microsecond of CPU time, and any time spent waiting besides.
    EXPECT_LE(j["frame_wall_us_mean"].get<double>(), j["frame_wall_us_max"].get<double>());
    EXPECT_LE(j["frame_wall_us_p99"].get<double>(), j["frame_wall_us_max"].get<double>());
    // The two maxima come from separate measurements, so the wall figure may fall up to a tenth
    // short of the CPU one.
    EXPECT_GE(j["frame_wall_us_max"].get<double>(), j["sim_us_max"].get<double>() * 0.9);

    const auto rows = lines(slurp(file("trace.csv")));
    // A header and one row per frame: 1 + 120.
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(rows[0],
              "frame,t,x,y,z,speed,Distance,coin,iDie,iJump,iRoll,iFly,iPlane,iMagnet,doubleJump,zombieFollow,SaveMe");
    // rfind with position 0 tests for a prefix. Frame 1 is already at 1/60 = 0.016667 s, so a row
    // gives the time at the end of its frame; x is still 0 because nothing has steered.
    EXPECT_EQ(rows[1].rfind("1,0.016667,0.000000,", 0), 0u) << rows[1];
    EXPECT_EQ(rows[120].rfind("120,2.000000,", 0), 0u) << rows[120];
}

TEST_F(Sim, AScriptedSwipeSteersAndItsRecordingReplaysTheSameRun) {
    // A drag of 200 pixels to the right over three frames. The blank line must be skipped, and
    // "dt" sets the length of its own frame alone.
    write("swipe.jsonl",
          "{\"frame\": 5, \"pointer\": \"down\", \"x\": 540, \"y\": 960}\n"
          "\n"
          "{\"frame\": 6, \"pointer\": \"move\", \"x\": 740, \"y\": 960, \"dt\": 0.02}\n"
          "{\"frame\": 7, \"pointer\": \"up\", \"x\": 740, \"y\": 960}\n");
    Result r = sim("--track flat --frames 30 --input " + file("swipe.jsonl") + " --record " + file("rec.jsonl") +
                   " --trace " + file("a.csv"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto a = lines(slurp(file("a.csv")));
    ASSERT_EQ(a.size(), 31u);
    // Five frames of 1/60 s make 0.083333, and 0.02 more makes 0.103333. At the usual length frame
    // 6 would end at 0.100000.
    EXPECT_EQ(a[6].rfind("6,0.103333,", 0), 0u) << "frame 6 lasted 0.02 s: " << a[6];
    // Takes the third column: the inner find gives the first comma, the outer one the second, and
    // stof stops at the comma after x.
    const float x = std::stof(a[30].substr(a[30].find(',', a[30].find(',') + 1) + 1));
    EXPECT_GT(x, 1.0f) << "steered a lane to the right";

    const auto rec = lines(slurp(file("rec.jsonl")));
    // At least one line per frame, and not just for frames with a pointer event, since the replay
    // needs the length of each. Several events in a frame may add lines.
    EXPECT_GE(rec.size(), 30u);
    for (const auto& l : rec) EXPECT_TRUE(nlohmann::json::parse(l).contains("dt")) << l;

    r = sim("--track flat --frames 30 --input " + file("rec.jsonl") + " --trace " + file("b.csv"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Equal to the byte, so the replay must reproduce the odd 0.02 s frame as well as the
    // steering.
    EXPECT_EQ(slurp(file("b.csv")), slurp(file("a.csv")));
}

TEST_F(Sim, AFrameLastsAtMostATenthOfASecondAsInTheWindow) {
    // Two ways to ask for an overlong frame: "dt" 5 on frame 3, and --fps 0.1, which would make
    // every frame last 10 s. Both are cut to 0.1 s.
    write("long.jsonl", "{\"frame\": 3, \"pointer\": \"move\", \"x\": 0, \"y\": 0, \"dt\": 5}\n");
    const Result r = sim("--track flat --fps 0.1 --seconds 20 --ads off --input " + file("long.jsonl") + " --trace " +
                         file("t.csv"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // 20 s in frames of 0.1 s. Counted from the requested rate it would be 20 * 0.1 = 2 frames, so
    // the count has to follow the capped length.
    EXPECT_EQ(j["frames"], 200);
    EXPECT_FALSE(j["died"]) << "the runner stays on the streamed street";
    const auto rows = lines(slurp(file("t.csv")));
    ASSERT_EQ(rows.size(), 201u);
    // 3 * 0.1 s: the scripted 5 s was cut too, or this row would read at least 5.
    EXPECT_EQ(rows[3].rfind("3,0.300000,", 0), 0u) << rows[3];
    EXPECT_EQ(rows[200].rfind("200,20.000000,", 0), 0u) << rows[200];
}

TEST_F(Sim, RefusesBadInputWithAClearMessage) {
    // Each script breaks a single rule. In garbage.jsonl the first line is valid, so the message
    // has to count lines to name the second.
    write("frame0.jsonl", "{\"frame\": 0, \"pointer\": \"down\", \"x\": 1, \"y\": 1}\n");
    write("garbage.jsonl", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 1}\nnot json\n");
    write("kind.jsonl", "{\"frame\": 1, \"pointer\": \"tap\", \"x\": 1, \"y\": 1}\n");
    write("far.jsonl", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1e300, \"y\": 1}\n");
    write("dt.jsonl", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 1, \"dt\": -1}\n");
    write("bad-settings.json", "{\"prefs\": {}}");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // Code 2 goes with bad options and scripts, 1 with a settings file that lacks a needed key.
    // The first case also has a bad script, yet the clash of options must be what is reported.
    const Case cases[] = {
        {"--bot --input " + file("frame0.jsonl"), 2, "--bot and --input"},
        {"--input " + file("missing.jsonl"), 2, "cannot be read"},
        {"--input " + file("frame0.jsonl"), 2, "frame0.jsonl:1: \"frame\" counts from 1"},
        {"--input " + file("garbage.jsonl"), 2, "garbage.jsonl:2: not a JSON line"},
        {"--input " + file("kind.jsonl"), 2, "\"pointer\" must be"},
        {"--input " + file("far.jsonl"), 2, "\"x\" must be"},
        {"--input " + file("dt.jsonl"), 2, "\"dt\" must be"},
        {"--press Pause", 2, "NAME@SECONDS"},
        {"--give Coin@soon", 2, "number of seconds"},
        {"--press Pause@-1", 2, "number of seconds"},
        {"--scene start --now yesterday", 2, "--now yesterday"},
        {"--config " + file("bad-settings.json"), 1, "prefs.secret_key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = sim("--frames 3 " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused run prints no summary, so a tool reading standard output never gets half a
        // result.
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(Sim, SavedStateGoesUnderTheDataDirectory) {
    const std::string data = file("data");
    ASSERT_EQ(sim("--frames 2 --potatoes 4 --data-dir " + data).exitCode, 0);
    // A second process reads the value back, which proves it reached the disk under --data-dir and
    // did not just live in the first run's memory.
    const std::string cmd = std::string(LANERUN_BINARY) + " prefs --data-dir " + data + " get Potatos --type int >" +
                            file("out");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(slurp(file("out")), "4\n");
}

TEST(Session, GivesAPickupAtThePlayerAndSetsPotatoesBeforeTheRun) {
    // GameFlags and Stats are static and outlive a test, so the reset has to come before the
    // session is built.
    resetGameState();
    SimOptions o;
    o.track = "flat";
    o.seconds = 1;
    o.potatoes = 3;
    o.gives = {"Coin@0.5"};
    Session session(o);
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 3);
    // Steps 29 frames. The gift is due at 0.5 s, which is frame 30, so no coin may be credited
    // yet.
    for (int frame = 1; frame < 30; ++frame) session.step();
    EXPECT_EQ(GameFlags::coin, 0);
    // step() returns false once the run's one second is used up, which leaves the counter at 60.
    while (session.step()) {}
    EXPECT_EQ(session.frame(), 60);
    // It reached the pickup volume and was credited like any coin.
    EXPECT_EQ(Stats::get("pickup.Coin"), 1);
    EXPECT_EQ(GameFlags::coin, tuning::coinValue);
    EXPECT_EQ(session.engine().scene().findWithTag("Coin"), nullptr);
}

TEST_F(Sim, MenuSceneGrantsTheDailyGiftDayAfterDay) {
    const std::string data = "--scene start --seconds 1 --data-dir " + file("saves");
    // Running totals, since the four processes share one save directory: the gifts are 300, 900,
    // nothing and 1500.
    const int expected[] = {300, 1200, 1200, 2700};
    // The second visit comes 23 hours after the first and the fourth 9.5 hours after the third,
    // and both still earn a gift: the calendar day counts, not 24 elapsed hours. The third falls
    // on the same day as the second and earns none.
    const char* days[] = {"2026-12-23T09:00:00", "2026-12-24T08:00:00", "2026-12-24T22:00:00", "2026-12-25T07:30:00"};
    for (int i = 0; i < 4; ++i) {
        const Result r = sim(data + " --now " + days[i]);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["saved_coins"], expected[i]) << days[i];
    }
    // A day that does not exist is refused, not rolled over into January.
    EXPECT_EQ(sim(data + " --now 2026-12-32T00:00:00").exitCode, 2);
}

TEST_F(Sim, AudioOutWritesASecondOfTheRunAndSilenceWithTheSoundOff) {
    // The WAV's samples from after its 44-byte header, checked as 48 kHz 16-bit stereo.
    auto samples = [](const std::string& wav) {
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        auto u32 = [&](size_t at) {
            // Little-endian, built byte by byte. Each char goes through uint8_t first, because a
            // negative char would spread its sign over the higher bits.
            return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8 |
                   std::uint32_t(std::uint8_t(wav[at + 2])) << 16 | std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
        };
        // Channels and bits per sample are two-byte fields, so the mask drops the neighbouring
        // field that the four-byte read brings along.
        EXPECT_EQ(u32(22) & 0xFFFF, 2u);   // channels
        EXPECT_EQ(u32(24), 48000u);        // rate
        EXPECT_EQ(u32(34) & 0xFFFF, 16u);  // bits
        // The data size must cover exactly what follows the header, with no chunk after it.
        EXPECT_EQ(u32(40), wav.size() - 44);
        std::vector<std::int16_t> s((wav.size() - 44) / 2);
        std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
        return s;
    };
    auto peak = [](const std::vector<std::int16_t>& s) {
        int p = 0;
        // Widened to int before abs, so that -32768 gives 32768.
        for (std::int16_t v : s) p = std::max(p, std::abs(int(v)));
        return p;
    };
    ASSERT_EQ(sim("--seconds 1 --ads off --audio-out " + file("run.wav")).exitCode, 0);
    const auto heard = samples(slurp(file("run.wav")));
    EXPECT_EQ(heard.size(), 2 * 48000u);
    EXPECT_GT(peak(heard), 1000) << "the run's music and ambience";

    // Sound off in the saved setting: the music is muted and the ambient sources are off.
    const std::string data = file("data");
    // A value of 0 for Mute is the setting that turns the sound off. It is saved to the same data
    // directory that the next run loads.
    const std::string set = std::string(LANERUN_BINARY) + " prefs --data-dir " + data + " set Mute 0 --type int";
    ASSERT_EQ(std::system(set.c_str()), 0);
    const Result r = sim(fmt::format("--seconds 1 --ads off --data-dir {} --audio-out {}", data, file("off.wav")));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto off = samples(slurp(file("off.wav")));
    // The muted run still writes its full length, 48000 samples for each of two channels, all of
    // them exactly zero.
    EXPECT_EQ(off.size(), 2 * 48000u);
    EXPECT_EQ(peak(off), 0);
    EXPECT_EQ(sim("--frames 1 --audio-out " + file("no/such/dir/x.wav")).exitCode, 2);
}
