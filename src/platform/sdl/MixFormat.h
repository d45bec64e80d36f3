// src/platform/sdl/MixFormat.h: the one format the game's sound is mixed in, shared by the sound
// device (SdlAudio) and the offline mixdown (SdlMixdown), so both hear the same thing.
//
// Mono 16-bit samples at 22050 Hz, the clips' own format: the game's sounds are made mono at that
// rate and it does no panning, so the mixer plays a clip's own samples as they are, with nothing
// converted or copied, and SDL converts the finished mix once to what the device plays (48 kHz
// stereo on a phone). 32 mixer channels: the first 8 are kept for the sources' own clips (music,
// ambient loops), the rest take one-shots. A channel's volume is the mixer's 0..128; the master
// level scales every channel. Channels are mixed at half the level they are heard at, so that a
// few loud sounds at once sum without clipping in 16 bits: the master bus (MasterBus) doubles it
// after the sum, under its limiter.
#pragma once

#include "platform/Audio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixformat {

constexpr int kRate = 22050;
constexpr int kOutputChannels = 1;
constexpr int kBytesPerFrame = 2 * kOutputChannels;  // 16-bit samples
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
    std::shared_ptr<const std::int16_t> samples;  // kOutputChannels interleaved
    size_t frames = 0;
    size_t bytes() const { return frames * size_t(kBytesPerFrame); }
    explicit operator bool() const { return frames > 0; }
};

// The clip as the mixer plays it: its own samples when they are at kRate (nothing copied; the clip
// must not change while it may play, as a clip the game made never does), else a copy converted
// to kRate. A loop is converted as one turn of a circle, so that its end runs into its start as
// smoothly as anywhere inside. Empty when the clip has no samples or an impossible rate.
Pcm playable(const std::shared_ptr<const AudioClip>& clip, bool loop);
// The copy of the above, for a clip of another rate.
std::vector<std::int16_t> convert(const AudioClip& clip, bool loop);

// How a loop meets itself: the step from its last sample to its first, and the largest step between
// neighbouring samples inside it. A seamless loop has `seam` no larger than `inside`.
struct Seam {
    int seam = 0, inside = 0;
};
Seam seamOf(const std::int16_t* samples, size_t n);
inline Seam seamOf(const std::vector<std::int16_t>& samples) { return seamOf(samples.data(), samples.size()); }

}  // namespace mixformat
