// The mixer's cost: a second of the run's sound mixed as the window's device mixes it (the same
// channels, SDL's mixing and the master bus, through the offline mixdown), and SDL's conversion of
// a second of the finished mix for a device that plays 48 kHz 16-bit stereo.
#include "content/Sounds.h"
#include "platform/Engine.h"
#include "platform/sdl/MixFormat.h"
#include "platform/sdl/SdlMixdown.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

// The run's music and its three ambient loops, with a coin every quarter of a second over them.
static void BM_MixSecondOfRunSound(benchmark::State& state) {
    Engine e;
    auto out = std::make_unique<SdlMixdown>();
    SdlMixdown& mix = *out;
    e.setAudio(std::move(out));
    for (const sounds::Loop& l : {sounds::runMusic(), sounds::ambience(1), sounds::ambience(2), sounds::ambience(3)}) {
        AudioSource& s = e.scene().create(l.clip->name).add<AudioSource>();
        s.clip = l.clip;
        s.volume = l.volume;
        s.loop = true;
        s.playOnAwake = true;
    }
    e.step(1.0f / 60);
    const auto coin = sounds::clip("Coin");
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame) {
            if (frame % 15 == 0) AudioSource::PlayClipAtPoint(coin, {0, 0, 0}, 0.5f);
            mix.update();
            mix.advance(1.0 / 60);
        }
    }
    benchmark::DoNotOptimize(mix.mix().data());
}
BENCHMARK(BM_MixSecondOfRunSound)->Unit(benchmark::kMillisecond);

static void BM_ConvertSecondOfMixFor48kStereo(benchmark::State& state) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, mixformat::kOutputChannels, mixformat::kRate, AUDIO_S16SYS, 2,
                                                 48000);
    std::vector<std::int16_t> buffer(size_t(mixformat::kDeviceBuffer) * mixformat::kOutputChannels);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = std::int16_t(int(i % 100) * 160);
    std::vector<std::int16_t> device(48000 * 2);
    for (auto _ : state) {
        for (int at = 0; at < mixformat::kRate; at += mixformat::kDeviceBuffer) {
            SDL_AudioStreamPut(stream, buffer.data(), int(buffer.size() * sizeof(std::int16_t)));
            SDL_AudioStreamGet(stream, device.data(), int(device.size() * sizeof(std::int16_t)));
        }
    }
    SDL_FreeAudioStream(stream);
}
BENCHMARK(BM_ConvertSecondOfMixFor48kStereo)->Unit(benchmark::kMillisecond);
