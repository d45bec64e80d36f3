// src/platform/sdl/MixFormat.h: the one format the game's sound is mixed in, shared by the sound
// device (SdlAudio) and the offline mixdown (SdlMixdown), so both hear the same thing.
//
// Mono float samples at 22050 Hz, the clips' own format: the game's sounds are made mono at that
// rate and it does no panning, so the mixer plays a clip's own samples as they are, with nothing
// converted or copied, and SDL converts the finished mix once to what the device plays (48 kHz
// stereo on a phone). 32 mixer channels: the first 8 are kept for the sources' own clips (music,
// ambient loops), the rest take one-shots. A channel's volume is the mixer's 0..128; the master
// level scales every channel. Channels are mixed at half the level they are heard at: the master
// bus (MasterBus) doubles it after the sum, under its limiter.
#pragma once

#include "platform/Audio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixformat {

constexpr int kRate = 22050;
constexpr int kOutputChannels = 1;
constexpr int kBytesPerFrame = int(sizeof(float)) * kOutputChannels;
constexpr int kMixChannels = 32;
constexpr int kSourceChannels = 8;
constexpr int kMaxVolume = 128;
constexpr int kMasterVolume = 64;
// Samples in the device's buffer: 23 ms at kRate, as 1024 were at 48 kHz.
constexpr int kDeviceBuffer = 512;

// A 0..1 volume as a channel volume 0..128.
int channelVolume(float volume);

// A clip's samples as the mixer plays them, kept alive as long as this lives.
struct Pcm {
    std::shared_ptr<const float> samples;  // kOutputChannels interleaved
    size_t frames = 0;
    size_t bytes() const { return frames * size_t(kBytesPerFrame); }
    explicit operator bool() const { return frames > 0; }
};

// True when the mixer can play the clip's own samples: at kRate, every one finite and within -1..1.
bool playsAsIs(const AudioClip& clip);

// The clip as the mixer plays it: its own samples when they play as they are (nothing copied; the
// clip must not change while it may play, as a clip the game made never does), else a copy at
// kRate with non-finite samples as 0 and the rest clamped to -1..1. A loop of another rate is
// converted as one turn of a circle, so that its end runs into its start as smoothly as anywhere
// inside. Empty when the clip has no samples or an impossible rate.
Pcm playable(const std::shared_ptr<const AudioClip>& clip, bool loop);
// The copy of the above.
std::vector<float> convert(const AudioClip& clip, bool loop);

// A finished sample as a 16-bit device takes it: clamped to full scale, rounded.
std::int16_t toS16(float sample);

// How a loop meets itself: the step from its last sample to its first, and the largest step between
// neighbouring samples inside it.
struct FloatSeam {
    float seam = 0, inside = 0;
};
FloatSeam seamOf(const float* samples, size_t n);
inline FloatSeam seamOf(const std::vector<float>& samples) { return seamOf(samples.data(), samples.size()); }

}  // namespace mixformat
