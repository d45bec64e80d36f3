#include "listen/MixFigures.h"

#include <SDL2/SDL.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace mixformat;

namespace {

struct State {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st;
    explicit State(int mode)
        : st(ebur128_init(kOutputChannels, kRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); }) {}
    void add(const std::int16_t* frames, size_t n) { ebur128_add_frames_short(st.get(), frames, n); }
};

double windowLoudness(const std::int16_t* frames, size_t n) {
    State s(EBUR128_MODE_S);
    s.add(frames, n);
    double out = -HUGE_VAL;
    ebur128_loudness_window(s.st.get(), (unsigned long)(double(n) * 1000 / kRate), &out);
    return out;
}

}  // namespace

MixFigures measure(const SdlMixdown& mix) {
    MixFigures f;
    const std::vector<std::int16_t>& all = mix.mix();
    const size_t frames = all.size() / kOutputChannels;
    f.seconds = double(frames) / kRate;

    State whole(EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    whole.add(all.data(), frames);
    ebur128_loudness_global(whole.st.get(), &f.integrated);
    double peak = 0;
    for (unsigned c = 0; c < unsigned(kOutputChannels); ++c) {
        double p = 0;
        ebur128_true_peak(whole.st.get(), c, &p);
        peak = std::max(peak, p);
    }
    f.truePeak = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
    f.clipped = std::count_if(all.begin(), all.end(), [](std::int16_t s) { return s == 32767 || s == -32768; });

    const std::vector<std::int16_t>& bed = mix.bed();
    const size_t shortest = size_t(kRate) * 400 / 1000, longest = size_t(kRate) * 3;
    std::vector<std::int16_t> alone;
    for (const SdlMixdown::Shot& shot : mix.shots()) {
        if (!shot.pcm || shot.frame < 0 || size_t(shot.frame) >= frames) continue;
        const size_t own = shot.pcm->size() / kBytesPerFrame;
        const size_t n = std::min(std::clamp(own, shortest, longest), frames - size_t(shot.frame));
        if (n < shortest) continue;  // cut off by the end of the mix
        // The one-shot alone, mixed as the mixer mixes it onto silence.
        alone.assign(n * kOutputChannels, 0);
        const size_t bytes = std::min(own, n) * kBytesPerFrame;
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(alone.data()), shot.pcm->data(), AUDIO_S16SYS, Uint32(bytes), shot.volume);
        EffectOverBed e;
        e.clip = shot.clip;
        e.at = double(shot.frame) / kRate;
        e.effect = windowLoudness(alone.data(), n);
        e.bed = windowLoudness(bed.data() + size_t(shot.frame) * kOutputChannels, n);
        f.effects.push_back(e);
    }
    return f;
}
