/*
 * Measures 16-bit stereo with libebur128, both as it is and after the phone filters. For a
 * mixdown, measure() takes the whole-mix figures first, then walks the shots: each sound is
 * rendered again alone in a fresh SoundMixer and set against the same stretch of the bed.
 * measureClip() renders one clip the same way, without a bed, and adds a split into frequency
 * bands. The two sides of a comparison line up only because playAlone() and measure() allow for
 * the same output delay, so those two offsets must change together.
 */
#include "listen/MixFigures.h"

#include "platform/sound/SoundMixer.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

using namespace mixformat;

namespace {

// Owns one libebur128 state. Frames accumulate in it, so every measurement builds a new one; the
// lambda is there because ebur128_destroy takes a pointer to the pointer.
struct State {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st;
    explicit State(int mode)
        : st(ebur128_init(kOutputChannels, kRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); }) {}
    void add(const float* frames, size_t n) { ebur128_add_frames_float(st.get(), frames, n); }
};

// Dividing by 32768 maps -32768 to exactly -1, while 32767 lands just below 1.
std::vector<float> toFloat(const std::int16_t* s, size_t samples) {
    std::vector<float> f(samples);
    for (size_t i = 0; i < samples; ++i) f[i] = float(s[i]) / 32768.0f;
    return f;
}

// A biquad (RBJ's cookbook), run over one channel of interleaved stereo.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The default q of 0.7071 gives a Butterworth response. Dividing everything by a0 here spares
    // run() a division per sample. For a high-pass at a quarter of kRate, c is 0, alpha 0.7071 and
    // a0 1.7071, so b0 and b2 are 0.2929 and b1 is -0.5858: they sum to 0, which blocks DC.
    static Biquad make(bool high, double f, double q = std::numbers::sqrt2 / 2) {
        const double w = 2 * std::numbers::pi * f / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        Biquad b;
        b.b0 = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
        b.b1 = (high ? -(1 + c) : 1 - c) / a0;
        b.b2 = b.b0;
        b.a1 = -2 * c / a0;
        b.a2 = (1 - alpha) / a0;
        return b;
    }
    // Filters one channel in place. The history is local and starts from silence, so one Biquad
    // can serve both channels in turn.
    void run(std::vector<float>& s, size_t channel) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = channel; i < s.size(); i += kOutputChannels) {
            const double x = s[i];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            s[i] = float(y);
        }
    }
};

void phone(std::vector<float>& s) {
    const Biquad hp = Biquad::make(true, 400);
    // The coefficient of a one-pole low-pass: each output moves the fraction k of the way towards
    // its input.
    const double k = 1 - std::exp(-2 * std::numbers::pi * 10000.0 / kRate);
    for (size_t c = 0; c < size_t(kOutputChannels); ++c) {
        hp.run(s, c);
        double y = 0;
        for (size_t i = c; i < s.size(); i += kOutputChannels) {
            y += k * (s[i] - y);
            s[i] = float(y);
        }
    }
}

double integrated(const std::vector<float>& s) {
    State st(EBUR128_MODE_I);
    st.add(s.data(), s.size() / kOutputChannels);
    double l = kNoLevel;
    ebur128_loudness_global(st.st.get(), &l);
    return l;
}

// Takes the louder channel and converts it to dB: a peak of 0.5 gives about -6.02, and silence
// gives kNoLevel.
double truePeakOf(const std::vector<float>& s) {
    State st(EBUR128_MODE_TRUE_PEAK);
    st.add(s.data(), s.size() / kOutputChannels);
    double peak = 0;
    for (unsigned c = 0; c < unsigned(kOutputChannels); ++c) {
        double p = 0;
        ebur128_true_peak(st.st.get(), c, &p);
        peak = std::max(peak, p);
    }
    return peak > 0 ? 20 * std::log10(peak) : kNoLevel;
}

// Loudness over n frames from `from`, as one window (the momentary meter's gating of a short one).
double windowLoudness(const std::vector<float>& s, size_t from, size_t n) {
    // Short-term mode keeps 3 s of history, so n must not exceed kLongest. The caller also ensures
    // that from + n lies within the buffer.
    State st(EBUR128_MODE_S);
    st.add(s.data() + from * kOutputChannels, n);
    double out = kNoLevel;
    ebur128_loudness_window(st.st.get(), (unsigned long)(double(n) * 1000 / kRate), &out);
    return out;
}

// A range running past the end is shortened, and an empty one gives kNoLevel. The 1e-20 keeps
// digital silence at a finite -200 dB, so differences between two levels stay finite. A constant
// 0.1 gives -20 dB.
double rmsDb(const std::vector<float>& s, size_t from, size_t n) {
    double sum = 0;
    const size_t end = std::min(s.size() / kOutputChannels, from + n);
    for (size_t f = from; f < end; ++f)
        for (size_t c = 0; c < size_t(kOutputChannels); ++c)
            sum += double(s[f * kOutputChannels + c]) * s[f * kOutputChannels + c];
    return end > from ? 10 * std::log10(sum / double((end - from) * kOutputChannels) + 1e-20) : kNoLevel;
}

// A clip alone through a mixer of its own: its first n frames as heard.
std::vector<float> playAlone(const std::shared_ptr<const AudioClip>& clip, const Pcm& pcm, float gain, float pan, bool loop,
                             size_t n) {
    SoundMixer mixer;
    SoundMixer::Voice v;
    v.gain = gain;
    v.pan = pan;
    mixer.play(clip, pcm, loop, v);
    // Renders 64 frames beyond the delay where the copy below skips 48, so n full frames are left
    // with 16 to spare.
    std::vector<std::int16_t> out((n + MasterBus::kDelay + 64) * kOutputChannels);
    mixer.render(out.data(), out.size() / kOutputChannels);
    // What comes out of the bus late by its delay and the half-band filter's.
    const size_t late = MasterBus::kDelay + 48;
    return toFloat(out.data() + late * kOutputChannels, n * kOutputChannels);
}

constexpr size_t kShortest = size_t(kRate) * 400 / 1000, kLongest = size_t(kRate) * 3;

}  // namespace

std::vector<float> throughPhone(const std::vector<std::int16_t>& stereo) {
    std::vector<float> s = toFloat(stereo.data(), stereo.size());
    phone(s);
    return s;
}

MixFigures measure(const SdlMixdown& mix) {
    MixFigures f;
    const std::vector<std::int16_t>& all = mix.mix();
    const size_t frames = all.size() / kOutputChannels;
    f.seconds = double(frames) / kRate;
    // The phone filter runs over the whole signal before any window is cut, so windows taken later
    // do not each begin with the filter settling.
    const std::vector<float> flat = toFloat(all.data(), all.size()), onPhone = throughPhone(all);
    const std::vector<float> bedFlat = toFloat(mix.bed().data(), mix.bed().size()), bedPhone = throughPhone(mix.bed());
    const std::vector<float> musicFlat = toFloat(mix.music().data(), mix.music().size());
    const std::vector<float> unducked = toFloat(mix.unduckedMusic().data(), mix.unduckedMusic().size());
    f.integrated = {integrated(flat), integrated(onPhone)};
    f.bed = {integrated(bedFlat), integrated(bedPhone)};
    f.music = {integrated(musicFlat), integrated(throughPhone(mix.music()))};
    f.truePeak = truePeakOf(flat);
    f.clipped = std::count_if(all.begin(), all.end(), [](std::int16_t s) { return s == 32767 || s == -32768; });
    for (size_t c = 0; c < size_t(kOutputChannels); ++c) {
        double sum = 0;
        for (size_t i = c; i < all.size(); i += kOutputChannels) sum += all[i] / 32768.0;
        // The max with 1 avoids dividing by zero on an empty mix.
        f.dc = std::max(f.dc, std::abs(sum / double(std::max<size_t>(1, frames))));
    }

    const size_t late = MasterBus::kDelay + 48;
    bool firstDuck = true;
    for (const MixerOut::Shot& shot : mix.shots()) {
        // The frame at which the shot is audible in the mix; a negative start counts as 0.
        const size_t heard = size_t(std::max(shot.frame, 0LL)) + late;
        if ((!shot.pcm && !(shot.played && shot.played->score)) || heard >= frames) continue;
        const size_t own = shot.pcm ? shot.pcm.frames * kUpsample : size_t(shot.played->length() * kRate);
        // A 0.1 s sound is measured over 0.4 s and a 5 s one over 3 s, then cut to what remains of
        // the mix.
        const size_t n = std::min(std::clamp(own, kShortest, kLongest), frames - heard);
        if (n < kShortest) continue;  // cut off by the end of the mix
        std::vector<float> alone = playAlone(shot.played, shot.pcm, shot.gain, shot.pan, false, n);
        EffectOverBed e;
        e.clip = shot.clip;
        e.at = double(heard) / kRate;
        e.sting = shot.played && shot.played->duck > 0;
        e.effect.flat = windowLoudness(alone, 0, n);
        e.bed.flat = windowLoudness(bedFlat, heard, n);
        // throughPhone() takes 16-bit samples, so the rendering is converted back. Clamping and
        // scaling by 32767 keep a full-scale 1.0 within range.
        std::vector<int16_t> back(alone.size());
        for (size_t i = 0; i < alone.size(); ++i)
            back[i] = std::int16_t(std::lround(std::clamp(alone[i], -1.0f, 1.0f) * 32767));
        e.effect.phone = windowLoudness(throughPhone(back), 0, n);
        e.bed.phone = windowLoudness(bedPhone, heard, n);
        f.effects.push_back(e);

        // The music under a sting: against itself undipped, over the sting's first 0.3 s after the dip.
        if (e.sting && heard > size_t(kRate)) {
            const size_t w = size_t(kRate) * 3 / 10;
            const double before = rmsDb(musicFlat, heard - w - size_t(kRate) / 20, w);
            const double under = rmsDb(musicFlat, heard + size_t(kRate) / 10, w);
            const double whole = rmsDb(unducked, heard + size_t(kRate) / 10, w);
            // Both levels cover the same 0.1 to 0.4 s after the start, with and without ducking,
            // so their difference is the dip itself and not a change in the music. Near-silent
            // music is left out, having nothing to dip.
            if (whole > -60 && shot.clip != "Death" && shot.clip != "GameOver") {
                const double dip = whole - under;
                // The first dip seeds both extremes, otherwise the initial 0 would stand as the
                // shallowest. Dips of 6 then 9 dB give a deepest of 9 and a shallowest of 6.
                f.duckDeepest = firstDuck ? dip : std::max(f.duckDeepest, dip);
                f.duckShallowest = firstDuck ? dip : std::min(f.duckShallowest, dip);
                firstDuck = false;
                ++f.stings;
            }
            if (shot.clip == "Death" && before > -60) {
                f.deathDuck = before - rmsDb(musicFlat, heard + size_t(kRate) / 20, size_t(kRate) / 20);
                // Slides a 20 ms window in 10 ms steps and stops at the first one more than 30 dB
                // below the level before the death; if none is, deathFade is left as it was.
                for (size_t t = heard; t + size_t(kRate) / 50 < frames; t += size_t(kRate) / 100)
                    if (rmsDb(musicFlat, t, size_t(kRate) / 50) < before - 30) {
                        f.deathFade = double(t - heard) / kRate;
                        break;
                    }
            }
        }
    }
    return f;
}

ClipFigures measureClip(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) {
    ClipFigures c;
    if (!clip) return c;
    const Pcm pcm = playable(clip, loop);
    const size_t own = clip->score ? size_t(clip->length() * kRate) : pcm.frames * kUpsample;
    // Loops and scores keep their full length, which may exceed kLongest; that is why they are
    // measured with integrated() below and not windowLoudness().
    const size_t n = loop || clip->score ? own : std::clamp(own, kShortest, kLongest);
    if (n == 0) return c;
    // Played without looping even when loop is set, as n already covers exactly one turn.
    const std::vector<float> alone = playAlone(clip, pcm, gain, 0, false, n);
    std::vector<std::int16_t> back(alone.size());
    for (size_t i = 0; i < alone.size(); ++i) back[i] = std::int16_t(std::lround(std::clamp(alone[i], -1.0f, 1.0f) * 32767));
    const std::vector<float> onPhone = throughPhone(back);
    const bool whole = loop || clip->score;
    c.loudness.flat = whole ? integrated(alone) : windowLoudness(alone, 0, n);
    c.loudness.phone = whole ? integrated(onPhone) : windowLoudness(onPhone, 0, n);
    c.truePeak = truePeakOf(alone);
    // The bands, by 4th-order (two 2nd-order) Butterworth splits at 300 Hz, 2 kHz and 6 kHz.
    const double edges[3] = {300, 2000, 6000};
    double energy[4] = {0, 0, 0, 0}, total = 0;
    // The lowest band gets only a low-pass, the highest only a high-pass, and the middle two get
    // both. Each band filters a fresh copy of the rendering.
    for (int b = 0; b < 4; ++b) {
        std::vector<float> s = alone;
        for (size_t ch = 0; ch < size_t(kOutputChannels); ++ch) {
            if (b > 0)
                for (int k = 0; k < 2; ++k) Biquad::make(true, edges[b - 1]).run(s, ch);
            if (b < 3)
                for (int k = 0; k < 2; ++k) Biquad::make(false, edges[b]).run(s, ch);
        }
        for (float v : s) energy[b] += double(v) * v;
        total += energy[b];
    }
    // Shares are of the four bands' sum, not of the unfiltered energy, so they add up to 100:
    // energies 1, 2, 1, 0 give 25, 50, 25, 0. Silence gives zeros.
    for (int b = 0; b < 4; ++b) c.bands[b] = total > 0 ? 100 * energy[b] / total : 0;
    return c;
}
