#include "platform/sound/MasterBus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr size_t kSpan = MasterBus::kLookAhead + 1;
constexpr float kRise = 0.5f / (MasterBus::kRelease * float(mixformat::kRate));
constexpr double kHighPass = 20;  // Hz
const float kHp = float(1 / (1 + 2 * std::numbers::pi * kHighPass / mixformat::kRate));

// The three points between two samples at a quarter, a half and three quarters of the way, from
// the kTaps samples around them: windowed sinc (Blackman).
const auto kPhases = [] {
    std::array<std::array<float, MasterBus::kTaps>, 3> p{};
    const int half = int(MasterBus::kTaps / 2);
    for (int ph = 0; ph < 3; ++ph) {
        const double frac = (ph + 1) / 4.0;
        double total = 0;
        for (int k = 0; k < int(MasterBus::kTaps); ++k) {
            const double x = double(k - half + 1) - frac;  // distance from the point
            const double sinc = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = (x + half) / (2.0 * half);
            const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * r) + 0.08 * std::cos(4 * std::numbers::pi * r);
            p[size_t(ph)][size_t(k)] = float(sinc * w);
            total += sinc * w;
        }
        for (float& v : p[size_t(ph)]) v = float(v / total);
    }
    return p;
}();
}  // namespace

MasterBus::MasterBus() : delay_(kDelay * kChannels, 0.0f), gains_(kSpan, 1.0f), sum_(double(kSpan)) {}

void MasterBus::run(const float* in, std::int16_t* out, size_t frames) {
    for (size_t f = 0; f < frames; ++f) {
        float filtered[kChannels];
        float peak = 0;
        for (size_t c = 0; c < kChannels; ++c) {
            const float x = in[kChannels * f + c];
            if (std::abs(x) > 1) ++overIn_;
            hpOut_[c] = kHp * (hpOut_[c] + x - hpIn_[c]);
            hpIn_[c] = x;
            filtered[c] = hpOut_[c];
            // The peak finder: the samples kTaps / 2 frames back, and the points just before them.
            auto& r = recent_[c];
            std::rotate(r.begin(), r.begin() + 1, r.end());
            r.back() = filtered[c];
            float p = std::abs(r[kTaps / 2 - 1]);
            for (const auto& taps : kPhases) {
                float v = 0;
                for (size_t k = 0; k < kTaps; ++k) v += taps[k] * r[k];
                p = std::max(p, std::abs(v));
            }
            peak = std::max(peak, p);
        }
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;

        // The least gain any frame of the look-ahead needs, then a slow way back up.
        while (!least_.empty() && least_.back().second >= need) least_.pop_back();
        least_.emplace_back(n_, need);
        while (least_.front().first + kSpan <= n_) least_.pop_front();
        released_ = std::min(least_.front().second, released_ + kRise);

        // The gain for the frame leaving the delay: the average of the released gains of the frames
        // since its need came in, each of them no more than it needs.
        const size_t slot = size_t(n_ % kSpan);
        sum_ += double(released_) - double(gains_[slot]);
        gains_[slot] = released_;
        const float gain = float(sum_ / double(kSpan));
        float* held = delay_.data() + size_t(n_ % kDelay) * kChannels;  // came in kDelay frames ago
        for (size_t c = 0; c < kChannels; ++c) {
            out[kChannels * f + c] = std::int16_t(std::lround(std::clamp(held[c] * gain, -1.0f, 1.0f) * 32767.0f));
            held[c] = filtered[c];
        }
        ++n_;
    }
}
