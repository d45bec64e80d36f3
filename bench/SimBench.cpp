// The cost of a run played by the autoplay bot, as lanerun sim --bot runs it: a whole frame (the
// bot's look and plan, then the game's frame), and the bot's part alone.
#include "app/Session.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

SimOptions botRun() {
    SimOptions o;
    o.bot = true;
    o.seed = 3;
    o.seconds = 1e7;
    return o;
}

}  // namespace

// One frame of the run scene with the bot at the pointer; "game_us" is the game's share.
static void BM_BotRunFrame(benchmark::State& state) {
    Session session(botRun());
    double gameUs = 0;
    for (auto _ : state) {
        session.step();
        gameUs += session.engine().lastFrameMicros;
    }
    state.counters["game_us"] = benchmark::Counter(gameUs / double(state.iterations()));
    state.counters["objects"] = double(session.engine().scene().objectCount());
}
BENCHMARK(BM_BotRunFrame)->Iterations(60 * 120);

// The bot's look at the street and its planning, before one frame, timed alone.
static void BM_BotThinking(benchmark::State& state) {
    Session session(botRun());
    Bot bot;
    Scene& scene = session.engine().scene();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bot.beforeFrame(scene, 1.0f / 60));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        session.step();  // the session's own bot plays; this one only watches and plans alike
    }
    state.counters["searches"] = double(bot.searches());
    state.counters["rollouts"] = double(bot.rollouts());
}
BENCHMARK(BM_BotThinking)->UseManualTime()->Iterations(60 * 120);
