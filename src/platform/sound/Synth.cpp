/*
 * Builds sounds as vectors of floats and turns them into clips. Generators such as glide() and
 * noise() make the samples, and the shaping functions take a vector by value and return it
 * changed, so calls can be chained. clip() comes last: it band-limits the result and converts it
 * to 16 bits. Lengths go through count(), so a senseless time or rate gives an empty sound instead
 * of an error.
 */
#include "platform/sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Samples in `seconds`, or 0 for a length or rate that makes no sense.
size_t count(float seconds, int rate) {
    if (!(seconds > 0) || !std::isfinite(seconds) || rate <= 0) return 0;
    // Rounds down: 0.0001 s at 24000 is 2.4, so 2 samples.
    return static_cast<size_t>(double(seconds) * double(rate));
}

// One period of the wave at phase p in [0, 1).
float wave(Synth::Wave w, double p) {
    switch (w) {
    case Synth::Wave::Sine: return float(std::sin(2 * std::numbers::pi * p));
    case Synth::Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 to 1 at 0.5, then falls back, passing 0 at 0.25 and 0.75.
    case Synth::Wave::Triangle: return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Synth::Wave::Saw: return float(2 * p - 1);
    }
    return 0;
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

Synth::Samples Synth::tone(float frequency, float seconds, Wave w, int rate) {
    return glide(frequency, frequency, seconds, w, rate);
}

// Adds up the phase step by step instead of computing it from time and frequency, so the wave
// stays unbroken while the pitch moves.
Synth::Samples Synth::glide(float from, float to, float seconds, Wave w, int rate) {
    const size_t n = count(seconds, rate);
    Samples s(n);
    from = finiteOr(from, 0);
    to = finiteOr(to, 0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        s[i] = wave(w, phase);
        // i / n stays below 1, so the last sample is one step short of the final frequency.
        const double f = from + (to - from) * (double(i) / double(n));
        phase += f / rate;
        phase -= std::floor(phase);
    }
    return s;
}

// The same seed gives the same noise, and seed 0 the same as seed 1.
Synth::Samples Synth::noise(float seconds, std::uint32_t seed, int rate) {
    const size_t n = count(seconds, rate);
    Samples s(n);
    std::uint32_t x = seed ? seed : 1;  // xorshift32 never leaves 0
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = float(double(x) / 2147483647.5 - 1.0);
    }
    return s;
}

// Attack and decay run from the start, while the release is measured back from the end and
// multiplied in. In a short sound they may overlap.
Synth::Samples Synth::envelope(Samples s, float attack, float decay, float sustain, float release, int rate) {
    if (rate <= 0) return s;
    const double r = rate;
    const double a = std::max(0.0, double(finiteOr(attack, 0))) * r;
    const double d = std::max(0.0, double(finiteOr(decay, 0))) * r;
    const double rel = std::max(0.0, double(finiteOr(release, 0))) * r;
    const double level = std::clamp(double(finiteOr(sustain, 1)), 0.0, 1.0);
    const double n = double(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i);
        double g = level;
        // With no attack or no decay its branch is never taken, so neither division meets a zero.
        if (t < a) g = t / a;
        else if (t < a + d) g = 1 - (1 - level) * (t - a) / d;
        const double left = n - t;
        // With 100 samples and a release of 50, sample 75 has 25 left and is halved; the last
        // still keeps 1/50.
        if (left < rel) g *= left / rel;
        s[i] = float(s[i] * g);
    }
    return s;
}

Synth::Samples Synth::lowPass(Samples s, float cutoff, int rate) {
    if (rate <= 0 || !(cutoff > 0) || !std::isfinite(cutoff)) return s;
    const double dt = 1.0 / rate;
    const double rc = 1.0 / (2 * std::numbers::pi * cutoff);
    // The share of the way to the input covered per sample, between 0 and 1: a cutoff of 1000 at a
    // rate of 24000 gives about 0.21.
    const double k = dt / (rc + dt);
    double y = 0;
    for (float& v : s) {
        y += k * (v - y);
        v = float(y);
    }
    return s;
}

Synth::Samples Synth::gain(Samples s, float factor) {
    factor = finiteOr(factor, 0);
    for (float& v : s) v *= factor;
    return s;
}

Synth::Samples Synth::mix(Samples a, const Samples& b, float gainB, float offset, int rate) {
    const size_t start = count(offset, rate);
    gainB = finiteOr(gainB, 0);
    // The sound grows to fit and is never cut: 50 samples added at 80 to a sound of 100 make 130.
    // Sums may pass 1 here, as clip() clamps later.
    if (a.size() < start + b.size()) a.resize(start + b.size(), 0.0f);
    for (size_t i = 0; i < b.size(); ++i) a[start + i] += b[i] * gainB;
    return a;
}

Synth::Samples Synth::concat(Samples a, const Samples& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Synth::Samples Synth::silence(float seconds, int rate) { return Samples(count(seconds, rate), 0.0f); }

// Takes out what lies close to half the sample rate or above. A loop keeps its length; a one-shot
// gains 40 samples at either end, so its sound starts 40 later.
Synth::Samples Synth::bandLimit(Samples s, int rate, bool loop) {
    if (rate <= 0 || rate >= 48000 || s.empty()) return s;
    for (float& v : s)
        if (!std::isfinite(v)) v = 0;  // a sample that is no number spreads to none of its neighbours
    // A windowed sinc (Kaiser, beta 6.8) cut at 0.445 of the rate, 81 taps.
    static const std::vector<float> taps = [] {
        constexpr int half = 40;
        constexpr double cut = 0.445, beta = 6.8;
        auto bessel = [](double x) {
            double sum = 1, term = 1;
            for (int k = 1; k < 30; ++k) {
                term *= (x / (2 * k)) * (x / (2 * k));
                sum += term;
            }
            return sum;
        };
        std::vector<float> h(2 * half + 1);
        double total = 0;
        for (size_t k = 0; k < h.size(); ++k) {
            const int i = int(k) - half;
            const double x = 2 * cut * i;
            const double sinc = i == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = double(i) / half;
            const double w = bessel(beta * std::sqrt(std::max(0.0, 1 - r * r))) / bessel(beta);
            h[k] = float(sinc * w);
            total += sinc * w;
        }
        for (float& v : h) v = float(v / total);
        return h;
    }();
    const long half = long(taps.size() / 2);
    // A one-shot keeps the filter's ringing before its first sample and after its last: silence
    // enough on either side for it.
    if (!loop) {
        s.insert(s.begin(), size_t(half), 0.0f);
        s.insert(s.end(), size_t(half), 0.0f);
    }
    const long n = long(s.size());
    // The samples with what lies beyond either end beside them: silence, or a loop's other end.
    std::vector<float> wide(size_t(n + 2 * half), 0.0f);
    std::copy(s.begin(), s.end(), wide.begin() + half);
    if (loop)
        for (long k = 0; k < half; ++k) {
            // The double modulo keeps the index in range even for a loop shorter than the filter's
            // reach: with n = 30 and k = 0, -40 becomes 20.
            wide[size_t(k)] = s[size_t((((k - half) % n) + n) % n)];
            wide[size_t(n + half + k)] = s[size_t(k % n)];
        }
    Samples out(s.size());
    const float* h = taps.data();
    for (long i = 0; i < n; ++i) {
        // wide starts 40 samples early, so the centre tap falls on s[i] and the filter adds no
        // shift of its own.
        const float* x = wide.data() + i;
        float acc = 0;
        for (size_t k = 0; k < taps.size(); ++k) acc += h[k] * x[k];
        out[size_t(i)] = acc;
    }
    return out;
}

std::shared_ptr<AudioClip> Synth::clip(std::string name, Samples s, int rate, bool loop) {
    // Filtered before the clamp below, because the filter can overshoot 1.
    s = bandLimit(std::move(s), rate > 0 ? rate : kRate, loop);
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = rate > 0 ? rate : kRate;
    c->samples.resize(s.size());
    std::transform(s.begin(), s.end(), c->samples.begin(), [](float v) {
        return std::int16_t(std::lround((std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f) * AudioClip::kFullScale));
    });
    return c;
}
