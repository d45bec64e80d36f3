#include "platform/sdl/MasterBus.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr size_t kSpan = MasterBus::kLookAhead + 1;
constexpr size_t kChannels = mixformat::kOutputChannels;
constexpr float kRise = 0.5f / (MasterBus::kRelease * float(mixformat::kRate));
}  // namespace

MasterBus::MasterBus() : delay_(MasterBus::kLookAhead * kChannels), gains_(kSpan, 1.0f), sum_(double(kSpan)) {}

void MasterBus::run(std::int16_t* samples, size_t frames) {
    for (size_t f = 0; f < frames; ++f) {
        std::int16_t* s = samples + kChannels * f;
        float in[kChannels];
        float peak = 0;
        for (size_t c = 0; c < kChannels; ++c) {
            if (s[c] == 32767 || s[c] == -32768) ++clippedIn_;
            in[c] = float(s[c]) * kMakeUp / 32768.0f;
            peak = std::max(peak, std::abs(in[c]));
        }
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;

        // The least gain any frame of the look-ahead needs, then a slow way back up.
        while (!least_.empty() && least_.back().second >= need) least_.pop_back();
        least_.emplace_back(n_, need);
        while (least_.front().first + kSpan <= n_) least_.pop_front();
        released_ = std::min(least_.front().second, released_ + kRise);

        // The gain for the frame leaving the delay: the average of the released gains of the frames
        // since it came in, each of them no more than it needs.
        const size_t slot = size_t(n_ % kSpan);
        sum_ += double(released_) - double(gains_[slot]);
        gains_[slot] = released_;
        const float gain = float(sum_ / double(kSpan));
        float* held = delay_.data() + size_t(n_ % kLookAhead) * kChannels;  // came in kLookAhead frames ago
        for (size_t c = 0; c < kChannels; ++c) {
            s[c] = std::int16_t(std::lround(std::clamp(held[c] * gain, -1.0f, 1.0f) * 32767.0f));
            held[c] = in[c];
        }
        ++n_;
    }
}
