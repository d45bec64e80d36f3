// bench/listen/MixFigures.h: the loudness figures of a mixdown, measured with libebur128 as a
// stereo pair at the mix rate, flat and through a phone's speaker.
//
// The phone's speaker is modelled as a 2nd-order high-pass at 400 Hz and a gentle (1st-order)
// low-pass at 10 kHz. For the whole mix: integrated loudness (LUFS), true peak (dBTP, at 4x
// oversampling), clipped samples, the DC offset; for the bed (the sources' own clips: music,
// ambience, layers) and the music alone, their integrated loudness; for every one-shot its
// loudness against the bed at that moment, both over the one-shot's own length (at least the
// 400 ms of the momentary window, at most the 3 s of the short-term one), the one-shot alone as the
// mixer played it.
#pragma once

#include "platform/sound/SdlMixdown.h"

#include <limits>
#include <string>
#include <vector>

constexpr double kNoLevel = -std::numeric_limits<double>::infinity();

// Flat, and through the phone's speaker.
struct Both {
    double flat = kNoLevel, phone = kNoLevel;
};

struct EffectOverBed {
    std::string clip;
    double at = 0;  // seconds into the mix
    Both effect, bed;
    bool sting = false;  // it ducks the music
    double marginFlat() const { return effect.flat - bed.flat; }
    double marginPhone() const { return effect.phone - bed.phone; }
};

struct MixFigures {
    double seconds = 0;
    Both integrated, bed, music;
    double truePeak = kNoLevel;  // dBTP
    long long clipped = 0;       // samples at the 16-bit limits
    double dc = 0;               // the largest mean of a channel, of full scale
    std::vector<EffectOverBed> effects;
    // How the music dips under the stings (dB, the deepest and the shallowest dip), and at a death
    // how long it takes to fall 30 dB (seconds; negative when there is no death or it never does).
    double duckDeepest = 0, duckShallowest = 0;
    int stings = 0;
    double deathFade = -1, deathDuck = 0;
};

// The mixdown must have kept its parts (SdlMixdown(true)).
MixFigures measure(const SdlMixdown& mix);

// A stereo buffer through the phone's speaker.
std::vector<float> throughPhone(const std::vector<std::int16_t>& stereo);

// One sound alone as the mixer plays it, at a gain: its loudness over its own length (a one-shot
// at least 0.4 s; a loop or a score over one turn) flat and through the phone, its true peak, and
// its balance: the shares of its energy below 300 Hz, 300 Hz to 2 kHz, 2 to 6 kHz and above.
struct ClipFigures {
    Both loudness;
    double truePeak = kNoLevel;
    double bands[4] = {0, 0, 0, 0};
};
ClipFigures measureClip(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop);
