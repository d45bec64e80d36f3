// The cost of the frame loop itself.
#include "platform/engine/Engine.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public Behaviour {
protected:
    void Update() override { gameObject().rotate({0, 1, 0}); }
};

}  // namespace

// One frame of a scene of 1,000 objects, each with an updating component.
static void BM_FrameThousandObjects(benchmark::State& state) {
    Engine e;
    for (int i = 0; i < 1000; ++i) e.scene().create("o" + std::to_string(i)).add<Spinner>();
    e.step(1.0f / 60);
    for (auto _ : state) e.step(1.0f / 60);
}
BENCHMARK(BM_FrameThousandObjects);
