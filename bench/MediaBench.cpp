// The cost of clip players and of a tap reaching a button in a full scene.
#include "platform/engine/Engine.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/UI.h"

#include <benchmark/benchmark.h>

#include <memory>

// One frame of 200 spinning coins, each with its own clip player.
static void BM_FrameTwoHundredSpinningCoins(benchmark::State& state) {
    Engine e;
    auto spin = std::make_shared<AnimationClip>();
    spin->name = "Spin";
    spin->curves.push_back({"", AnimationCurve::Property::Rotation, {{0, {0, 0, 0}}, {1, {0, 360, 0}}}});
    for (int i = 0; i < 200; ++i) {
        auto& coin = e.scene().create("Coin");
        coin.add<Animation>(std::vector<std::shared_ptr<const AnimationClip>>{spin}).Play();
    }
    e.step(1.0f / 60);
    for (auto _ : state) e.step(1.0f / 60);
}
BENCHMARK(BM_FrameTwoHundredSpinningCoins);

// The two frames of a tap on one of 20 buttons, in a scene of 3,000 other components.
static void BM_TapAmongThreeThousandComponents(benchmark::State& state) {
    Engine e;
    for (int i = 0; i < 3000; ++i) e.scene().create("Piece").add<MeshRenderer>();
    GameObject& canvas = e.scene().create("Canvas");
    canvas.add<Canvas>();
    int clicks = 0;
    for (int i = 0; i < 20; ++i) {
        GameObject& b = e.scene().create("Button", &canvas);
        b.add<UIRect>().place({0.5f, 0.5f}, {300, 100}, {0, float(i) * 20});  // overlapping column
        b.add<Button>([&] { ++clicks; });
    }
    e.step(1.0f / 60);
    for (auto _ : state) {
        Input::pointerDown(540, 1000);
        e.step(1.0f / 60);
        Input::pointerUp(540, 1000);
        e.step(1.0f / 60);
    }
    benchmark::DoNotOptimize(clicks);
}
BENCHMARK(BM_TapAmongThreeThousandComponents);

// The same two frames without a tap, for comparison.
static void BM_NoTapAmongThreeThousandComponents(benchmark::State& state) {
    Engine e;
    for (int i = 0; i < 3000; ++i) e.scene().create("Piece").add<MeshRenderer>();
    e.step(1.0f / 60);
    for (auto _ : state) {
        e.step(1.0f / 60);
        e.step(1.0f / 60);
    }
}
BENCHMARK(BM_NoTapAmongThreeThousandComponents);
