// src/platform/sdl/MasterBus.h: the last stage of the mix, on the sound device's stream and on the
// mixdown alike: the master gain, and a look-ahead limiter that keeps every sample under a ceiling.
//
// The mixer's channels are mixed at half level (mixformat::kMasterVolume), so that a few loud sounds
// at once sum without clipping in 16 bits; the bus brings the level back up and, where sounds at
// once (three coins taken in one frame) would go over the ceiling, turns the gain down smoothly a
// little before the peak and lets it back up over a tenth of a second. The output runs
// kLookAhead frames behind the input.
#pragma once

#include "platform/sdl/MixFormat.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class MasterBus {
public:
    static constexpr float kMakeUp = 2;       // undoes the channels' half level
    static constexpr float kCeiling = 0.79f;  // -2 dBFS, leaving room for peaks between samples
    // 2 ms of frames (44 at 22050 Hz)
    static constexpr size_t kLookAhead = size_t(mixformat::kRate) * 2 / 1000;
    static constexpr float kRelease = 0.1f;  // seconds for the gain to come back from half

    MasterBus();
    // Runs interleaved 16-bit frames of the mix format through the bus, in place.
    void run(std::int16_t* samples, size_t frames);
    // Samples that reached the 16-bit limits before the bus (the mixer clipped them).
    long long clippedIn() const { return clippedIn_; }

private:
    std::vector<float> delay_;                           // the last kLookAhead frames, made up
    std::vector<float> gains_;                           // the released gains of the last kLookAhead + 1 frames
    std::deque<std::pair<std::uint64_t, float>> least_;  // the least needed gain of those
    std::uint64_t n_ = 0;
    float released_ = 1;
    double sum_ = 0;  // of gains_
    long long clippedIn_ = 0;
};
