#include "app/RunReplay.h"

#include "app/Session.h"
#include "flow/GameFlags.h"
#include "platform/core/Stats.h"
#include "run/RunState.h"

#include <cmath>

ReplayResult replayRun(std::shared_ptr<const RunRecord> run, const std::string& configFile) {
    SimOptions o;
    o.common.configFile = configFile;
    o.run = std::move(run);
    Session session(o);

    ReplayResult r;
    const Ref<GameObject> runner(session.player());
    const bool hadRunner = bool(runner);
    while (true) {
        // What the run had after the frame before: a frame that leaves the scene builds the next one
        // at its end, which may start from fresh values.
        const double distance = RunState::Distance;
        const std::int32_t coins = GameFlags::coin;
        const bool stepped = session.step();
        if (stepped && hadRunner && !runner) {
            r.leftRun = true;
            r.distance = distance;
            r.coins = coins;
            break;
        }
        if (!stepped) {
            r.distance = RunState::Distance;
            r.coins = GameFlags::coin;
            break;
        }
        ++r.frames;
        r.seconds += session.lastDt();
    }
    r.distance = roundedDistance(r.distance);
    r.gameOver = Stats::get("game_over") > 0;
    r.revives = Stats::get("revives");
    return r;
}

Verdict verifyRun(std::shared_ptr<const RunRecord> run, const std::string& configFile) {
    Verdict v;
    const double claimDistance = run->claimDistance;
    const std::int32_t claimCoins = run->claimCoins;
    v.replay = replayRun(std::move(run), configFile);
    // Both sides are rounded to 6 decimals; compare them as whole millionths.
    if (std::llround(v.replay.distance * 1e6) != std::llround(claimDistance * 1e6)) v.reason = "distance";
    else if (v.replay.coins != claimCoins) v.reason = "coins";
    else v.ranked = true;
    return v;
}
