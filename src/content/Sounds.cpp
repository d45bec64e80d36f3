// The sounds are built from a few instruments (a soft electric piano, a plucked bass, a marimba, a
// square lead, synth stabs, and drums made of shaped noise and falling sines), played from short
// note tables into circular buffers, so that a loop's ringing tail lands on its own start.
#include "content/Sounds.h"

#include "content/Music.h"
#include "content/SoundKit.h"
#include "platform/sound/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>

namespace sounds {
namespace {

using namespace kit;

// ---- ambience ----

// Runs a filter over a loop's end and then over all of it, so its state wraps round.
template <class Step>
void loopFilter(Samples& s, Step&& step) {
    // The warm-up pass drops its results and leaves s unchanged; only the filters inside step move
    // on. It covers the last 4 s, so an 8 s loop warms up over its second half, while a 2 s loop
    // is run through once in full.
    for (size_t i = warmUpFrom(s); i < s.size(); ++i) step(s[i], i, false);
    // The filters enter sample 0 in the state the loop's end left them in, so the seam has no
    // jump.
    for (size_t i = 0; i < s.size(); ++i) s[i] = step(s[i], i, true);
}

// Filters fixed-seed noise into a rumble and lays a mains hum over it. The swell and the hum both
// make a whole number of turns in the 8 s, so a change of length or frequency has to keep them
// whole.
Samples cityHum() {
    const float length = 8;
    Samples s(samplesIn(length));
    Noise n(501);
    for (float& v : s) v = n.next();
    Filter low(220, 0.6f), body(90, 0.5f), murmur(650, 0.8f);
    const Samples raw = s;
    // The rumble, and the murmur of the city above it that a phone's speaker still gives.
    loopFilter(s, [&](float, size_t i, bool) {
        // run() returns the low pass and leaves the other outputs in the filter's fields, so
        // murmur is run here for its band alone.
        murmur.run(raw[i]);
        return low.run(raw[i]) + 0.6f * body.run(raw[i]) + 0.7f * murmur.band;
    });
    Phase hum;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Two full turns over the loop, between 0.6 and 1.0.
        const float swell = 0.8f + 0.2f * sine(2 * t / length);
        // 100 turns a second over 8 s is 800 whole turns, so the hum ends where it began.
        const float p = hum.step(100);
        // The overtones are whole multiples of one phase, so they stay continuous when p wraps
        // from 1 to 0.
        const float mains = sine(p) + 0.5f * sine(2 * p) + 0.25f * sine(3 * p) + 0.12f * sine(5 * p) + 0.06f * sine(7 * p);
        s[i] = swell * (s[i] * 2.5f + 0.025f * mains);
    }
    // Levelling last fixes the peak whatever the filters and the hum add up to, so the volume in
    // makers() keeps its meaning when the mix above changes.
    scaleToPeak(s, 0.6f);
    return s;
}

// Sends one stretch of noise through a wandering narrow band and a fixed airy one, then shapes
// both with gusts. The sweeps and gusts make 2, 3, 5 and 7 turns in the 10 s, so they meet at the
// seam.
Samples wind() {
    const float length = 10;
    Samples s(samplesIn(length));
    Noise n(601);
    for (float& v : s) v = n.next();
    const Samples raw = s;
    Filter bp(500, 2.2f), air(2500, 0.7f);
    loopFilter(s, [&](float, size_t i, bool) {
        const float t = float(i) * kDt;
        // The centre moves between 140 and 900 Hz (520, give or take 260 + 120). Tuning computes a
        // tangent, so it is done every 32 samples; it changes only the coefficients and keeps the
        // filter's state, so the band glides on.
        if (i % 32 == 0) bp.tune(520 + 260 * sine(3 * t / length) + 120 * sine(7 * t / length + 0.3f), 2.2f);
        bp.run(raw[i]);
        air.run(raw[i]);
        // The gust lies between 0.55 and 1.0, so the wind never drops out entirely.
        const float gust = 0.55f +
                           0.45f * (0.5f + 0.5f * sine(2 * t / length + 0.1f)) * (0.7f + 0.3f * sine(5 * t / length));
        return gust * (bp.band + 0.08f * air.band);
    });
    scaleToPeak(s, 0.6f);
    return s;
}

// Lays three passing cars over a low bed of filtered noise, writing them round the end of the 12 s
// buffer.
Samples traffic() {
    const float length = 12;
    Samples s(samplesIn(length));
    Noise n(701);
    for (float& v : s) v = n.next();
    const Samples raw = s;
    Filter low(350, 0.6f);
    loopFilter(s, [&](float, size_t i, bool) { return 0.5f * low.run(raw[i]); });
    // Cars going by in the distance: a swell of road noise and engine whose pitch drops as it passes.
    const float cars[][3] = {{1.2f, 3.6f, 1.0f}, {5.4f, 3.0f, 0.7f}, {9.6f, 4.0f, 0.85f}};
    // Each car is a start, a duration and a loudness. The last one starts at 9.6 s and lasts 4 s,
    // so its final 1.6 s fall on the start of the loop.
    for (const auto& car : cars) {
        const size_t start = samplesIn(car[0]), len = samplesIn(car[1]);
        // Seeded from the start time (812, 854 and 896), so the cars do not share the same noise.
        Noise road(std::uint32_t(800 + car[0] * 10));
        Filter tyre(300, 1.4f);
        Phase engine;
        Filter hum(240, 0.7f);
        for (size_t i = 0; i < len; ++i) {
            const float u = float(i) / float(len);
            // A raised cosine: 0 at both ends of the pass and 1 in its middle. It is squared below
            // for a slower approach, and the zero ends let a car begin and stop without a click.
            const float swell = 0.5f - 0.5f * std::cos(2 * kPi * u);
            if (i % 32 == 0) tyre.tune(420 - 160 * u, 1.4f);
            tyre.run(road.next());
            // The engine falls from 62 to 48 Hz over the pass, while the tyre noise above falls
            // from 420 to 260 Hz.
            const float f = 62 - 14 * u;
            const float e = hum.run(saw(engine.step(f), f));
            // The modulo carries a car past the end back to the loop's start; the += keeps the bed
            // and the other cars.
            s[(start + i) % s.size()] += car[2] * swell * swell * (1.6f * tyre.band + 0.35f * e);
        }
    }
    scaleToPeak(s, 0.6f);
    return s;
}

// ---- effects ----

// A quick rising run of bell notes over a rising tone, with glitter on top.
Samples power() {
    Samples s(samplesIn(0.75f));
    const float notes[] = {72, 76, 79, 84, 88, 91};
    for (int k = 0; k < 6; ++k) {
        // Notes start 45 ms apart, the last at 0.225 s, and ring on to the end of the buffer, so
        // they overlap and are added up.
        const size_t start = samplesIn(0.045f * float(k));
        Phase p, q;
        const float f = midi(notes[k]);
        for (size_t i = start; i < s.size(); ++i) {
            const float t = float(i - start) * kDt;
            // The 2 ms ramp avoids a click at the note's start. The second partial, at 2.76 times
            // the pitch, is no whole overtone and dies sooner, which gives the strike of a bell.
            s[i] += 0.32f * std::min(1.0f, t / 0.002f) * std::exp(-t * 9) *
                    (sine(p.step(f)) + 0.3f * sine(q.step(f * 2.76f)) * std::exp(-t * 20));
        }
    }
    Phase sweep;
    for (size_t i = 0; i < samplesIn(0.4f); ++i) {
        const float t = float(i) * kDt;
        // Rises 2.2 octaves in 0.4 s, from 300 to about 1380 Hz. The half sine below brings the
        // tone in and out at zero level.
        const float f = 300 * std::exp2(t / 0.4f * 2.2f);
        s[i] += 0.18f * std::sin(kPi * t / 0.4f) * sine(sweep.step(f));
    }
    Noise n(901);
    for (int k = 0; k < 9; ++k) {
        // Glints come 60 ms apart, moved up to 20 ms either way. The same generator then gives the
        // pitch, 3000 to 4800 Hz, so an extra draw in between would change all the later glints.
        const size_t start = samplesIn(0.1f + 0.06f * float(k) + 0.02f * n.next());
        const float f = 3000 + 1800 * (0.5f + 0.5f * n.next());
        Phase p;
        for (size_t i = start; i < std::min(s.size(), start + samplesIn(0.12f)); ++i) {
            const float t = float(i - start) * kDt;
            s[i] += 0.07f * std::exp(-t * 40) * sine(p.step(f));
        }
    }
    // The room comes first, as it lengthens the sound from 0.75 to 1.05 s and changes its peak;
    // the fade comes last, so it falls on the new end.
    s = withRoom(s, 0.25f, 0.3f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.08f);
    return s;
}

// A plucked string (a delay line that dulls as it rings) with a glassy chime above it.
Samples item() {
    Samples s(samplesIn(0.5f));
    const float f = midi(79);  // G5
    // The delay line holds one turn of the string, so its length sets the pitch. Cutting it to
    // whole samples puts the string at or slightly above the note.
    const size_t period = size_t(float(kRate) / f);
    std::vector<float> line(period);
    Noise n(1001);
    Filter soft(3500, 0.7f);
    // Softened noise fills the line as the pluck; what follows only recirculates and dulls it.
    for (float& v : line) v = soft.run(n.next());
    size_t at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t next = (at + 1) % period;
        const float out = line[at];
        // Averaging each sample with the one after it wears down the high partials faster than the
        // low ones, and the 0.996 makes the whole string die away. The next sample must be read
        // before it is overwritten, so the line moves on only afterwards.
        line[at] = 0.5f * (line[at] + line[next]) * 0.996f;
        at = next;
        s[i] = 0.55f * out;
    }
    Phase c1, c2;
    const float g = midi(86);  // D6
    // The chime enters 30 ms after the pluck, with its own time counted from there.
    for (size_t i = samplesIn(0.03f); i < s.size(); ++i) {
        const float t = float(i) * kDt - 0.03f;
        s[i] += 0.3f * std::min(1.0f, t / 0.002f) * std::exp(-t * 7) *
                (sine(c1.step(g)) + 0.25f * sine(c2.step(g * 3.01f)) * std::exp(-t * 15));
    }
    s[0] = 0;
    // The string starts at whatever level its noise had, so its first 44 samples are ramped up
    // from zero to avoid a click.
    for (size_t i = 0; i < std::min<size_t>(s.size(), 44); ++i) s[i] *= float(i) / 44;
    s = withRoom(s, 0.2f, 0.2f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.08f);
    return s;
}

// Two warm notes a fifth apart, the second with a gentle vibrato, over a soft third.
Samples life() {
    Samples s(samplesIn(0.9f));
    struct Tone {
        float start, note, gain;
    };
    // Start, note and gain: the root at once, then the fifth and a quieter third together at 0.14
    // s.
    const Tone tones[] = {{0, 72, 0.5f}, {0.14f, 79, 0.55f}, {0.14f, 76, 0.18f}};
    for (const Tone& k : tones) {
        const size_t start = samplesIn(k.start);
        const float f = midi(k.note);
        Phase p, vib;
        Filter warm(2200, 0.7f);
        for (size_t i = start; i < s.size(); ++i) {
            const float t = float(i - start) * kDt;
            // The vibrato grows over the first quarter of a second to 0.4 percent of the pitch, at
            // 6 turns a second.
            const float ff = f * (1 + 0.004f * std::min(1.0f, t * 4) * sine(vib.step(6)));
            const float ph = p.step(ff);
            // A triangle made from the phase: 1 at 0, -1 at 0.5 and back to 1 at 1, so it has no
            // step where the phase wraps and needs no edge smoothing as a saw does.
            const float tri = 4 * std::abs(ph - 0.5f) - 1;
            const float v = warm.run(0.6f * sine(ph) + 0.5f * tri);
            s[i] += k.gain * std::min(1.0f, t / 0.008f) * std::exp(-t * 3.2f) * v;
        }
    }
    s = withRoom(s, 0.28f, 0.35f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.1f);
    return s;
}

// Air rushing by: noise through a band that sweeps up and back down.
Samples swipe() {
    Samples s(samplesIn(0.24f));
    Noise n(1101);
    Filter bp(600, 1.3f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float u = float(i) / float(s.size());
        // The band climbs from 500 to 2800 Hz and returns. The power of 0.7 puts the top at about
        // 37 percent of the sound, for a fast rise and a slower fall. The sweep is so quick that
        // the filter is tuned on every sample.
        bp.tune(500 + 2300 * std::sin(kPi * std::pow(u, 0.7f)), 1.3f);
        bp.run(n.next());
        // Zero at the start and close to zero at the last sample, so this sound needs no fadeOut.
        const float env = std::pow(std::sin(kPi * std::pow(u, 0.6f)), 2.0f);
        s[i] = bp.band * env;
    }
    scaleToPeak(s, 0.85f);
    return s;
}

// A springy blip: a tone that shoots up with a quick wobble, as a spring lets go.
Samples jump() {
    Samples s(samplesIn(0.2f));
    Phase p, w;
    Filter lp(3000, 0.8f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Climbs 1.55 octaves, from 260 to about 760 Hz, in 0.14 s and then holds. The wobble of 5
        // percent, 26 times a second, fades while the pitch climbs.
        const float f = 260 * std::exp2(std::min(t, 0.14f) / 0.14f * 1.55f) *
                        (1 + 0.05f * std::exp(-t * 12) * sine(w.step(26)));
        const float ph = p.step(f);
        const float tri = 4 * std::abs(ph - 0.5f) - 1;
        const float v = lp.run(0.7f * tri + 0.3f * pulse(ph, f, 0.5f));
        s[i] = v * std::min(1.0f, t / 0.004f) * std::exp(-t * 9);
    }
    scaleToPeak(s, 0.85f);
    fadeOut(s, 0.03f);
    return s;
}

// A dull thud with a knock and a crunch on top, the knock and crunch being what a phone's speaker
// gives of it.
Samples hit() {
    Samples s(samplesIn(0.4f));
    Phase p, k;
    Noise n(1201);
    Filter dull(300, 0.8f), crunchBand(2400, 0.9f), knockBand(700, 1.5f);
    float held = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // The thud drops from 128 towards 38 Hz, most of the way within the first tenth of a
        // second.
        const float f = 38 + 90 * std::exp(-t * 22);
        const float thud = sine(p.step(f)) * std::exp(-t * 11);
        // One noise sample per step feeds the rumble, the knock and, held, the crunch.
        const float white = n.next();
        const float rumble = dull.run(white) * std::exp(-t * 14) * 2.2f;
        // Keeps a value for three samples and rounds it to quarters, which leaves nine levels from
        // -1 to 1.
        if (i % 3 == 0) held = std::round(white * 4) / 4;  // held and coarse: the crunch
        crunchBand.run(held);
        const float crunch = crunchBand.band * std::exp(-t * 30) * 1.6f;
        knockBand.run(white);
        const float knock = (0.5f * sine(k.step(330 - 120 * t)) + 2.5f * knockBand.band) * std::exp(-t * 18);
        // The soft limit rounds off the sum of the four parts where they pile up at the start; the
        // levelling below then sets the peak.
        s[i] = softClip(1.8f * (0.6f * thud + 0.6f * rumble + crunch + knock)) * std::min(1.0f, t / 0.0015f);
    }
    scaleToPeak(s, 0.92f);
    fadeOut(s, 0.06f);
    return s;
}

// A low growl: three detuned saws with a wobbling pitch and a wobbling filter, and breath.
Samples zomb() {
    const float length = 1.2f;
    Samples s(samplesIn(length));
    Phase a, b, c, lfo, slow;
    Noise n(1301);
    Filter throat(600, 2.0f), breath(700, 1.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float u = t / length;
        // The voice starts at 105 Hz, rises to about 137 Hz a third of the way through and sinks
        // to 93 Hz. The min stops the sine after its half turn, at 71 percent, so that it does not
        // dip below zero.
        const float contour = 105 + 36 * std::sin(kPi * std::min(1.0f, u * 1.4f)) - 12 * u;
        const float wob = sine(lfo.step(5.5f + 2 * u));
        const float f = contour * (1 + 0.045f * wob + 0.015f * sine(slow.step(1.3f)));
        const float fa = f, fb = f * 1.013f, fc = f * 0.987f;
        const float buzz = saw(a.step(fa), fa) + saw(b.step(fb), fb) + 0.7f * saw(c.step(fc), fc);
        // The same wobble that bends the pitch opens the throat filter, between 520 and 800 Hz, so
        // the two move together like one voice.
        if (i % 16 == 0) throat.tune(520 + 280 * (0.5f + 0.5f * wob), 2.0f);
        breath.run(n.next());
        const float v = throat.run(buzz) + 0.5f * breath.band;
        const float env = std::min(1.0f, t / 0.12f) * std::min(1.0f, (length - t) / 0.35f);
        // The envelope counts twice: inside the limit it makes the loud middle rougher than the
        // ends, and outside it brings the growl to silence. It reaches zero at the full length, so
        // no fadeOut follows.
        s[i] = softClip(1.1f * v * env) * env;
    }
    scaleToPeak(s, 0.88f);
    return s;
}

// A bright brass sting: three quick pickup notes into a held major chord.
Samples push() {
    Samples s(samplesIn(1.05f));
    struct Horn {
        float start, length, note, gain;
    };
    // Three pickups of 0.11 s follow one another up to 0.33 s, where four horns (notes 60, 72, 76
    // and 79, a C major chord) start together.
    const Horn horns[] = {{0, 0.11f, 67, 0.5f},     {0.11f, 0.11f, 72, 0.5f},  {0.22f, 0.11f, 76, 0.5f},
                          {0.33f, 0.62f, 79, 0.5f}, {0.33f, 0.62f, 76, 0.35f}, {0.33f, 0.62f, 72, 0.35f},
                          {0.33f, 0.62f, 60, 0.3f}};
    for (const Horn& h : horns) {
        const size_t start = samplesIn(h.start);
        const float f = midi(h.note);
        Phase p1, p2, vib;
        Filter lp(800, 1.0f);
        // The 0.08 s added here is the release after the gate; the chord thus ends at 1.03 s,
        // inside the 1.05 s buffer.
        const size_t len = samplesIn(h.length + 0.08f);
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float t = float(i) * kDt;
            // The filter opens over the first 40 ms and then closes a little, which gives the note
            // its brassy attack.
            if (i % 16 == 0) lp.tune(500 + 2800 * std::min(1.0f, t / 0.04f) * (0.6f + 0.4f * std::exp(-t * 3)), 1.0f);
            // The vibrato waits 0.15 s, so the short pickups stay almost straight and the held
            // chord gets it in full.
            const float ff = f * (1 + 0.005f * std::min(1.0f, std::max(0.0f, t - 0.15f) * 4) * sine(vib.step(5.8f)));
            const float v = lp.run(saw(p1.step(ff * 1.003f), ff) + saw(p2.step(ff * 0.997f), ff));
            s[start + i] += h.gain * 0.5f * v * gateEnvelope(t, 0.015f, h.length, 0.08f);
        }
    }
    Noise n(1401);
    Filter hp(5000, 0.7f);
    // A hiss of high noise starts with the held chord.
    for (size_t i = samplesIn(0.33f); i < s.size(); ++i) {
        const float t = float(i) * kDt - 0.33f;
        hp.run(n.next());
        s[i] += 0.12f * hp.high * std::exp(-t * 4);
    }
    s = withRoom(s, 0.3f, 0.35f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.1f);
    return s;
}

// A short siren chirp: up and back down.
Samples cop() {
    Samples s(samplesIn(0.42f));
    Phase p;
    Filter lp(2600, 0.8f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Both halves meet at 1320 Hz at 0.17 s: the first climbs there from 620 and the second
        // falls from there to 650 at the end. Changing one peak alone would put a jump in the
        // pitch.
        const float f = t < 0.17f ? 620 + 700 * std::sin(0.5f * kPi * t / 0.17f)
                                  : 650 + 670 * std::cos(0.5f * kPi * (t - 0.17f) / 0.25f);
        const float ph = p.step(f);
        const float tri = 4 * std::abs(ph - 0.5f) - 1;
        s[i] = lp.run(0.75f * tri + 0.25f * pulse(ph, f, 0.5f)) * std::min(1.0f, t / 0.01f);
    }
    scaleToPeak(s, 0.85f);
    fadeOut(s, 0.08f);
    return s;
}

// ---- the coin's streak ----

// The coin's two partials a fourth apart, at a step of the streak's scale, in a colour: plain,
// double coins (brighter, an octave of shimmer), the magnet (a glassy bell). The two copies of each
// differ a little in tuning and decay.
Samples coinNote(int step, int colour, int copy) {
    static constexpr float kScale[kCoinSteps] = {0, 2, 4, 7, 9, 12, 14, 16};
    // Steps are semitones above note 79 in a major pentatonic scale, so step 5 is an octave up.
    // The copies lie 0.08 of a semitone above and 0.06 below, enough to keep repeats from sounding
    // identical.
    const float base = 79 + kScale[std::clamp(step, 0, kCoinSteps - 1)] + (copy ? 0.08f : -0.06f);
    const float f1 = midi(base), f2 = midi(base + 5);
    Samples s(samplesIn(0.3f));
    Phase a1, a2, b1, b2, shimmer, bell, bellMod;
    const float split = 0.045f, decay = copy ? 19.0f : 16.5f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        float v = 0;
        // The first partial runs 20 ms into the second one and fades out over that time, so there
        // is no gap or click at the 45 ms split.
        if (t < split + 0.02f) {
            const float env = std::min(1.0f, t / 0.0015f) * std::exp(-t * 18) *
                              std::max(0.0f, 1 - std::max(0.0f, t - split) / 0.02f);
            v += env * (sine(a1.step(f1)) + 0.25f * sine(a2.step(f1 * 3)));
        }
        if (t >= split) {
            const float u = t - split;
            const float env = std::min(1.0f, u / 0.0015f) * std::exp(-u * decay);
            v += env * (sine(b1.step(f2)) + 0.2f * sine(b2.step(f2 * 3)) * std::exp(-u * 10));
            // The shimmer lies a hair off the octave (2.003), so it beats slowly against the
            // partial below.
            if (colour == 1) v += 0.3f * env * sine(shimmer.step(f2 * 2.003f)) * std::exp(-u * 6);
            if (colour == 2)
                v += 0.35f * env * sine(bell.step(f2 * 1.5f) + 0.6f * std::exp(-u * 12) * sine(bellMod.step(f2 * 3.5f)));
        }
        s[i] = 0.6f * v;
    }
    s = withRoom(s, colour == 2 ? 0.18f : 0.1f, 0.08f, 0.5f);
    fadeOut(s, 0.04f);
    // The higher steps weigh more to the ear: down so that every step is as loud as the first.
    static constexpr float kEven[kCoinSteps] = {0, 0.1f, 0.4f, 1.0f, 1.3f, 1.9f, 2.1f, 2.5f};
    // Turns decibels into a gain: 2.5 dB down at step 7 is a factor of about 0.75. Nothing here
    // levels the coin to a peak, as that would undo the balance between the steps.
    return Synth::gain(std::move(s), std::pow(10.0f, -kEven[std::clamp(step, 0, kCoinSteps - 1)] / 20));
}

// ---- power-ups ----

// A power-up's sting: a quick run of notes in its own timbre, with its own gesture beside it.
Samples powerSting(PowerUp kind) {
    Samples s(samplesIn(0.8f));
    struct Look {
        std::array<float, 5> notes;
        float spacing;
        int wave;  // 0 bell, 1 square, 2 saw
    };
    // Rows are picked by the power-up's number, so they have to stay in the enum's order.
    static constexpr Look looks[kPowerUps] = {
        {{64, 71, 76, 83, 88}, 0.05f, 0},   // magnet: a bell run up in fifths
        {{67, 72, 79, 84, 91}, 0.04f, 2},   // fly: bright saws
        {{62, 69, 74, 78, 81}, 0.06f, 1},   // plane: a square fanfare
        {{72, 67, 76, 72, 84}, 0.07f, 1},   // boots: bouncing
        {{76, 79, 84, 88, 91}, 0.035f, 0},  // star: a sparkle
    };
    const Look& look = looks[size_t(kind)];
    for (size_t k = 0; k < look.notes.size(); ++k) {
        const size_t start = samplesIn(look.spacing * float(k));
        Phase p, q;
        Filter lp(3500, 0.8f);
        const float f = midi(look.notes[k]);
        for (size_t i = start; i < s.size(); ++i) {
            const float t = float(i - start) * kDt;
            const float ph = p.step(f);
            float v = 0;
            switch (look.wave) {
            case 0: v = sine(ph) + 0.3f * sine(q.step(f * 2.76f)) * std::exp(-t * 20); break;
            case 1: v = lp.run(0.6f * pulse(ph, f, 0.4f)); break;
            default: v = lp.run(0.5f * saw(ph, f) + 0.5f * saw(q.step(f * 1.006f), f)); break;
            }
            // The last note dies more slowly (5 against 11 a second), so the run lands on it.
            s[i] += 0.3f * std::min(1.0f, t / 0.002f) * std::exp(-t * (k + 1 == look.notes.size() ? 5.0f : 11.0f)) * v;
        }
    }
    Noise n(950 + std::uint32_t(kind));
    Filter band(800, 1.2f);
    Phase g;
    // The gesture covers the first 0.45 s, with u going from 0 to 1; it shares the buffer with the
    // notes and is added to them.
    for (size_t i = 0; i < samplesIn(0.45f); ++i) {
        const float t = float(i) * kDt;
        const float u = t / 0.45f;
        switch (kind) {
        case PowerUp::Magnet: s[i] += 0.22f * std::sin(kPi * u) * sine(g.step(220 + 660 * u + 30 * sine(8 * t))); break;
        case PowerUp::Fly:
            band.tune(600 + 3000 * u, 1.4f);
            band.run(n.next());
            s[i] += 0.5f * std::sin(kPi * u) * band.band;
            break;
        case PowerUp::Plane:
            s[i] += 0.12f * std::sin(kPi * u) * saw(g.step(180 + 200 * u), 180) * (0.6f + 0.4f * sine(22 * t));
            break;
        case PowerUp::Boots: s[i] += 0.25f * std::exp(-t * 7) * sine(g.step(300 * (1 + 0.4f * sine(14 * t)))); break;
        case PowerUp::Star:
            // Sounds for 200 samples out of every 600. The phase advances only while it sounds,
            // and each glint decays from its own start.
            if (i % 600 < 200) s[i] += 0.1f * sine(g.step(3200 + 1200 * u)) * std::exp(-float(i % 600) / 60);
            break;
        }
    }
    s = withRoom(s, 0.22f, 0.25f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.08f);
    return s;
}

// While a power-up lasts: a quiet layer of its own, 2 s that loop round.
Samples powerLayer(PowerUp kind) {
    const float length = 2;
    // A tone of a whole number of turns over the loop, so that it meets itself.
    auto whole = [&](float f) { return std::round(f * length) / length; };
    Samples s(samplesIn(length));
    Noise n(970 + std::uint32_t(kind));
    Phase a, b;
    Filter band(1200, 1.0f);
    const Samples raw = [&] {
        Samples r(s.size());
        for (float& v : r) v = n.next();
        return r;
    }();
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float beat = t * 2;  // pulses a second, a whole number over the loop
        switch (kind) {
        case PowerUp::Magnet:  // a humming field that swells twice a second
            s[i] = (0.6f + 0.4f * sine(beat)) * (sine(a.step(whole(midi(64)))) + 0.4f * sine(b.step(whole(midi(71)))));
            break;
        case PowerUp::Fly:  // the pack's jet
            s[i] = raw[i];
            break;
        case PowerUp::Plane:  // the propeller's beat on an engine's buzz
            // 12 beats and 220 turns a second are whole over 2 s as they stand, so they need no
            // rounding.
            s[i] = (0.55f + 0.45f * sine(t * 12)) * saw(a.step(220), 220) * 0.5f;
            break;
        case PowerUp::Boots:  // springy ticks
            // Four ticks a second. The pitch slides down inside a tick, so the phase does not come
            // round whole, but by the seam the tick has decayed to practically nothing.
            s[i] = std::exp(-wrap(t * 4) * 40) * sine(a.step(midi(84) * (1 + 0.3f * std::exp(-wrap(t * 4) * 20))));
            break;
        case PowerUp::Star:  // a glitter of high blips
            // Six blips a second climb through notes 93, 98 and 103. Twelve blips make four full
            // rounds, so the pattern continues across the seam.
            s[i] = std::exp(-wrap(t * 6) * 25) * sine(a.step(midi(93 + 5 * float(int(t * 6) % 3))));
            break;
        }
    }
    // Only the jet and the propeller are filtered, and only after the whole loop is written,
    // because the filter's warm-up needs the loop's end. The jet keeps the band and the propeller
    // the low pass.
    if (kind == PowerUp::Fly || kind == PowerUp::Plane) {
        const Samples dry = s;
        loopFilter(s, [&](float, size_t i, bool) {
            band.run(dry[i]);
            return kind == PowerUp::Fly ? band.band : band.low;
        });
    }
    scaleToPeak(s, 0.6f);
    return s;
}

// The last two seconds of a power-up: blips that come faster as it runs out.
Samples powerEnding() {
    Samples s(samplesIn(2.0f));
    // The gaps shrink from 0.42 to 0.14 s. The last blip ends at 1.94 s, inside the 2 s.
    const float at[] = {0, 0.42f, 0.78f, 1.08f, 1.33f, 1.54f, 1.71f, 1.85f};
    for (size_t k = 0; k < std::size(at); ++k) {
        const size_t start = samplesIn(at[k]);
        Phase p;
        // Blips alternate between 1760 Hz and 1320 Hz, a fourth lower.
        const float f = k % 2 ? 1320 : 1760;
        for (size_t i = 0; i < samplesIn(0.09f) && start + i < s.size(); ++i) {
            const float t = float(i) * kDt;
            const float ph = p.step(f);
            s[start + i] += 0.5f * std::min(1.0f, t / 0.002f) * std::exp(-t * 35) *
                            (sine(ph) + 0.3f * (4 * std::abs(ph - 0.5f) - 1));
        }
    }
    fadeOut(s, 0.05f);
    scaleToPeak(s, 0.85f);
    return s;
}

// ---- the end of a run ----

// A fall: four notes sliding down a semitone each, a low brass under them, a crash of noise.
Samples death() {
    Samples s(samplesIn(1.7f));
    const float notes[] = {70, 69, 68, 67};
    for (size_t k = 0; k < 4; ++k) {
        const size_t start = samplesIn(0.16f * float(k));
        // The first three notes last as long as the gap to the next one, so they join up through
        // their releases; the fourth is held for a second.
        const float len = k == 3 ? 1.0f : 0.16f;
        Phase p1, p2, vib;
        Filter lp(1500, 1.0f);
        for (size_t i = 0; i < samplesIn(len + 0.1f) && start + i < s.size(); ++i) {
            const float t = float(i) * kDt;
            // Only the last note sags: after 0.3 s it falls at half an octave a second.
            const float bend = k == 3 ? std::exp2(-std::max(0.0f, t - 0.3f) * 0.5f) : 1.0f;
            const float f = midi(notes[k]) * bend * (1 + 0.01f * std::min(1.0f, t * 3) * sine(vib.step(5)));
            if (i % 16 == 0) lp.tune(700 + 1800 * std::exp(-t * 3), 1.0f);
            const float v = lp.run(saw(p1.step(f), f) + saw(p2.step(f * 1.005f), f));
            s[start + i] += 0.3f * v * gateEnvelope(t, 0.01f, len, 0.1f);
        }
    }
    Noise n(1501);
    Filter hp(1500, 0.7f);
    Phase low;
    for (size_t i = 0; i < samplesIn(0.6f); ++i) {
        const float t = float(i) * kDt;
        hp.run(n.next());
        // The crash is high noise over a sine that drops from 190 to 110 Hz; both start with the
        // first note.
        s[i] += 0.25f * hp.high * std::exp(-t * 6) + 0.35f * sine(low.step(110 + 80 * std::exp(-t * 15))) * std::exp(-t * 8);
    }
    s = withRoom(s, 0.3f, 0.4f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.15f);
    return s;
}

// Game over: a marimba run down the chord of A minor onto a soft held chord.
Samples gameOverJingle() {
    Samples s(samplesIn(2.6f));
    const float run[] = {81, 76, 72, 69, 64};
    for (size_t k = 0; k < std::size(run); ++k) {
        const Samples m = marimba(midi(run[k]), 0.5f);
        s = Synth::mix(std::move(s), m, 1, 0.14f * float(k), kRate);
    }
    // The chord comes in at 0.7 s, one step of 0.14 s after the last marimba note. With its
    // release it lasts 1.75 s and is over before the 2.6 s are up.
    for (float note : {57.0f, 60.0f, 64.0f, 69.0f}) {
        const Samples e = electricPiano(midi(note), 1.4f, 0.22f);
        s = Synth::mix(std::move(s), e, 1, 0.7f, kRate);
    }
    // Sets the length again after the mixing, so the room starts from exactly 2.6 s and the
    // finished jingle lasts 3.1 s.
    s.resize(samplesIn(2.6f));
    s = withRoom(s, 0.3f, 0.5f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.2f);
    return s;
}

// ---- moves and buttons ----

// A roll: a low whoosh falling, with a soft thump of the body at its start.
Samples roll() {
    Samples s(samplesIn(0.3f));
    Noise n(1601);
    Filter bp(1200, 1.1f);
    Phase thump;
    for (size_t i = 0; i < s.size(); ++i) {
        const float u = float(i) / float(s.size());
        const float t = float(i) * kDt;
        // The whoosh falls from 1500 to 400 Hz. Its envelope below peaks a quarter of the way in
        // and is near zero at the end.
        bp.tune(1500 - 1100 * u, 1.1f);
        bp.run(n.next());
        const float env = std::pow(std::sin(kPi * std::pow(u, 0.5f)), 2.0f);
        s[i] = 1.3f * bp.band * env + 0.5f * sine(thump.step(180 - 60 * u)) * std::exp(-t * 25);
    }
    scaleToPeak(s, 0.85f);
    fadeOut(s, 0.03f);
    return s;
}

// A button: a short, soft tick; a disabled one, a dull knock lower down.
Samples click(bool enabled) {
    Samples s(samplesIn(enabled ? 0.06f : 0.09f));
    Phase p, q;
    Noise n(1701);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float f = enabled ? 1900 : 420;
        // The second partial lies above the first when enabled (4560 over 1900 Hz) and below it
        // when disabled (252 under 420 Hz).
        const float body = sine(p.step(f)) + (enabled ? 0.3f * sine(q.step(f * 2.4f)) : 0.5f * sine(q.step(f * 0.6f)));
        s[i] = std::min(1.0f, t / 0.0008f) * std::exp(-t * (enabled ? 90.0f : 45.0f)) * (body + 0.2f * n.next());
    }
    scaleToPeak(s, 0.8f);
    fadeOut(s, 0.01f);
    return s;
}

// ---- the table of every sound ----

using Maker = std::function<std::shared_ptr<AudioClip>(const std::string& name)>;

// Wraps a generator so that it runs only when the clip is first asked for; filling the table
// renders nothing. The loop flag here goes to the clip itself.
Maker samples(std::function<Samples()> make, bool loop = false) {
    return [make = std::move(make), loop](const std::string& name) { return Synth::clip(name, make(), kRate, loop); };
}

// One row of the sound table: how to make the clip, and how it is played.
struct Made {
    Maker make;
    float volume;
    // What isLoop answers. It is separate from the flag given to samples(), so a loop made of
    // samples sets both.
    bool loop = false;
    float duck = 0;  // dB the music dips under it
};

// 6 dB is about half the amplitude; the two sounds that end a run dip the music by 8.
constexpr float kStingDuck = 6;

// Built on first use and constant afterwards, so threads read it without taking madeLock.
const std::map<std::string, Made>& makers() {
    static const std::map<std::string, Made> table{
        {"Coin", {samples([] { return coinNote(0, 0, 0); }), 0.52f}},
        {"Power", {samples(power), 0.74f, false, kStingDuck}},
        {"Item", {samples(item), 0.73f, false, kStingDuck}},
        {"Life", {samples(life), 0.51f, false, kStingDuck}},
        {"Cop", {samples(cop), 0.16f}},
        {"Swipe", {samples(swipe), 0.44f}},
        {"Jump", {samples(jump), 0.56f}},
        {"Hit", {samples(hit), 0.5f}},
        {"Zomb", {samples(zomb), 0.45f}},
        {"Push", {samples(push), 0.85f, false, kStingDuck}},
        {"Roll", {samples(roll), 0.51f}},
        {"Death", {samples(death), 0.75f, false, 8}},
        {"GameOver", {samples(gameOverJingle), 0.7f, false, 8}},
        {"PowerMagnet", {samples([] { return powerSting(PowerUp::Magnet); }), 0.79f, false, kStingDuck}},
        {"PowerFly", {samples([] { return powerSting(PowerUp::Fly); }), 0.79f, false, kStingDuck}},
        {"PowerPlane", {samples([] { return powerSting(PowerUp::Plane); }), 0.86f, false, kStingDuck}},
        {"PowerBoots", {samples([] { return powerSting(PowerUp::Boots); }), 0.64f, false, kStingDuck}},
        {"PowerStar", {samples([] { return powerSting(PowerUp::Star); }), 1.0f, false, kStingDuck}},
        {"PowerEnding", {samples(powerEnding), 0.75f}},
        {"Click", {samples([] { return click(true); }), 0.5f}},
        {"ClickOff", {samples([] { return click(false); }), 0.5f}},
        {"MenuMusic", {[](const std::string&) { return menuScore(); }, 0.55f, true}},
        {"RunMusic", {[](const std::string&) { return runScore(); }, 0.54f, true}},
        {"GameOverLoop", {[](const std::string&) { return gameOverScore(); }, 0.21f, true}},
        {"MagnetLoop", {samples([] { return powerLayer(PowerUp::Magnet); }, true), 0.06f, true}},
        {"FlyLoop", {samples([] { return powerLayer(PowerUp::Fly); }, true), 0.07f, true}},
        {"PlaneLoop", {samples([] { return powerLayer(PowerUp::Plane); }, true), 0.06f, true}},
        {"BootsLoop", {samples([] { return powerLayer(PowerUp::Boots); }, true), 0.2f, true}},
        {"StarLoop", {samples([] { return powerLayer(PowerUp::Star); }, true), 0.14f, true}},
        {"CityHum", {samples(cityHum, true), 0.09f, true}},
        {"Wind", {samples(wind, true), 0.085f, true}},
        {"Traffic", {samples(traffic, true), 0.096f, true}},
    };
    return table;
}

// Guards madeClips(): whatever reads or changes that map holds this lock.
std::mutex& madeLock() {
    static std::mutex lock;
    return lock;
}

// Finished clips by key: a table name, or a "Coin/..." key made in coin().
std::map<std::string, std::shared_ptr<AudioClip>>& madeClips() {
    static std::map<std::string, std::shared_ptr<AudioClip>> made;
    return made;
}

// Made once and shared. The run's sounds may be made ahead on another thread (prepareRunContent).
std::shared_ptr<AudioClip> cached(const std::string& key, const std::function<std::shared_ptr<AudioClip>()>& make) {
    auto& made = madeClips();
    // Held while the clip is being made, so two threads cannot make the same one twice, and a
    // thread that asks for any clip meanwhile waits. The lock is not recursive: a maker that
    // called clip() or coin() would lock it a second time and hang.
    const std::lock_guard hold(madeLock());
    if (auto it = made.find(key); it != made.end()) return it->second;
    auto c = make();
    made.emplace(key, c);
    return c;
}

}  // namespace

// An unknown name gives 0, which is silence, and adds nothing to the table.
float volumeOf(const std::string& name) {
    const auto it = makers().find(name);
    return it == makers().end() ? 0 : it->second.volume;
}

// The order counts: table() takes the first kTableNames entries, so a new sound must not be put
// among them by accident. It also needs its row in makers(), or clip() returns null for it.
const std::vector<std::string>& names() {
    static const std::vector<std::string> all{"Coin",       "Power",      "Item",      "Life",         "Cop",
                                              "Swipe",      "Jump",       "Hit",       "Zomb",         "Push",
                                              "Roll",       "Death",      "GameOver",  "PowerMagnet",  "PowerFly",
                                              "PowerPlane", "PowerBoots", "PowerStar", "PowerEnding",  "Click",
                                              "ClickOff",   "MenuMusic",  "RunMusic",  "GameOverLoop", "MagnetLoop",
                                              "FlyLoop",    "PlaneLoop",  "BootsLoop", "StarLoop",     "CityHum",
                                              "Wind",       "Traffic"};
    return all;
}

// The names that have a maker, in alphabetical order because they come from a sorted map; names()
// keeps its own order.
std::vector<std::string> madeNames() {
    std::vector<std::string> out;
    for (const auto& [name, made] : makers()) out.push_back(name);
    return out;
}

bool isLoop(const std::string& name) {
    const auto it = makers().find(name);
    return it != makers().end() && it->second.loop;
}

// Gives plain samples for either kind of clip: one that holds a score is rendered from it, and
// others are read sample by sample. It goes through clip(), so it fills the cache too; an unknown
// name gives an empty list.
std::vector<float> render(const std::string& name) {
    const auto c = clip(name);
    if (!c) return {};
    if (c->score) return renderDry(*c->score);
    std::vector<float> s(c->samples.size());
    for (size_t i = 0; i < s.size(); ++i) s[i] = c->at(i);
    return s;
}

std::shared_ptr<AudioClip> clip(const std::string& name) {
    const auto it = makers().find(name);
    // Unknown names leave before the cache, so it never stores an entry for them.
    if (it == makers().end()) return nullptr;
    return cached(name, [&] {
        auto c = it->second.make(name);
        // The fields are set inside the maker, under the lock, so no other thread gets the clip
        // half set up.
        c->duck = it->second.duck;
        // The same family and voice limit that coin() gives its clips, as this one is the first of
        // the streak.
        if (name == "Coin") {
            c->family = "Coin";
            c->maxVoices = kMaxCoins;
        }
        return c;
    });
}

std::shared_ptr<AudioClip> coin(int step, CoinColour colour, int copy) {
    step = std::clamp(step, 0, kCoinSteps - 1);
    // Keeps the lowest bit, so a running counter can be passed in: 0, 1, 2, 3 give copies 0, 1, 0,
    // 1.
    copy = copy & 1;
    // The plain first coin is the table's own "Coin", so both ways of asking share one clip.
    if (step == 0 && colour == CoinColour::Plain && copy == 0) return clip("Coin");
    // Built from the clamped values, so step 99 finds the clip of the last step instead of storing
    // it again. Step 3, colour 1, copy 0 gives "Coin/3/1/0".
    const std::string key = "Coin/" + std::to_string(step) + "/" + std::to_string(int(colour)) + "/" + std::to_string(copy);
    return cached(key, [&] {
        auto c = Synth::clip("Coin", coinNote(step, int(colour), copy));
        c->family = "Coin";
        c->maxVoices = kMaxCoins;
        return c;
    });
}

std::shared_ptr<AudioClip> powerUpClip(PowerUp kind, PowerSound sound) {
    static const char* const stings[kPowerUps] = {"PowerMagnet", "PowerFly", "PowerPlane", "PowerBoots", "PowerStar"};
    static const char* const layers[kPowerUps] = {"MagnetLoop", "FlyLoop", "PlaneLoop", "BootsLoop", "StarLoop"};
    const auto i = size_t(kind);
    // A negative number turns into a huge one in the cast, so this single test covers both ends of
    // the range. The name lists above follow the enum's order.
    if (i >= size_t(kPowerUps)) return nullptr;
    switch (sound) {
    case PowerSound::Sting: return clip(stings[i]);
    case PowerSound::Layer: return clip(layers[i]);
    // One ending serves all the power-ups.
    case PowerSound::Ending: return clip("PowerEnding");
    }
    return nullptr;
}

// Only these two names have others to offer; anything else, known or not, gives an empty list.
std::vector<std::string> voicesOf(const std::string& name) {
    if (name == "Swipe") return {"Roll"};
    if (name == "Power") return {"PowerMagnet", "PowerFly", "PowerPlane", "PowerBoots", "PowerStar"};
    return {};
}

// Clips that are not in the cache yet are made here, so the first call can take long unless the
// sounds were prepared.
std::vector<AudiosManager::SoundGroup> table() {
    std::vector<AudiosManager::SoundGroup> t;
    for (size_t i = 0; i < kTableNames; ++i) t.push_back({clip(names()[i]), names()[i], volumeOf(names()[i])});
    return t;
}

// Drops only the cache's share: a player still holding the clip keeps it alive, and the next
// clip("MenuMusic") makes it anew.
void releaseMenuMusic() {
    const std::lock_guard hold(madeLock());
    madeClips().erase("MenuMusic");
}

// Fills the cache one clip at a time and takes the lock anew for each, so another thread can get a
// sound in between. The menu's music is left out, as making it here would bring back what
// releaseMenuMusic() let go.
void prepareRunSounds() {
    for (const std::string& name : names())
        if (name != "MenuMusic") clip(name);
    // Six clips a step, three colours by two copies; the plain first one is already there as
    // "Coin".
    for (int step = 0; step < kCoinSteps; ++step)
        for (CoinColour colour : {CoinColour::Plain, CoinColour::Double, CoinColour::Magnet})
            for (int copy = 0; copy < 2; ++copy) coin(step, colour, copy);
}

Loop menuMusic() { return {clip("MenuMusic"), volumeOf("MenuMusic")}; }
Loop runMusic() { return {clip("RunMusic"), volumeOf("RunMusic")}; }

// Counts from 1: 1 is the hum, 2 the wind, 3 the traffic. Any other number, 0 included, gives an
// empty Loop and makes nothing.
Loop ambience(int which) {
    static const char* const loops[] = {"CityHum", "Wind", "Traffic"};
    if (which < 1 || which > 3) return {};
    const char* name = loops[which - 1];
    return {clip(name), volumeOf(name)};
}

}  // namespace sounds
