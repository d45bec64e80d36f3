// The cost of making the game's sounds and pictures, which happens once, on first use.
#include "content/Pictures.h"
#include "content/Sounds.h"

#include <benchmark/benchmark.h>

#include <string>

// Every effect of the sound manager's table.
static void BM_RenderEffects(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : sounds::names())
            if (!sounds::isLoop(name)) benchmark::DoNotOptimize(sounds::render(name));
}
BENCHMARK(BM_RenderEffects)->Unit(benchmark::kMillisecond);

static void BM_RenderLoop(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(sounds::render(name));
}
BENCHMARK_CAPTURE(BM_RenderLoop, MenuMusic, "MenuMusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderLoop, RunMusic, "RunMusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderLoop, CityHum, "CityHum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderLoop, Wind, "Wind")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderLoop, Traffic, "Traffic")->Unit(benchmark::kMillisecond);

// The 25 item pictures, as the run scene's pickup component wants them.
static void BM_DrawItemPictures(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : pictures::itemFieldNames()) benchmark::DoNotOptimize(pictures::draw(name));
}
BENCHMARK(BM_DrawItemPictures)->Unit(benchmark::kMillisecond);

static void BM_DrawHudAndIcons(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& name : pictures::powerUpFieldNames()) benchmark::DoNotOptimize(pictures::draw(name));
        for (const std::string& name : pictures::iconNames()) benchmark::DoNotOptimize(pictures::draw(name));
    }
}
BENCHMARK(BM_DrawHudAndIcons)->Unit(benchmark::kMillisecond);
