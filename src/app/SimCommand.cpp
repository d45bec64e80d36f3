// lanerun sim: runs a scene headless on a fixed frame clock, optionally writing a CSV trace, and
// prints one JSON summary line of the run on stdout.
#include "app/Options.h"
#include "app/RunnerView.h"
#include "app/Session.h"
#include "app/StateDigest.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Stats.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// The names stand in the order in which writeTraceRow formats its 17 values. A column added,
// removed or moved here needs the same change there, or readers of the CSV see values under the
// wrong heading.
constexpr const char* kTraceHeader =
    "frame,t,x,y,z,speed,Distance,coin,iDie,iJump,iRoll,iFly,iPlane,iMagnet,doubleJump,zombieFollow,SaveMe";

// Called after a step, so the row shows the state at the end of that frame. With no player in the
// scene the position is written as 0,0,0, which keeps the column count the same in every row.
void writeTraceRow(std::ofstream& out, Session& session) {
    const GameObject* player = session.player();
    const Vector3 p = player ? player->position() : Vector3(0, 0, 0);
    auto b = [](bool v) { return v ? 1 : 0; };
    out << fmt::format("{},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f},{},{},{},{},{},{},{},{},{},{}\n", session.frame(),
                       Time::time, p.x, p.y, p.z, RunState::speed, RunState::Distance, GameFlags::coin, b(RunState::iDie),
                       b(RunState::iJump), b(RunState::iRoll), b(RunState::iFly), b(RunState::iPlane), b(RunState::iMagnet),
                       b(RunState::doubleJump), b(RunState::zombieFollow), b(GameFlags::SaveMe));
}

// Six decimals, as in the trace: 1.23456789 becomes 1.234568.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }

// Frame costs in microseconds: mean, 99th percentile and maximum.
struct FrameCosts {
    double mean = 0, p99 = 0, max = 0;
};
// Takes its own copy because it sorts the samples; runSim moves its vectors in, since it has no
// further use for them. An empty list gives zeros, before the division by the size and the read of
// the last element.
FrameCosts summarise(std::vector<double> us) {
    if (us.empty()) return {};
    FrameCosts c;
    c.mean = std::accumulate(us.begin(), us.end(), 0.0) / double(us.size());
    std::sort(us.begin(), us.end());
    // Nearest rank: with 250 samples, 0.99 * 250 = 247.5 rounds up to 248, so index 247 is taken.
    // With 50 samples the rank is 50, and p99 equals the maximum.
    const size_t i = size_t(std::ceil(0.99 * double(us.size()))) - 1;
    c.p99 = us[std::min(i, us.size() - 1)];
    c.max = us.back();
    return c;
}

// Starts as an explicit object so that a run without pickups prints {} and not null. The prefix is
// cut from each key.
nlohmann::ordered_json pickupCounts() {
    constexpr std::string_view prefix = "pickup.";
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, n] : Stats::counters)
        if (name.starts_with(prefix)) out[name.substr(prefix.size())] = n;
    return out;
}

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;  // kilobytes on Linux
}

}  // namespace

int runSim(const SimOptions& o) {
    Log::verbose = true;  // the game's debug lines are part of what a simulated run reports
    try {
        Session session(o);

        // Opened before the first frame, so a path that cannot be written ends the command with
        // exit code 2 before any simulation time is spent.
        std::ofstream trace;
        if (!o.traceFile.empty()) {
            trace.open(o.traceFile, std::ios::out | std::ios::trunc);
            if (!trace) throw SessionError(fmt::format("--trace {}: cannot be written", o.traceFile), 2);
            trace << kTraceHeader << '\n';
        }

        std::vector<double> frameUs, wallUs;
        bool died = false;
        // Counted once before the loop, so the objects of the freshly loaded scene are included
        // even if no frame runs.
        size_t maxObjects = session.engine().scene().objectCount();
        long long viewFrames = 0, hiddenFrames = 0;  // frames with a runner in the camera's view, and those hiding it
        StateDigest digest;
        while (session.step()) {
            frameUs.push_back(session.engine().lastFrameMicros);
            wallUs.push_back(session.engine().lastFrameWallMicros);
            // Latched: once a frame has ended with iDie set, the summary says died, even if the
            // flag is cleared later in the run.
            died = died || RunState::iDie;
            maxObjects = std::max(maxObjects, session.engine().scene().objectCount());
            const RunnerView view = runnerView(session.engine().scene());
            viewFrames += view.measured;
            hiddenFrames += view.occluded;
            if (trace.is_open()) writeTraceRow(trace, session);
            digest.addFrame(session.engine().scene(), session.frame());
        }

        // Waits up to 15 seconds for runs still to be sent when a server is configured. This and
        // the audio file come before the summary, so a failed audio write exits with code 1 and
        // prints no JSON.
        session.sendRuns(15);
        std::string audioError;
        if (!session.writeAudio(audioError)) throw SessionError(audioError, 1);

        const FrameCosts cost = summarise(std::move(frameUs));
        const FrameCosts wall = summarise(std::move(wallUs));
        nlohmann::ordered_json s;
        s["seed"] = session.options().seed;
        s["frames"] = session.frame();
        s["seconds"] = rounded(session.clock());
        s["distance"] = rounded(RunState::Distance);
        s["coins"] = GameFlags::coin;
        s["died"] = died;
        s["game_over"] = Stats::get("game_over") > 0;
        s["revives"] = Stats::get("revives");
        // Read while the session is still alive, because it owns the store that holds the saved
        // state.
        s["saved_coins"] = ProtectedPrefs::GetInt("Coins");
        s["best"] = rounded(ProtectedPrefs::GetFloat("HighScore"));
        s["pickups"] = pickupCounts();
        s["pieces_spawned"] = Stats::get("pieces_spawned");
        s["max_live_objects"] = maxObjects;
        s["sim_us_mean"] = rounded(cost.mean);
        s["sim_us_p99"] = rounded(cost.p99);
        s["sim_us_max"] = rounded(cost.max);
        s["frame_wall_us_mean"] = rounded(wall.mean);
        s["frame_wall_us_p99"] = rounded(wall.p99);
        s["frame_wall_us_max"] = rounded(wall.max);
        s["rss_kb"] = peakRssKb();
        s["state_digest"] = digest.hex();
        // Share of the frames with a runner in view, not of all frames: 30 hidden out of 400
        // measured gives 7.5. With none measured it is 0, which avoids dividing by zero.
        s["runner_occluded_pct"] = rounded(viewFrames > 0 ? 100.0 * double(hiddenFrames) / double(viewFrames) : 0.0);
        std::cout << s.dump() << std::endl;
        return 0;
    } catch (const SessionError& e) {
        std::fprintf(stderr, "lanerun sim: %s\n", e.what());
        return e.exitCode;
    }
}
