// src/platform/sound/MasterBus.h: the last stage of the mix, on the sound device's stream and on the
// mixdown alike: a 20 Hz high-pass that keeps the mix free of DC, and a look-ahead limiter that
// keeps every peak, between the samples too, under a ceiling.
//
// Where sounds at once would go over the ceiling, the gain goes down smoothly a little before the
// peak and comes back up over a tenth of a second. The peaks are looked for at four times the
// rate, as a true-peak meter looks at them. The output runs kDelay frames behind the input.
#pragma once

#include "platform/sound/MixFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class MasterBus {
public:
    static constexpr float kCeiling = 0.861f;  // -1.3 dBFS between the samples as on them
    // 2 ms of frames
    static constexpr size_t kLookAhead = size_t(mixformat::kRate) * 2 / 1000;
    static constexpr size_t kTaps = 8;  // of each phase of the peak finder
    static constexpr size_t kDelay = kLookAhead + kTaps / 2;
    static constexpr float kRelease = 0.1f;  // seconds for the gain to come back from half

    MasterBus();
    // Runs interleaved float frames (stereo at mixformat::kRate) through the bus into 16 bits.
    void run(const float* in, std::int16_t* out, size_t frames);
    // Samples that came in over full scale (a sum the limiter had to take down a long way).
    long long overIn() const { return overIn_; }

private:
    static constexpr size_t kChannels = mixformat::kOutputChannels;
    std::vector<float> delay_;                                  // the last kDelay frames, filtered
    std::array<std::array<float, kTaps>, kChannels> recent_{};  // for the peak finder
    std::vector<float> gains_;                                  // the released gains of the last kLookAhead + 1 frames
    std::deque<std::pair<std::uint64_t, float>> least_;         // the least needed gain of those
    std::array<float, kChannels> hpIn_{}, hpOut_{};
    std::uint64_t n_ = 0;
    float released_ = 1;
    double sum_ = 0;  // of gains_
    long long overIn_ = 0;
};
