// The mixer's cost: a second of the run's sound mixed as the window's device mixes it (the same
// mixer, rules and master bus, through the offline mixdown), with the coin's streak over it; and the
// music alone, its score's notes, room and echo.
#include "content/Music.h"
#include "content/Sounds.h"
#include "platform/engine/Engine.h"
#include "platform/sound/SdlMixdown.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void mixSeconds(benchmark::State& state, bool effects) {
    Engine e;
    auto out = std::make_unique<SdlMixdown>();
    SdlMixdown& mix = *out;
    e.setAudio(std::move(out));
    std::vector<sounds::Loop> loops{sounds::runMusic()};
    if (effects)
        for (int i = 1; i <= 3; ++i) loops.push_back(sounds::ambience(i));
    for (const sounds::Loop& l : loops) {
        AudioSource& s = e.scene().create(l.clip->name).add<AudioSource>();
        s.clip = l.clip;
        s.volume = l.volume;
        s.loop = true;
        s.playOnAwake = true;
        s.ducked = l.clip->name == "RunMusic";
    }
    e.step(1.0f / 60);
    int coin = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame) {
            if (effects && frame % 8 == 0) {
                AudioSource::PlayClipAtPoint(sounds::coin(coin % sounds::kCoinSteps, sounds::CoinColour::Plain, coin % 2),
                                             {0, 0, 0}, 0.5f);
                ++coin;
            }
            mix.update();
            mix.advance(1.0 / 60);
        }
    }
    benchmark::DoNotOptimize(mix.mix().data());
}

}  // namespace

static void BM_MixSecondOfRunSound(benchmark::State& state) { mixSeconds(state, true); }
BENCHMARK(BM_MixSecondOfRunSound)->Unit(benchmark::kMillisecond);

static void BM_MixSecondOfRunMusic(benchmark::State& state) { mixSeconds(state, false); }
BENCHMARK(BM_MixSecondOfRunMusic)->Unit(benchmark::kMillisecond);

// Making the run's sounds, as the menu does ahead of the run.
static void BM_MakeRunMusicScore(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sounds::runScore());
}
BENCHMARK(BM_MakeRunMusicScore)->Unit(benchmark::kMillisecond)->Iterations(3);
