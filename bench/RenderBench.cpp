// Frames per second of a run-like scene in the window, under a private Xvfb with Mesa's software
// renderer: the whole frame (game step, scene, canvas, buffer swap) at two phone sizes.
#include "../tests/sdl/RenderTestScene.h"
#include "../tests/sdl/XvfbDisplay.h"
#include "platform/Engine.h"
#include "platform/sdl/SdlWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

static void BM_RunSceneFrame(benchmark::State& state) {
    static XvfbDisplay display;  // one X server for the whole program
    if (!display.ok()) {
        state.SkipWithError(("no X server: " + display.why()).c_str());
        return;
    }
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
