// src/platform/sound/Synth.h: sound made in code: tones, glides, noise, envelopes and mixing of mono PCM.
//
// Every buffer is mono float PCM at `rate` samples per second. Lengths are in seconds; a negative or
// non-finite length gives an empty buffer. Operations that combine buffers leave the inputs alone.
#pragma once

#include "platform/sound/Audio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Synth {
public:
    using Samples = std::vector<float>;
    enum class Wave { Sine, Square, Triangle, Saw };
    static constexpr int kRate = 24000;

    // A tone of constant frequency (Hz) and amplitude 1.
    static Samples tone(float frequency, float seconds, Wave wave = Wave::Sine, int rate = kRate);
    // A tone whose frequency glides linearly from `from` to `to` Hz over its length.
    static Samples glide(float from, float to, float seconds, Wave wave = Wave::Sine, int rate = kRate);
    // White noise in -1..1, the same for the same seed.
    static Samples noise(float seconds, std::uint32_t seed = 1, int rate = kRate);

    // Shapes the buffer with an attack-decay-sustain-release envelope: it rises from 0 to 1 over
    // `attack`, falls to `sustain` over `decay`, holds, and falls to 0 over the last `release` seconds.
    static Samples envelope(Samples s, float attack, float decay, float sustain, float release, int rate = kRate);
    // Smooths the buffer with a one-pole low-pass filter at `cutoff` Hz (dulls noise into a thud).
    static Samples lowPass(Samples s, float cutoff, int rate = kRate);
    static Samples gain(Samples s, float factor);
    // `b` times `gainB` added onto `a`, starting `offset` seconds in; the result is as long as needed.
    static Samples mix(Samples a, const Samples& b, float gainB = 1, float offset = 0, int rate = kRate);
    // `b` after `a`.
    static Samples concat(Samples a, const Samples& b);
    // Silence.
    static Samples silence(float seconds, int rate = kRate);

    // A clip of the buffer in 16 bits, each sample clamped into -1..1 (a non-finite one as 0). Below
    // 48 kHz it is band-limited first, so that nothing lies where the output's resampling would
    // mirror it: flat to 0.41 of the rate, 70 dB down from 0.48 (a loop is filtered round its seam).
    static std::shared_ptr<AudioClip> clip(std::string name, Samples s, int rate = kRate, bool loop = false);
    // That band limit alone.
    static Samples bandLimit(Samples s, int rate, bool loop = false);
};
