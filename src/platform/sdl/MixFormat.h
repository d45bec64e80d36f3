// src/platform/sdl/MixFormat.h: the one format the game's sound is mixed in, shared by the sound
// device (SdlAudio) and the offline mixdown (SdlMixdown), so both hear the same thing.
//
// 16-bit stereo at 48 kHz, the rate phones play at. 32 mixer channels: the first 8 are kept for the
// sources' own clips (music, ambient loops), the rest take one-shots. A channel's volume is the
// mixer's 0..128; the master level scales every channel. Channels are mixed at half the level they
// are heard at: the master bus (MasterBus) doubles it after the sum, under its limiter.
#pragma once

#include "platform/Audio.h"

#include <cstdint>
#include <vector>

namespace mixformat {

constexpr int kRate = 48000;
constexpr int kOutputChannels = 2;
constexpr int kBytesPerFrame = 2 * kOutputChannels;  // 16-bit samples
constexpr int kMixChannels = 32;
constexpr int kSourceChannels = 8;
constexpr int kMaxVolume = 128;
constexpr int kMasterVolume = 64;

// A 0..1 volume as a channel volume 0..128.
int channelVolume(float volume);

// The clip as the mixer plays it: 16-bit stereo at kRate, non-finite samples as 0, the rest clamped
// to -1..1. A loop is converted as one turn of a circle, so that its end runs into its start as
// smoothly as anywhere inside. Empty when the clip has no samples or an impossible rate.
std::vector<std::uint8_t> convert(const AudioClip& clip, bool loop);

// How a loop meets itself: the step from its last sample to its first, and the largest step between
// neighbouring samples inside it, over both channels of converted samples. A seamless loop has
// `seam` no larger than `inside`.
struct Seam {
    int seam = 0, inside = 0;
};
Seam seamOf(const std::vector<std::uint8_t>& pcm);
// The same for a clip's own samples (mono floats).
struct FloatSeam {
    float seam = 0, inside = 0;
};
FloatSeam seamOf(const std::vector<float>& samples);

}  // namespace mixformat
