#include "platform/sdl/MasterBus.h"

#include "platform/sdl/MixFormat.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr size_t kSpan = MasterBus::kLookAhead + 1;
constexpr float kRise = 0.5f / (MasterBus::kRelease * float(mixformat::kRate));
}  // namespace

MasterBus::MasterBus() : delay_(MasterBus::kLookAhead), gains_(kSpan, 1.0f), sum_(double(kSpan)) {}

void MasterBus::run(std::int16_t* samples, size_t frames) {
    for (size_t f = 0; f < frames; ++f) {
        std::int16_t* s = samples + 2 * f;
        for (int c = 0; c < 2; ++c)
            if (s[c] == 32767 || s[c] == -32768) ++clippedIn_;
        const Frame in{float(s[0]) * kMakeUp / 32768.0f, float(s[1]) * kMakeUp / 32768.0f};
        const float peak = std::max(std::abs(in.l), std::abs(in.r));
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
        Frame& held = delay_[size_t(n_ % kLookAhead)];
        const Frame out = held;  // came in kLookAhead frames ago (silence at first)
        held = in;
        ++n_;
        s[0] = std::int16_t(std::lround(std::clamp(out.l * gain, -1.0f, 1.0f) * 32767.0f));
        s[1] = std::int16_t(std::lround(std::clamp(out.r * gain, -1.0f, 1.0f) * 32767.0f));
    }
}
