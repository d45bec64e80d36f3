/*
 * Turns clips into the mono 16-bit samples at kClipRate that the mixer plays. playable shares a
 * clip's own samples when the rate already fits and otherwise holds the result of convert, which
 * resamples with a windowed sinc. Clips with no samples or a rate outside 1..384000 come out
 * empty. seamOf measures how well a loop closes.
 */
#include "platform/sound/MixFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace mixformat {

namespace {

bool possibleRate(int rate) { return rate > 0 && rate <= 384000; }

// The modified Bessel function of order zero, summed as a power series, which shapes the Kaiser
// window in convert. For arguments up to kBeta the terms have long since vanished by the 29th.
double bessel0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

std::vector<std::int16_t> convert(const AudioClip& clip, bool loop) {
    if (clip.samples.empty() || !possibleRate(clip.sampleRate)) return {};
    if (clip.sampleRate == kClipRate) return clip.samples;
    const size_t n = clip.samples.size();
    const double ratio = double(kClipRate) / double(clip.sampleRate);
    // A loop keeps a whole number of frames a turn, a hair off in pitch at most; a one-shot keeps its
    // length in time.
    const size_t frames = loop ? std::max<size_t>(1, size_t(std::llround(double(n) * ratio)))
                               : size_t(std::ceil(double(n) * ratio));
    // 1000 samples at 44100 make 544.2 frames: a loop takes 544 and steps 1000/544 so that one
    // turn ends exactly at its start, a one-shot takes 545 at the true ratio.
    const double step = loop ? double(n) / double(frames) : 1 / ratio;  // input samples an output frame
    // Windowed sinc, cut a little under the lower of the two Nyquist rates, 24 zero crossings a side.
    const double cut = 0.46 * std::min(1.0, ratio);  // of the input rate
    constexpr double kBeta = 7.5;
    const double halfWidth = 24 / (2 * cut);  // input samples
    const double norm = bessel0(kBeta);
    std::vector<std::int16_t> out(frames);
    for (size_t m = 0; m < frames; ++m) {
        const double t = double(m) * step;
        const long first = long(std::ceil(t - halfWidth)), last = long(std::floor(t + halfWidth));
        double acc = 0;
        for (long k = first; k <= last; ++k) {
            long j = k;
            if (j < 0 || j >= long(n)) {
                // Past either end a one-shot reads silence, while a loop wraps round. The second
                // modulo is needed because % keeps the sign: -1 of 1000 becomes 999.
                if (!loop) continue;
                j = ((j % long(n)) + long(n)) % long(n);
            }
            const double x = t - double(k);
            const double r = x / halfWidth;
            const double w = bessel0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
            const double a = 2 * cut * x;
            const double sinc = std::abs(a) < 1e-12 ? 1 : std::sin(std::numbers::pi * a) / (std::numbers::pi * a);
            acc += double(clip.samples[size_t(j)]) * 2 * cut * sinc * w;
        }
        // The filter can overshoot a loud input, and without the clamp the cast to 16 bits would
        // wrap.
        out[m] = std::int16_t(std::lround(std::clamp(acc, -32768.0, 32767.0)));
    }
    return out;
}

Pcm playable(const std::shared_ptr<const AudioClip>& clip, bool loop) {
    if (!clip || clip->samples.empty() || !possibleRate(clip->sampleRate)) return {};
    // The pointer aims at the samples but shares ownership of the whole clip, so they outlive the
    // caller's own reference.
    if (clip->sampleRate == kClipRate)
        return {std::shared_ptr<const std::int16_t>(clip, clip->samples.data()), clip->samples.size()};
    auto copy = std::make_shared<const std::vector<std::int16_t>>(convert(*clip, loop));
    if (copy->empty()) return {};
    return {std::shared_ptr<const std::int16_t>(copy, copy->data()), copy->size()};
}

Seam seamOf(const std::int16_t* s, size_t n) {
    Seam r;
    if (n < 2) return r;
    for (size_t i = 1; i < n; ++i) r.inside = std::max(r.inside, std::abs(int(s[i]) - int(s[i - 1])));
    r.seam = std::abs(int(s[0]) - int(s[n - 1]));
    return r;
}

}  // namespace mixformat
