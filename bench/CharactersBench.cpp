// The characters' costs: what a scene build pays for the runner and the zombie, the skins' first
// painting, and the per-frame work of posing the runner and redrawing the zombie's one-mesh body.
#include "content/Characters.h"
#include "content/Creatures.h"
#include "content/Props.h"
#include "content/RigidSkin.h"
#include "content/RunnerClips.h"
#include "platform/engine/Engine.h"

#include <benchmark/benchmark.h>

using namespace characters;

static void BM_PaintFifteenSkins(benchmark::State& state) {
    for (auto _ : state)
        for (const Look& l : characterLooks()) benchmark::DoNotOptimize(paintSkin(l, l.name));
}
BENCHMARK(BM_PaintFifteenSkins)->Unit(benchmark::kMillisecond);

// The runner with its extra parts, props and 21 clips, as the run scene makes it.
static void BM_BuildRunner(benchmark::State& state) {
    Engine e;
    characterSkins();  // painted once per process
    for (auto _ : state) {
        GameObject& player = e.scene().create("Player");
        GameObject& model = buildRunnerModel(e.scene(), player);
        buildRunnerExtras(e.scene(), model);
        buildRunnerProps(e.scene(), model);
        player.add<Animation>(runnerClips());
        state.PauseTiming();
        e.scene().destroy(&player);
        e.step(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildRunner)->Unit(benchmark::kMillisecond);

// One frame of posing the runner's 15 joints, in the run and in the long roll clip.
static void BM_PoseRunner(benchmark::State& state, const char* clip) {
    Engine e;
    GameObject& player = e.scene().create("Player");
    buildRunnerModel(e.scene(), player);
    Animation& anim = player.add<Animation>(runnerClips());
    anim.Play(clip);
    for (auto _ : state) anim.advance(1.0f / 60);
}
BENCHMARK_CAPTURE(BM_PoseRunner, Run, "Run")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseRunner, Roll, "Roll")->Unit(benchmark::kMicrosecond);

// One frame of the zombie: posing its joints and rebuilding its body's mesh.
static void BM_ZombieFrame(benchmark::State& state) {
    Engine e;
    const ZombieParts z = buildZombie(e.scene());
    Animation& anim = *z.zombie->get<Animation>();
    RigidSkin& skin = *z.zombie->child(kZombieBody)->get<RigidSkin>();
    anim.Play("ZombieRun");
    for (auto _ : state) {
        anim.advance(1.0f / 60);
        skin.rebuild();
    }
    state.counters["vertices"] = double(z.meshZombie->mesh->vertices.size());
}
BENCHMARK(BM_ZombieFrame)->Unit(benchmark::kMicrosecond);
