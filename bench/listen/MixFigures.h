// bench/listen/MixFigures.h: the loudness figures of a mixdown, measured with libebur128.
//
// Integrated loudness (LUFS) and true peak (dBTP) of the whole mix, its clipped samples, and for
// every one-shot its loudness against the bed (music and loops) at that moment: both measured over
// the one-shot's own length, at least the 400 ms of the momentary window and at most the 3 s of the
// short-term one, the one-shot alone as the mixer played it.
#pragma once

#include "platform/sdl/SdlMixdown.h"

#include <limits>
#include <string>
#include <vector>

struct EffectOverBed {
    std::string clip;
    double at = 0;      // seconds into the mix
    double effect = 0;  // LUFS
    double bed = 0;     // LUFS; -inf over silence
    double margin() const { return effect - bed; }
};

struct MixFigures {
    double seconds = 0;
    double integrated = -std::numeric_limits<double>::infinity();     // LUFS
    double truePeak = -std::numeric_limits<double>::infinity();       // dBTP
    long long clipped = 0;                                            // samples at the 16-bit limits
    double bedIntegrated = -std::numeric_limits<double>::infinity();  // the bed alone
    double bedTruePeak = -std::numeric_limits<double>::infinity();
    std::vector<EffectOverBed> effects;
};

// The mixdown must have kept its parts (SdlMixdown(true)).
MixFigures measure(const SdlMixdown& mix);

// One clip alone as the mixer plays it at a channel volume (0..128): its loudness over its own
// length (as for a one-shot above; a loop over the whole of it) and its true peak.
struct ClipFigures {
    double loudness = 0, truePeak = 0;
};
ClipFigures measureClip(const mixformat::Pcm& pcm, int volume, bool loop);
