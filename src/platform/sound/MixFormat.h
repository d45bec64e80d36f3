// src/platform/sound/MixFormat.h: the one format the game's sound is mixed in, shared by the sound
// device (SdlAudio) and the offline mixdown (SdlMixdown), so both hear the same thing.
//
// The output is 16-bit stereo at 48 kHz, the rate phones and browsers play at, so nothing after
// the game converts it. The clips are mono at 24 kHz, band-limited at their making (Synth::clip):
// the mixer (SoundMixer) mixes them at that rate, panned into stereo, and doubles the rate of the
// finished sum once with a half-band filter that leaves no mirror image above -70 dB. A clip made
// at another rate is converted to 24 kHz once, with a windowed-sinc filter, when it is first played.
#pragma once

#include "platform/sound/Audio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixformat {

constexpr int kRate = 48000;      // the output
constexpr int kClipRate = 24000;  // what the clips are mixed at
constexpr int kUpsample = kRate / kClipRate;
constexpr int kOutputChannels = 2;
constexpr int kBytesPerFrame = 2 * kOutputChannels;  // 16-bit samples
// Frames in the device's buffer: 21 ms.
constexpr int kDeviceBuffer = 1024;

// A clip's samples as the mixer plays them (mono at kClipRate), kept alive as long as this lives.
struct Pcm {
    std::shared_ptr<const std::int16_t> samples;
    size_t frames = 0;
    explicit operator bool() const { return frames > 0; }
};

// The clip as the mixer plays it: its own samples when they are at kClipRate (nothing copied; the
// clip must not change while it may play, as a clip the game made never does), else a copy
// converted to kClipRate. A loop is converted as one turn of a circle, so that its end runs into
// its start as smoothly as anywhere inside. Empty when the clip has no samples or an impossible rate.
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
