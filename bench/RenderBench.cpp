// Frames per second of a run-like scene in the window, under a private Xvfb with Mesa's software
// renderer: the whole frame (game step, scene, canvas, buffer swap) at two phone sizes.
#include "../tests/support/RenderTestScene.h"
#include "../tests/support/XvfbDisplay.h"
#include "app/Session.h"
#include "content/RunScene.h"
#include "meta/Menu.h"
#include "platform/core/FrameTiming.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/SceneManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// One X server for the whole program; false (and the benchmark skipped) when there is none.
bool haveDisplay(benchmark::State& state) {
    static XvfbDisplay display;
    if (!display.ok()) state.SkipWithError(("no X server: " + display.why()).c_str());
    return display.ok();
}

}  // namespace

static void BM_RunSceneFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const int w = int(state.range(0)), h = int(state.range(1));
    Engine e;
    RenderTestScene scene = buildRenderTestScene(e.scene(), 12, true);
    std::string error;
    auto window = SdlWindow::open({"bench", w, h, false, {}}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    window->attach(e);
    GameObject* cam = e.scene().findByName("Main Camera");
    long long frame = 0;
    auto one = [&] {
        window->pumpEvents();
        window->updateScreen();
        // The camera runs down the street and the HUD changes, as in a run.
        cam->setPosition({0, 4.5f, -7 + std::fmod(float(frame) * 0.2f, 16.8f)});
        scene.coins->text = std::to_string(frame / 10);
        scene.dial->setFillAmount(float(frame % 100) / 100.0f);
        e.step(1.0f / 60);
        window->present();
        ++frame;
    };
    for (int i = 0; i < 10; ++i) one();  // uploads and shader builds
    for (auto _ : state) one();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = window->lastDrawCalls();
    window->detach(e);
}
BENCHMARK(BM_RunSceneFrame)->Args({540, 960})->Args({1080, 1920})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// A frame of the real run scene with the bot playing, as the window draws it at a fixed render
// scale (percent, the third argument): the game's step, the drawing, the swap. Every size and scale
// runs the same 600 frames of the same run. Run it as a player's machine would:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/lanerun_bench --benchmark_filter=RunWindow
static void BM_RunWindowFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const int w = int(state.range(0)), h = int(state.range(1));
    SimOptions o;
    o.bot = true;
    o.seed = 5;
    o.seconds = 1e7;
    o.screenWidth = w;
    o.screenHeight = h;
    Session session(o);
    std::string error;
    auto window = SdlWindow::open(
        {"bench", w, h, false, {.frameLog = {}, .maxFps = 0, .renderScale = double(state.range(2)) / 100}}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    window->attach(session.engine());
    double drawMs = 0, swapMs = 0;
    auto one = [&] {
        window->pumpEvents();
        window->updateScreen();
        session.step();
        const double t0 = processMillis();
        window->finish();
        const double t1 = processMillis();
        window->present();
        drawMs += t1 - t0;
        swapMs += processMillis() - t1;
    };
    for (int i = 0; i < 60; ++i) one();  // uploads and shader builds
    drawMs = swapMs = 0;
    for (auto _ : state) one();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Waiting for the drawing to finish after the step, and the swap (the window system's copy).
    state.counters["finish_ms"] = drawMs / double(state.iterations());
    state.counters["swap_ms"] = swapMs / double(state.iterations());
    state.counters["draw_calls"] = window->lastDrawCalls();
    window->detach(session.engine());
}
BENCHMARK(BM_RunWindowFrame)
    ->Args({540, 960, 100})
    ->Args({540, 960, 75})
    ->Args({540, 960, 50})
    ->Args({1080, 1920, 100})
    ->Args({1080, 1920, 75})
    ->Args({1080, 1920, 50})
    ->Iterations(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Tapping PLAY in the menu to the first frame of the run presented in the window, frames paced at
// 60 per second as the game paces them (the menu's loading bar takes a few of them). The run's
// shared content is made first, and the loading screen's picture before the tap, as the game makes
// them while the splash and the menu wait.
static void BM_TapPlayToFirstRunFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    prepareRunContent();
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state) {
        SimOptions o;
        o.scene = "start";
        o.seconds = 30;
        o.screenWidth = w;
        o.screenHeight = h;
        o.presses = {"PlayButton@0.5"};
        o.ads = "off";
        Session session(o);
        std::string error;
        auto window = SdlWindow::open({"bench", w, h, false, {}}, error);
        if (!window) {
            state.SkipWithError(error.c_str());
            return;
        }
        window->attach(session.engine());
        FramePacer pacer;
        double tapped = -1, shown = -1;
        bool inRun = false, prepared = false;
        while (shown < 0) {
            const double start = processMillis();
            window->updateScreen();
            if (!prepared && session.clock() >= 0.25 - 1e-9) {
                prepared = true;
                if (const Menu* menu = session.engine().scene().findObjectOfType<Menu>(); menu && menu->backgroundBar)
                    window->prepareCover(session.engine().scene(), *menu->backgroundBar);
            }
            if (!session.step()) break;
            window->present();
            if (tapped < 0 && session.clock() >= 0.5 - 1e-9) tapped = start;
            // The scene changes at the end of a frame: the frame after that one draws the run.
            if (inRun) shown = processMillis();
            inRun = session.engine().activeSceneName() == "main";
            if (pacer.waitAfter(processMillis(), 1000.0 / 60) > 0) sleepUntilProcessMillis(pacer.deadline());
        }
        window->detach(session.engine());
        if (shown < 0 || tapped < 0) {
            state.SkipWithError("the run did not start");
            return;
        }
        state.SetIterationTime((shown - tapped) / 1000);
    }
}
BENCHMARK(BM_TapPlayToFirstRunFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
