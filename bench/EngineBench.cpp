#include "platform/Engine.h"

#include <benchmark/benchmark.h>

static void BM_Empty(benchmark::State& state) {
    Engine e;
    for (auto _ : state) e.step(1.0f / 60);
}
BENCHMARK(BM_Empty);
