// The cost of the run's HUD and the advert service in a frame.
#include "content/RunHud.h"
#include "content/SplashScene.h"
#include "run/RunState.h"

#include "platform/engine/Engine.h"
#include "platform/services/AdsService.h"

#include <benchmark/benchmark.h>

// One frame of the HUD alone: counters and distance formatted, flash and death checks.
static void BM_FrameRunHud(benchmark::State& state) {
    Engine e;
    addRunHud(e.scene());
    RunState::Distance = 0;
    e.step(1.0f / 60);
    for (auto _ : state) {
        RunState::Distance += 0.1f;
        e.step(1.0f / 60);
    }
}
BENCHMARK(BM_FrameRunHud);

// The same with the advert component and a live banner on top.
static void BM_FrameRunHudWithAdverts(benchmark::State& state) {
    Engine e;
    addAdsManager(e.scene());
    e.ads().initialize();
    addRunHud(e.scene());
    RunState::Distance = 0;
    for (int i = 0; i < 3; ++i) e.step(1.0f / 60);
    for (auto _ : state) {
        RunState::Distance += 0.1f;
        e.step(1.0f / 60);
    }
}
BENCHMARK(BM_FrameRunHudWithAdverts);
