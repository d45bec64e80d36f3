/*
 * Measures how loud a mixdown is as a whole and how its one-shots stand against the bed under
 * them. Samples go through a short-lived libebur128 state: one path gives the gated loudness and
 * true peak of a whole buffer, the other the loudness of a single window. A one-shot is first
 * rendered again by itself, at its volume and through a fresh master bus, so that its figure and
 * the bed's cover equally many frames.
 */
#include "listen/MixFigures.h"

#include <SDL2/SDL.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

using namespace mixformat;

namespace {

struct State {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st;
    explicit State(int mode)
        : st(ebur128_init(kOutputChannels, kRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); }) {
        // A mono mix is heard on both of a phone's speakers: as loud as the stereo pair of it.
        if (kOutputChannels == 1) ebur128_set_channel(st.get(), 0, EBUR128_DUAL_MONO);
    }
    void add(const std::int16_t* frames, size_t n) { ebur128_add_frames_short(st.get(), frames, n); }
};

// A clip alone as the mixer and the master bus play it, its first `n` frames as heard.
std::vector<std::int16_t> playAlone(const Pcm& pcm, int volume, size_t n) {
    const size_t lead = MasterBus::kLookAhead;
    // The bus delays its output by the look-ahead, so the buffer is that much longer: the extra
    // silence pushes the clip's last frames out, and dropping the first `lead` frames below puts
    // its start back at frame 0. A clip shorter than n is followed by silence.
    std::vector<std::int16_t> s((n + lead) * kOutputChannels, 0);
    const size_t bytes = std::min(pcm.frames, n) * kBytesPerFrame;
    SDL_MixAudioFormat(reinterpret_cast<Uint8*>(s.data()), reinterpret_cast<const Uint8*>(pcm.samples.get()), AUDIO_S16SYS,
                       Uint32(bytes), volume);
    MasterBus bus;
    bus.run(s.data(), n + lead);
    s.erase(s.begin(), s.begin() + std::ptrdiff_t(lead * kOutputChannels));
    return s;
}

// Integrated loudness and true peak.
std::pair<double, double> loudnessAndPeak(const std::vector<std::int16_t>& samples) {
    State s(EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    s.add(samples.data(), samples.size() / kOutputChannels);
    double loudness = -HUGE_VAL, peak = 0;
    ebur128_loudness_global(s.st.get(), &loudness);
    for (unsigned c = 0; c < unsigned(kOutputChannels); ++c) {
        double p = 0;
        ebur128_true_peak(s.st.get(), c, &p);
        peak = std::max(peak, p);
    }
    // The peak is linear with 1.0 as full scale, so 0.5 gives about -6 dBTP; silence has no
    // logarithm and gives -inf.
    return {loudness, peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL};
}

double windowLoudness(const std::int16_t* frames, size_t n) {
    State s(EBUR128_MODE_S);
    s.add(frames, n);
    double out = -HUGE_VAL;
    // The window is in milliseconds and looks back from the last frame added. Short-term mode
    // keeps 3 s, so n must not exceed that.
    ebur128_loudness_window(s.st.get(), (unsigned long)(double(n) * 1000 / kRate), &out);
    return out;
}

}  // namespace

MixFigures measure(const SdlMixdown& mix) {
    MixFigures f;
    const std::vector<std::int16_t>& all = mix.mix();
    const size_t frames = all.size() / kOutputChannels;
    f.seconds = double(frames) / kRate;

    std::tie(f.integrated, f.truePeak) = loudnessAndPeak(all);
    std::tie(f.bedIntegrated, f.bedTruePeak) = loudnessAndPeak(mix.bed());
    f.clipped = std::count_if(all.begin(), all.end(), [](std::int16_t s) { return s == 32767 || s == -32768; }) +
                mix.clippedInMixer();

    const std::vector<std::int16_t>& bed = mix.bed();
    const size_t shortest = size_t(kRate) * 400 / 1000, longest = size_t(kRate) * 3;
    std::vector<std::int16_t> alone;
    for (const SdlMixdown::Shot& shot : mix.shots()) {
        // Where the one-shot is heard: behind the master bus.
        const size_t heard = size_t(std::max(shot.frame, 0LL)) + MasterBus::kLookAhead;
        if (!shot.pcm || heard >= frames) continue;
        const size_t own = shot.pcm.frames;
        // A 0.1 s clip is measured over 0.4 s and a 5 s one over 3 s, or over 1 s if it is heard 1
        // s before the end.
        const size_t n = std::min(std::clamp(own, shortest, longest), frames - heard);
        if (n < shortest) continue;  // cut off by the end of the mix
        alone = playAlone(shot.pcm, shot.volume, n);
        EffectOverBed e;
        e.clip = shot.clip;
        e.at = double(heard) / kRate;
        e.effect = windowLoudness(alone.data(), n);
        e.bed = windowLoudness(bed.data() + heard * kOutputChannels, n);
        f.effects.push_back(e);
    }
    return f;
}

ClipFigures measureClip(const Pcm& pcm, int volume, bool loop) {
    const size_t own = pcm.frames;
    // A loop may outlast the 3 s window, so it is taken whole and gets the integrated loudness. A
    // one-shot's true peak also comes from these n frames only.
    const size_t n = loop ? own : std::clamp(own, size_t(kRate) * 400 / 1000, size_t(kRate) * 3);
    const std::vector<std::int16_t> alone = playAlone(pcm, volume, n);
    ClipFigures c;
    double integrated = 0;
    std::tie(integrated, c.truePeak) = loudnessAndPeak(alone);
    c.loudness = loop ? integrated : windowLoudness(alone.data(), n);
    return c;
}
