// The sounds are built from a few instruments (a soft electric piano, a plucked bass, a marimba, a
// square lead, synth stabs, and drums made of shaped noise and falling sines), played from short
// note tables into circular buffers, so that a loop's ringing tail lands on its own start.
#include "content/Sounds.h"

#include "platform/Synth.h"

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

using Samples = std::vector<float>;
constexpr int kRate = Synth::kRate;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = 1.0f / float(kRate);

// Rounds down to whole samples. Zero and negative times give 0, because converting a negative
// float to size_t is undefined.
size_t samplesIn(float seconds) { return seconds > 0 ? size_t(seconds * float(kRate)) : 0; }

// Equal temperament around note 69 at 440 Hz: twelve notes up doubles the frequency, so 81 gives
// 880 and 57 gives 220.
float midi(float note) { return 440.0f * std::exp2((note - 69) / 12); }

// ---- building blocks ----

// xorshift32: white noise in -1..1, the same for the same seed.
struct Noise {
    std::uint32_t s;
    // A zero state would stay zero through all the shifts and give a constant -1, so seed 0
    // becomes 1.
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) * (2.0f / 4294967296.0f) - 1.0f;
    }
};

// The whole part below x, without a library call in the inner loops.
[[gnu::always_inline]] inline float wrap(float x) {
    // The cast cuts toward zero, which is one too high for a negative fraction, so that case takes
    // one more off: -0.25 has i = 0 and gives 0.75, while 2.25 gives 0.25. x has to fit in an int.
    const float i = float(int(x));
    return x - (x < i ? i - 1 : i);
}

// 4096 steps to a cycle and one more entry that closes it, so that sine() can read the entry after
// the last step without a wrap of its own.
const std::array<float, 4097> kSineTable = [] {
    std::array<float, 4097> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = float(std::sin(2 * std::numbers::pi * double(i) / 4096));
    return t;
}();

// sin(2 pi phase) from a table, phase in cycles (any real number).
[[gnu::always_inline]] inline float sine(float phase) {
    const float x = phase * 4096;
    int i = int(x);
    // Turns the cast into a floor for negative phases, so that frac stays in 0..1 and the mask
    // below can wrap the index. Phase -0.25 gives i = -1024, which masks to 3072, three quarters
    // round the table: -1.
    i -= x < float(i);
    const float frac = x - float(i);
    const auto at = size_t(unsigned(i) & 4095u);
    return kSineTable[at] + (kSineTable[at + 1] - kSineTable[at]) * frac;
}

// Phase that advances by frequency / rate each step, kept in 0..1.
struct Phase {
    float p = 0;
    float step(float frequency) {
        // Hands out the phase from before the step, so a fresh oscillator starts at 0 and its sine
        // at silence. Wrapping each step keeps p small, so a long loop loses no precision in its
        // pitch.
        const float now = p;
        p = wrap(p + frequency * kDt);
        return now;
    }
};

// exp(-rate * t) at successive samples, by one multiplication a step.
struct Decay {
    // Starts at 1 and depends on one call per sample: a skipped call stretches the decay and an
    // extra one shortens it. A rate of 28 falls to about 0.37 after 1/28 second.
    float v = 1, k;
    explicit Decay(float rate) : k(std::exp(-rate * kDt)) {}
    float next() {
        const float now = v;
        v *= k;
        return now;
    }
};

// Band-limited edges for saw and square waves.
float blep(float t, float dt) {
    // t is the phase in 0..1 and dt the phase covered by one sample. The correction is zero except
    // within one sample of the wrap, where it runs up to 1 just before it and starts from -1 just
    // after it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// At p = 0 the bare ramp is -1 and the correction -1, which gives 0; just before the wrap it is 1
// - 1, also 0. The jump thus passes through the middle instead of aliasing. The frequency only
// sets the width of that edge, so it should match the one that steps p.
float saw(float p, float frequency) { return 2 * p - 1 - blep(p, frequency * kDt); }

float pulse(float p, float frequency, float width = 0.5f) {
    const float dt = frequency * kDt;
    // Shifts the phase so that the falling edge lies at q = 0, where blep can round it like the
    // rising edge at p = 0. With width 0.35, p = 0.35 gives q = 1, which wraps to 0.
    float q = p + 1 - width;
    q = wrap(q);
    return (p < width ? 1.0f : -1.0f) + blep(p, dt) - blep(q, dt);
}

// A state-variable filter (trapezoidal), giving low, band and high pass at once.
struct Filter {
    // ic1 and ic2 carry the signal's memory and the rest are coefficients. tune() touches only the
    // coefficients, so a cutoff can sweep in the middle of a note without restarting the filter.
    float ic1 = 0, ic2 = 0, g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    float low = 0, band = 0, high = 0;
    Filter(float cutoff = 1000, float q = 0.707f) { tune(cutoff, q); }
    void tune(float cutoff, float q = 0.707f) {
        // The tangent below runs off to infinity at half the sample rate, so the cutoff stops
        // short of it. The floor under q keeps k finite in the same way.
        cutoff = std::clamp(cutoff, 10.0f, 0.45f * float(kRate));
        g = std::tan(kPi * cutoff * kDt);
        k = 1 / std::max(q, 0.05f);
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Call once per sample. It returns the low pass; callers that want the band or high pass
    // ignore the result and read the field, which holds the value of the latest call.
    float run(float v0) {
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = v0 - k * v1 - v2;
        return low;
    }
};

// A small room: four damped combs into two all-passes.
struct Reverb {
    struct Comb {
        std::vector<float> line;
        size_t at = 0;
        float store = 0;
        // Reads the oldest sample before overwriting it, so the delay is exactly the line's
        // length. What goes back in is first smoothed by `store`, so each round trip is duller
        // than the last, and feedback below 1 makes it die away.
        float run(float x, float feedback, float damp) {
            const float out = line[at];
            store = out * (1 - damp) + store * damp;
            line[at] = x + store * feedback;
            if (++at == line.size()) at = 0;
            return out;
        }
    };
    struct AllPass {
        std::vector<float> line;
        size_t at = 0;
        // A single pulse of 1 comes out as -1 at once, then 1, 0.5, 0.25 and so on, one line
        // length apart. This thickens the combs' separate echoes into a wash.
        float run(float x) {
            const float held = line[at];
            line[at] = x + held * 0.5f;
            if (++at == line.size()) at = 0;
            return held - x;
        }
    };
    // The delays are in samples and share hardly any factors, so the combs' repeats seldom fall
    // together into an audible beat. Being sample counts, they also tie the room's size to kRate.
    std::array<Comb, 4> combs{Comb{std::vector<float>(778)}, Comb{std::vector<float>(808)}, Comb{std::vector<float>(745)},
                              Comb{std::vector<float>(711)}};
    std::array<AllPass, 2> passes{AllPass{std::vector<float>(278)}, AllPass{std::vector<float>(220)}};
    float feedback, damp;
    explicit Reverb(float size = 0.78f, float damping = 0.35f) : feedback(size), damp(damping) {}
    // Returns the room alone, without the dry sound, which callers add themselves. Each comb gets
    // a quarter of the input, so that the four together stay near its level.
    float run(float x) {
        float sum = 0;
        for (Comb& c : combs) sum += c.run(x * 0.25f, feedback, damp);
        for (AllPass& a : passes) sum = a.run(sum);
        return sum;
    }
};

// Adds reverb to a one-shot, lengthening it by `tail` seconds for the room to die away.
Samples withRoom(Samples s, float wet, float tail, float size = 0.72f) {
    // The silence has to be there before the room runs: the loop below then feeds it zeros past
    // the sound's end and records what still rings.
    s.resize(s.size() + samplesIn(tail), 0.0f);
    Reverb room(size);
    for (float& v : s) v += wet * room.run(v);
    return s;
}

// Where a loop's effects warm up: its last seconds, long enough for anything older to have died away.
size_t warmUpFrom(const Samples& s) { return s.size() - std::min(s.size(), samplesIn(4)); }

// The same for a loop: the room is first filled with the loop's end, so the end rings into the start.
void loopRoom(Samples& s, float wet, float size = 0.8f) {
    Reverb room(size);
    // The output is dropped and the samples stay unchanged; only the room's delay lines fill. A
    // loop shorter than the warm-up is run through whole.
    for (size_t i = warmUpFrom(s); i < s.size(); ++i) room.run(s[i]);
    for (float& v : s) v += wet * room.run(v);
}

// A feedback echo on a loop, wrapped the same way.
void loopEcho(Samples& s, float seconds, float feedback, float wet) {
    // At least one sample, so that line[at] exists even for a zero delay.
    const size_t d = std::max<size_t>(1, samplesIn(seconds));
    std::vector<float> line(d, 0.0f);
    size_t at = 0;
    auto run = [&](float x) {
        const float out = line[at];
        line[at] = x + out * feedback;
        if (++at == d) at = 0;
        return out;
    };
    // Fills the line with the loop's last echoes before anything is written. With feedback 0.3 and
    // a delay of 0.32 seconds, about twelve repeats fit in four seconds, and 0.3 to the twelfth is
    // far below hearing.
    for (size_t i = warmUpFrom(s); i < s.size(); ++i) run(s[i]);
    for (float& v : s) v += wet * run(v);
}

// A soft limit close to tanh for |x| < 3, and flat beyond, at a fraction of its cost.
float softClip(float x) {
    // At 3 the curve gives 3 * 36 / 108 = 1 with a level slope, so the clamp joins it without a
    // corner. Without the clamp the formula would go on rising past 1.
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

void scaleToPeak(Samples& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::abs(v));
    // Silence has no peak to scale by and is left as it is, which avoids a division by zero. Quiet
    // sounds are raised as well as loud ones lowered.
    if (top > 0)
        for (float& v : s) v *= peak / top;
}

// The last touch on a song: its peaks rounded off gently, then a common level.
void master(Samples& s) {
    // Lifts the peaks into the bend of the curve: 1.2 comes out near 0.85 while 0.3 stays near
    // 0.29, so loud moments shrink more than quiet ones. The last scaling then sets the exact
    // level.
    scaleToPeak(s, 1.2f);
    for (float& v : s) v = softClip(v);
    scaleToPeak(s, 0.85f);
}

// Fades the last samples to silence so a one-shot never ends on a step.
void fadeOut(Samples& s, float seconds) {
    // Counts from the end, with the last sample multiplied by 0: for n = 4 the factors are 0,
    // 0.25, 0.5 and 0.75 going backwards. A buffer shorter than the fade is faded whole, and an
    // empty one is skipped.
    const size_t n = std::min(s.size(), std::max<size_t>(1, samplesIn(seconds)));
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= float(i) / float(n);
}

// Attack ramp and release ramp around a gate of `gate` seconds.
float gateEnvelope(float t, float attack, float gate, float release) {
    // An attack of 0 starts at full level instead of dividing by zero. The release has to be above
    // 0. It reaches silence at gate + release, which is why the gated instruments make their
    // buffers that long: gate 0.5 and release 0.04 give half level at 0.52 seconds.
    float g = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    if (t > gate) g *= std::max(0.0f, 1 - (t - gate) / release);
    return g;
}

// ---- instruments: each renders one note ----

Samples electricPiano(float f, float gate, float vel) {
    const float release = 0.35f;
    Samples s(samplesIn(gate + release));
    Phase car, mod, bell;
    Decay bright(5), ting(14), fall(1.6f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Falls from 1.5 to 0.2, so the note starts bright and mellows. Times 0.16 below, the
        // phase swings by up to 0.24 of a cycle at first and about 0.03 later on.
        const float index = 1.3f * bright.next() + 0.2f;
        const float m = sine(mod.step(f));
        const float body = sine(car.step(f) + index * m * 0.16f);
        // Two octaves above the note and decaying much faster than it, so it is heard as the
        // strike rather than as a second pitch.
        const float tine = sine(bell.step(f * 4)) * ting.next() * 0.18f;
        s[i] = vel * (body + tine) * fall.next() * gateEnvelope(t, 0.004f, gate, release);
    }
    return s;
}

Samples pluckBass(float f, float gate, float vel) {
    const float release = 0.04f;
    Samples s(samplesIn(gate + release));
    Phase p;
    Filter lp(800, 0.9f);
    Decay fall(2.2f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Retuning costs a tangent and an exponential, so it is done every 16 samples. i = 0 is
        // included, so the constructor's cutoff never sounds. The cutoff falls from 1660 Hz toward
        // 160, which makes the pluck.
        if (i % 16 == 0) lp.tune(160 + 1500 * std::exp(-t * 14), 0.9f);
        const float ph = p.step(f);
        // Both waves read one phase, so their blend stays the same through the note instead of
        // drifting.
        const float raw = 0.7f * saw(ph, f) + 0.5f * sine(ph);
        s[i] = vel * lp.run(raw) * fall.next() * gateEnvelope(t, 0.003f, gate, release);
    }
    return s;
}

// Has no gate: a struck bar rings its fixed 0.7 seconds. The higher partials die much sooner than
// the base tone, which leaves a woody knock and then a nearly pure note.
Samples marimba(float f, float vel) {
    Samples s(samplesIn(0.7f));
    Phase a, b, c;
    Decay da(4.5f), db(20), dc(45);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float v = sine(a.step(f)) * da.next() + 0.45f * sine(b.step(f * 4)) * db.next() +
                        0.12f * sine(c.step(f * 9.9f)) * dc.next();
        s[i] = vel * v * std::min(1.0f, t / 0.002f);
    }
    // The slowest partial is still at about 4 percent when the buffer ends, which would click
    // without this.
    fadeOut(s, 0.05f);
    return s;
}

Samples squareLead(float f, float gate, float vel) {
    const float release = 0.08f;
    Samples s(samplesIn(gate + release));
    Phase p, vib;
    Filter lp(3000, 0.8f);
    Decay accent(6);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        if (i % 16 == 0) lp.tune(1800 + 2200 * std::exp(-t * 9), 0.8f);
        // The vibrato waits 0.12 seconds and then grows over 0.2 more to 0.6 percent either way,
        // so quick notes stay steady and long ones sing. The same bent frequency steps the phase
        // and sizes the edges.
        const float wobble = 1 + 0.006f * std::min(1.0f, std::max(0.0f, t - 0.12f) * 5) * sine(vib.step(5.5f));
        const float ff = f * wobble;
        const float ph = p.step(ff);
        const float v = lp.run(0.6f * pulse(ph, ff, 0.35f) + 0.3f * saw(ph, ff));
        s[i] = vel * v * (0.75f + 0.25f * accent.next()) * gateEnvelope(t, 0.006f, gate, release);
    }
    return s;
}

Samples synthStab(float f, float gate, float vel) {
    const float release = 0.05f;
    Samples s(samplesIn(gate + release));
    Phase a, b;
    Filter lp(2000, 1.1f);
    Decay fall(5);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        if (i % 16 == 0) lp.tune(700 + 2600 * std::exp(-t * 12), 1.1f);
        // Two saws 0.8 percent apart drift in and out of step: for a 440 Hz note they sit near
        // 441.8 and 438.2 and beat about 3.5 times a second. The 0.5 below makes up for there
        // being two.
        const float fa = f * 1.004f, fb = f * 0.996f;
        const float v = lp.run(saw(a.step(fa), fa) + saw(b.step(fb), fb));
        s[i] = vel * 0.5f * v * fall.next() * gateEnvelope(t, 0.003f, gate, release);
    }
    return s;
}

// Fixed at 0.22 seconds, whatever length the song writes, since its decay has by then left only
// about 2 percent for the fade to remove.
Samples pluckArp(float f, float vel) {
    Samples s(samplesIn(0.22f));
    Phase p;
    Filter lp(2500, 0.9f);
    Decay fall(18);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        s[i] = vel * lp.run(pulse(p.step(f), f, 0.25f)) * fall.next() * std::min(1.0f, t / 0.002f);
    }
    fadeOut(s, 0.02f);
    return s;
}

Samples kick(float vel) {
    Samples s(samplesIn(0.38f));
    Phase p;
    Noise n(7);
    Decay drop(28), fall(8), tick(400);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // The pitch dives from 166 Hz to 46. It is fed through a running phase rather than
        // computed from time, so the wave stays continuous while it slides.
        const float f = 46 + 120 * drop.next();
        const float body = sine(p.step(f)) * fall.next();
        const float click = n.next() * tick.next() * 0.25f;
        // Driving the clip at 1.6 flattens the first peaks and adds overtones, so the low tone
        // carries further than its level suggests.
        s[i] = vel * softClip(1.6f * (body + click)) * std::min(1.0f, t / 0.001f);
    }
    fadeOut(s, 0.03f);
    return s;
}

// The seed picks the noise, so hits made with different seeds are not exact copies of each other.
Samples snare(float vel, std::uint32_t seed = 11) {
    Samples s(samplesIn(0.26f));
    Phase p;
    Noise n(seed);
    Filter bp(2200, 0.8f);
    Decay ring(28), rattle(15);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Run for its side effect: the band pass is read from bp.band two lines down.
        bp.run(n.next());
        const float tone = sine(p.step(190 - 30 * t)) * ring.next() * 0.6f;
        s[i] = vel * (tone + 1.4f * bp.band * rattle.next());
    }
    fadeOut(s, 0.03f);
    return s;
}

Samples clap(float vel) {
    Samples s(samplesIn(0.3f));
    Noise n(23);
    Filter bp(1300, 1.2f);
    Decay room(11);
    std::array<Decay, 3> hands{Decay(180), Decay(180), Decay(180)};
    const float starts[3] = {0.0f, 0.011f, 0.022f};
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        bp.run(n.next());
        // Three quick hands, then the room.
        float env = room.next() * 0.7f;
        // A hand's decay is first stepped at its own start time, so each begins at full strength.
        // The first has fallen to about 0.14 when the second arrives 11 milliseconds later, which
        // keeps the three apart.
        for (size_t h = 0; h < 3; ++h)
            if (t >= starts[h]) env += hands[h].next();
        s[i] = vel * 1.6f * bp.band * env;
    }
    fadeOut(s, 0.03f);
    return s;
}

Samples hat(float vel, float decay, std::uint32_t seed) {
    // Long enough for the decay to reach exp(-6), about 0.25 percent, and capped at 0.6 seconds: a
    // decay of 70 gives 0.086 seconds and one of 11 gives 0.545. The decay has to be above 0.
    Samples s(samplesIn(std::min(0.6f, 6 / decay)));
    Noise n(seed);
    Filter hp(6500, 0.7f);
    Decay fall(decay);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        hp.run(n.next());
        s[i] = vel * hp.high * fall.next() * std::min(1.0f, t / 0.001f);
    }
    fadeOut(s, 0.01f);
    return s;
}

Samples crash(float vel) {
    Samples s(samplesIn(1.6f));
    Noise n(31);
    Filter hp(4200, 0.6f);
    Decay fall(2.6f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        hp.run(n.next());
        s[i] = vel * hp.high * fall.next() * std::min(1.0f, t / 0.002f);
    }
    // About 1.6 percent of the wash is left at the end, so a longer fade than the short drums'
    // lets it go unnoticed.
    fadeOut(s, 0.1f);
    return s;
}

// ---- loops of whole beats ----

class Song {
public:
    Song(float bpm, int beats)
        : beat_(60.0 / double(bpm) * kRate), out_(size_t(std::llround(double(beats) * beat_)), 0.0f) {}

    // Lays the samples in from `beat` on; what runs past the end continues at the start.
    void add(double beat, const Samples& s, float gain = 1) {
        const size_t n = out_.size();
        // Each start is rounded from the beat itself rather than from the note before, so rounding
        // never adds up over a song. The beat must not be negative; one at or past the end wraps
        // to the start.
        size_t at = size_t(std::llround(beat * beat_)) % n;
        for (float v : s) {
            // Adds instead of replacing, so notes overlap freely, and the wrap below also carries
            // a sound longer than the whole loop.
            out_[at] += v * gain;
            if (++at == n) at = 0;
        }
    }
    // Turns a length in beats into the seconds that instruments want: 1.4 beats at 100 a minute
    // are 0.84 seconds.
    float seconds(double beats) const { return float(beats * beat_ / kRate); }
    Samples& samples() { return out_; }

private:
    // Has to stay declared above out_: members are initialised in this order, and out_ takes its
    // size from beat_.
    double beat_;  // samples per beat
    Samples out_;
};

struct Note {
    // Beat and length are in beats. Pitch is a MIDI note in the tunes, but semitones above the
    // bar's root in the menu's bass line.
    float beat, length, pitch;
};

// Notes repeat all through a song: each distinct pitch and length is rendered once, at full
// velocity, and laid in at the velocity wanted.
class Instrument {
public:
    using Play = Samples (*)(float frequency, float gate, float velocity);
    explicit Instrument(Play play) : play_(play) {}
    const Samples& note(float pitch, float gate) {
        // The key compares floats exactly, which works because the same written length gives the
        // same bits. Returned references stay good while more notes are added, as map entries do
        // not move.
        auto [it, fresh] = made_.try_emplace({pitch, gate});
        if (fresh) it->second = play_(midi(pitch), gate, 1);
        return it->second;
    }

private:
    Play play_;
    std::map<std::pair<float, float>, Samples> made_;
};

// Adds one bus onto another of the same length.
void mixInto(Samples& into, const Samples& bus, float gain = 1) {
    for (size_t i = 0; i < into.size() && i < bus.size(); ++i) into[i] += bus[i] * gain;
}

// The menu: C major at 100 beats a minute, eight bars, electric piano, bass, marimba and soft drums.
// Piano, marimba and snare go through the room; bass, kick and hats stay dry and close.
Samples menuSong() {
    // Both buses need the same tempo and beat count, so that a beat falls on the same sample in
    // each when they are mixed.
    Song dry(100, 32), room(100, 32);
    struct Bar {
        float root;
        std::array<float, 3> chord;
    };
    // Each bar is a bass root and three chord notes, in MIDI numbers. The last G takes 65, its
    // seventh, in place of 62, which pulls back to the C where the loop begins.
    const Bar bars[8] = {{36, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},
                         {36, {60, 64, 67}}, {40, {55, 59, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 65}}};
    // The marimba has no gate, so a small lambda drops it to fit Play. It captures nothing, which
    // is what lets it convert to a plain function pointer.
    Instrument piano(electricPiano), bass(pluckBass), mallets([](float f, float, float v) { return marimba(f, v); });
    const Samples kickHit = kick(1), snareHit = snare(1), snareLight = snare(1, 13);
    std::array<Samples, 8> hats;
    for (size_t e = 0; e < hats.size(); ++e) hats[e] = hat(1, 45, 101 + std::uint32_t(e));
    for (int b = 0; b < 8; ++b) {
        const float at = float(b) * 4;
        const Bar& bar = bars[b];
        for (float c : bar.chord) {
            room.add(at, piano.note(c, room.seconds(1.4)), 0.16f);
            room.add(at + 2.5, piano.note(c, room.seconds(1.2)), 0.13f);
        }
        // Root, root, fifth and octave: with root 36 the bar plays 36, 36, 43 and 48.
        const Note line[] = {{0, 0.9f, 0}, {1.5f, 0.4f, 0}, {2, 0.9f, 7}, {3.5f, 0.4f, 12}};
        for (const Note& n : line) dry.add(at + n.beat, bass.note(bar.root + n.pitch, dry.seconds(n.length)), 0.42f);
        dry.add(at, kickHit, 0.55f);
        dry.add(at + 2, kickHit, 0.5f);
        if (b % 2) dry.add(at + 2.5, kickHit, 0.3f);
        room.add(at + 1, snareHit, 0.22f);
        room.add(at + 3, snareHit, 0.22f);
        for (size_t e = 0; e < 8; ++e) dry.add(at + double(e) * 0.5, hats[e], e % 2 ? 0.07f : 0.11f);
    }
    // Two snares in the last half beat lead into the repeat; their tails land on the loop's first
    // beat.
    room.add(31.5, snareLight, 0.14f);
    room.add(31.75, snareHit, 0.18f);
    const Note tune[] = {
        {0, 1, 76},     {1, 0.5f, 79},     {1.5f, 0.5f, 76},  {2, 1, 74},  {3, 1, 72},   // C
        {4, 1, 69},     {5, 0.5f, 72},     {5.5f, 1.5f, 76},  {7, 1, 74},                // Am
        {8, 0.5f, 72},  {8.5f, 0.5f, 74},  {9, 1, 77},        {10, 1, 76}, {11, 1, 72},  // F
        {12, 1.5f, 74}, {13.5f, 0.5f, 71}, {14, 2, 67},                                  // G
        {16, 1, 76},    {17, 1, 79},       {18, 1, 81},       {19, 1, 79},               // C
        {20, 1, 79},    {21, 1, 76},       {22, 1, 71},       {23, 1, 76},               // Em
        {24, 1, 77},    {25, 0.5f, 76},    {25.5f, 0.5f, 74}, {26, 1, 72}, {27, 1, 69},  // F
        {28, 1, 71},    {29, 1, 74},       {30, 1.5f, 79},                               // G
    };
    // The gate is unused here, and passing 0 each time means one render per pitch whatever the
    // written length.
    for (const Note& n : tune) room.add(n.beat, mallets.note(n.pitch, 0), 0.3f);
    // A reference into `dry`, so the steps below work on its buffer in place. The room is applied
    // before the buses meet, which keeps bass and kick out of it, and master() comes last because
    // it needs the peak of the full mix.
    Samples& s = dry.samples();
    loopRoom(room.samples(), 0.45f);
    mixInto(s, room.samples());
    master(s);
    return s;
}

// The run: A minor at 140 beats a minute, sixteen bars: four-on-the-floor drums, a driving bass,
// off-beat stabs and a square lead with an echo; the second half adds a plucked arpeggio.
Samples runSong() {
    // The lead has a bus of its own so that the echo reaches it alone before it joins the room.
    Song dry(140, 64), room(140, 64), lead(140, 64);
    struct Bar {
        float root;
        std::array<float, 3> chord;
    };
    const Bar cycle[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {43, {55, 59, 62}}};
    Instrument bass(pluckBass), stabs(synthStab), square(squareLead),
        arp([](float f, float, float v) { return pluckArp(f, v); });
    room.add(0, crash(0.16f));
    const Samples kickHit = kick(1), clapHit = clap(1);
    std::array<Samples, 4> open, closed, roll;
    // Four takes of each sound with their own seeds, so neighbouring hits differ. The roll's takes
    // also grow louder, from 0.12 to 0.27.
    for (size_t e = 0; e < 4; ++e) {
        open[e] = hat(1, 11, 201 + std::uint32_t(e));
        closed[e] = hat(1, 70, 301 + std::uint32_t(e));
        roll[e] = snare(0.12f + 0.05f * float(e), 41 + std::uint32_t(e));
    }
    for (int b = 0; b < 16; ++b) {
        const float at = float(b) * 4;
        const Bar& bar = cycle[b % 4];
        const bool second = b >= 8;
        for (int k = 0; k < 4; ++k) dry.add(at + k, kickHit, 0.62f);
        room.add(at + 1, clapHit, 0.3f);
        room.add(at + 3, clapHit, 0.3f);
        for (size_t e = 0; e < 4; ++e) dry.add(at + double(e) + 0.5, open[e], 0.1f);
        // Sixteenths: the first half of the song plays only the odd ones, eight to a bar, and the
        // second half plays all sixteen, which lifts it.
        for (size_t x = 0; x < 16; ++x)
            if (x % 2 || second) dry.add(at + double(x) * 0.25, closed[x % 4], x % 4 == 2 ? 0.07f : 0.045f);
        const float bassLine[8] = {0, 0, 12, 0, 0, 0, 12, 7};
        for (int e = 0; e < 8; ++e)
            dry.add(at + e * 0.5, bass.note(bar.root + bassLine[e], dry.seconds(0.42)), e % 2 ? 0.34f : 0.42f);
        for (int e = 0; e < 4; ++e)
            for (float c : bar.chord) room.add(at + e + 0.5, stabs.note(c, room.seconds(0.22)), 0.1f);
        if (second) {
            // Walks up and down the chord an octave higher: 57, 60, 64 becomes 69, 72, 76, 72,
            // four times in a bar.
            const size_t up[8] = {0, 1, 2, 1, 0, 1, 2, 1};
            for (int x = 0; x < 16; ++x) lead.add(at + x * 0.25, arp.note(bar.chord[up[x % 8]] + 12, 0), 0.06f);
        }
    }
    // Fills the last beat, from 63 to 63.75, to lead back to the start. The loudness is already in
    // the takes, so the gain stays at 1.
    for (size_t x = 0; x < 4; ++x) room.add(63 + double(x) * 0.25, roll[x]);
    // Four bars of tune, its first two bars again, and an answer; all of it twice.
    const Note phrase[] = {
        {0, 0.5f, 69},  {0.5f, 0.5f, 72},  {1, 1, 76},       {2, 0.5f, 74},    {2.5f, 0.5f, 72}, {3, 1, 74},   // Am
        {4, 1, 72},     {5, 0.5f, 69},     {5.5f, 0.5f, 72}, {6, 1, 77},       {7, 1, 76},                     // F
        {8, 0.5f, 76},  {8.5f, 0.5f, 79},  {9, 0.5f, 76},    {9.5f, 0.5f, 74}, {10, 1, 72},      {11, 1, 76},  // C
        {12, 1.5f, 74}, {13.5f, 0.5f, 71}, {14, 2, 67},                                                        // G
    };
    // Counts the notes in the first two rows of `phrase`, 6 and 5. It has to follow any change to
    // those rows, or the repeat stops early or runs into the third bar.
    constexpr int kFirstTwoBars = 11;
    const Note answer[] = {
        {0, 0.5f, 76}, {0.5f, 0.5f, 79}, {1, 1, 81},    {2, 0.5f, 79},    {2.5f, 0.5f, 76}, {3, 1, 79},  // C
        {4, 1, 74},    {5, 1, 79},       {6, 1.5f, 83}, {7.5f, 0.5f, 81},                                // G
    };
    auto sing = [&](double at, const Note& n) {
        // Holding nine tenths of the written length leaves a small gap, so that repeated notes are
        // heard as separate.
        lead.add(at + n.beat, square.note(n.pitch, lead.seconds(n.length * 0.9)), 0.2f);
    };
    // Each half is 32 beats: the phrase takes 16, its first two bars 8 more, and the answer the
    // last 8.
    for (int half = 0; half < 2; ++half) {
        const double base = double(half) * 32;
        for (const Note& n : phrase) sing(base, n);
        for (int k = 0; k < kFirstTwoBars; ++k) sing(base + 16, phrase[k]);
        for (const Note& n : answer) sing(base + 24, n);
    }
    // The order matters: the echo works on the lead alone, then the room takes the lead with its
    // echoes, and only then does the dry bus join. Three quarters of a beat at this tempo is about
    // 0.32 seconds.
    loopEcho(lead.samples(), lead.seconds(0.75), 0.3f, 0.22f);
    mixInto(room.samples(), lead.samples());
    loopRoom(room.samples(), 0.25f, 0.7f);
    Samples& s = dry.samples();
    mixInto(s, room.samples());
    master(s);
    return s;
}

// ---- ambience ----

// Runs a filter over a loop's end and then over all of it, so its state wraps round.
template <class Step>
void loopFilter(Samples& s, Step&& step) {
    // The samples are still untouched in this pass, and the step gets their real positions, so a
    // cutoff that follows i ends the warm-up where the loop's end will have it.
    for (size_t i = warmUpFrom(s); i < s.size(); ++i) step(s[i], i, false);
    for (size_t i = 0; i < s.size(); ++i) s[i] = step(s[i], i, true);
}

Samples cityHum() {
    const float length = 8;
    Samples s(samplesIn(length));
    Noise n(501);
    for (float& v : s) v = n.next();
    Filter low(220, 0.6f), body(90, 0.5f);
    const Samples raw = s;
    loopFilter(s, [&](float, size_t i, bool) { return low.run(raw[i]) + 0.6f * body.run(raw[i]); });
    Phase hum;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Two whole swells in the loop's eight seconds. The 100 Hz hum also fits a whole number of
        // times, 800, so both meet themselves at the seam.
        const float swell = 0.8f + 0.2f * sine(2 * t / length);
        const float p = hum.step(100);
        const float mains = sine(p) + 0.5f * sine(2 * p) + 0.25f * sine(3 * p);
        s[i] = swell * (s[i] * 2.5f + 0.025f * mains);
    }
    scaleToPeak(s, 0.6f);
    return s;
}

Samples wind() {
    const float length = 10;
    Samples s(samplesIn(length));
    Noise n(601);
    for (float& v : s) v = n.next();
    const Samples raw = s;
    Filter bp(500, 2.2f), air(2500, 0.7f);
    loopFilter(s, [&](float, size_t i, bool) {
        const float t = float(i) * kDt;
        // Each sweep makes a whole number of turns in the loop, 3 and 7 here and 2 and 5 in the
        // gust below, so nothing jumps at the seam. A new rate has to be whole too. The cutoff
        // stays between 140 and 900 Hz.
        if (i % 32 == 0) bp.tune(520 + 260 * sine(3 * t / length) + 120 * sine(7 * t / length + 0.3f), 2.2f);
        bp.run(raw[i]);
        air.run(raw[i]);
        // Ranges from 0.55 to 1, so the wind slackens but never stops.
        const float gust = 0.55f +
                           0.45f * (0.5f + 0.5f * sine(2 * t / length + 0.1f)) * (0.7f + 0.3f * sine(5 * t / length));
        return gust * (bp.band + 0.08f * air.band);
    });
    scaleToPeak(s, 0.6f);
    return s;
}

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
    for (const auto& car : cars) {
        // The columns are start and length in seconds, then loudness. The start also seeds the
        // road noise, so each car has its own.
        const size_t start = samplesIn(car[0]), len = samplesIn(car[1]);
        Noise road(std::uint32_t(800 + car[0] * 10));
        Filter tyre(300, 1.4f);
        Phase engine;
        Filter hum(240, 0.7f);
        for (size_t i = 0; i < len; ++i) {
            const float u = float(i) / float(len);
            // Rises from 0 to 1 halfway and returns to 0, so a car's fresh filters and phase come
            // in unheard.
            const float swell = 0.5f - 0.5f * std::cos(2 * kPi * u);
            if (i % 32 == 0) tyre.tune(420 - 160 * u, 1.4f);
            tyre.run(road.next());
            const float f = 62 - 14 * u;
            const float e = hum.run(saw(engine.step(f), f));
            // Wraps a car that outlasts the loop: the last starts at 9.6 seconds and runs for 4,
            // so it finishes 1.6 seconds into the next round.
            s[(start + i) % s.size()] += car[2] * swell * swell * (1.6f * tyre.band + 0.35f * e);
        }
    }
    scaleToPeak(s, 0.6f);
    return s;
}

// ---- effects ----

// A bright two-partial ding, the second a fourth above the first. Short, so that a line of coins
// taken one after another rings as a run of dings rather than piling up into a wash.
Samples coin() {
    Samples s(samplesIn(0.26f));
    Phase a1, a2, b1, b2;
    const float f1 = midi(83), f2 = midi(88);  // B5, E6
    const float split = 0.05f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        float v = 0;
        // The first ding sounds on for 0.02 seconds past the split and fades to nothing there, so
        // it crosses into the second one without a gap or a click.
        if (t < split + 0.02f) {
            const float env = std::min(1.0f, t / 0.002f) * std::exp(-t * 18) *
                              std::max(0.0f, 1 - std::max(0.0f, t - split) / 0.02f);
            v += env * (sine(a1.step(f1)) + 0.25f * sine(a2.step(f1 * 3)));
        }
        if (t >= split) {
            // Time restarts for the second ding, whose phases have not moved until now, so it
            // begins at zero with an attack of its own.
            const float u = t - split;
            const float env = std::min(1.0f, u / 0.002f) * std::exp(-u * 17);
            v += env * (sine(b1.step(f2)) + 0.2f * sine(b2.step(f2 * 3)) * std::exp(-u * 10));
        }
        s[i] = 0.6f * v;
    }
    s = withRoom(s, 0.1f, 0.08f, 0.5f);
    // Comes after the room, because it is the lengthened tail that gets cut off.
    fadeOut(s, 0.04f);
    return s;
}

// A quick rising run of bell notes over a rising tone, with glitter on top.
Samples power() {
    Samples s(samplesIn(0.75f));
    const float notes[] = {72, 76, 79, 84, 88, 91};
    for (int k = 0; k < 6; ++k) {
        // Starts lie 0.045 seconds apart, the sixth at 0.225, and all the notes ring on to the
        // end, so the run piles up into a chord.
        const size_t start = samplesIn(0.045f * float(k));
        Phase p, q;
        const float f = midi(notes[k]);
        for (size_t i = start; i < s.size(); ++i) {
            const float t = float(i - start) * kDt;
            // The partial at 2.76 times the pitch fits no harmonic series, which gives the bell
            // its metal, and it fades faster than the note.
            s[i] += 0.32f * std::min(1.0f, t / 0.002f) * std::exp(-t * 9) *
                    (sine(p.step(f)) + 0.3f * sine(q.step(f * 2.76f)) * std::exp(-t * 20));
        }
    }
    Phase sweep;
    for (size_t i = 0; i < samplesIn(0.4f); ++i) {
        const float t = float(i) * kDt;
        // Rises 2.2 octaves in 0.4 seconds, from 300 Hz to about 1380. The half-sine level below
        // starts and ends it in silence.
        const float f = 300 * std::exp2(t / 0.4f * 2.2f);
        s[i] += 0.18f * std::sin(kPi * t / 0.4f) * sine(sweep.step(f));
    }
    Noise n(901);
    for (int k = 0; k < 9; ++k) {
        // Each glint draws twice from the noise, first for up to 0.02 seconds of shift and then
        // for a pitch between 3000 and 4800 Hz. Swapping or adding draws changes all the glints
        // after it.
        const size_t start = samplesIn(0.1f + 0.06f * float(k) + 0.02f * n.next());
        const float f = 3000 + 1800 * (0.5f + 0.5f * n.next());
        Phase p;
        for (size_t i = start; i < std::min(s.size(), start + samplesIn(0.12f)); ++i) {
            const float t = float(i - start) * kDt;
            s[i] += 0.07f * std::exp(-t * 40) * sine(p.step(f));
        }
    }
    s = withRoom(s, 0.25f, 0.3f);
    scaleToPeak(s, 0.9f);
    fadeOut(s, 0.08f);
    return s;
}

// A plucked string (a delay line that dulls as it rings) with a glassy chime above it.
Samples item() {
    Samples s(samplesIn(0.5f));
    const float f = midi(79);  // G5
    // The line holds one cycle of the string, so its length sets the pitch. It is a whole number
    // of samples, so the string sounds near G5 rather than exactly on it.
    const size_t period = size_t(float(kRate) / f);
    std::vector<float> line(period);
    Noise n(1001);
    Filter soft(3500, 0.7f);
    for (float& v : line) v = soft.run(n.next());
    size_t at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t next = (at + 1) % period;
        const float out = line[at];
        // Averaging neighbours wears away the fastest wiggles first, so the noise settles into a
        // tone, and the factor just below 1 makes it fade. `out` was read before this, so the
        // first cycle is the noise itself.
        line[at] = 0.5f * (line[at] + line[next]) * 0.996f;
        at = next;
        s[i] = 0.55f * out;
    }
    Phase c1, c2;
    const float g = midi(86);  // D6
    for (size_t i = samplesIn(0.03f); i < s.size(); ++i) {
        const float t = float(i) * kDt - 0.03f;
        s[i] += 0.3f * std::min(1.0f, t / 0.002f) * std::exp(-t * 7) *
                (sine(c1.step(g)) + 0.25f * sine(c2.step(g * 3.01f)) * std::exp(-t * 15));
    }
    // The string starts on an arbitrary noise value, so the first 44 samples ramp up from zero to
    // avoid a click.
    s[0] = 0;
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
    const Tone tones[] = {{0, 72, 0.5f}, {0.14f, 79, 0.55f}, {0.14f, 76, 0.18f}};
    for (const Tone& k : tones) {
        const size_t start = samplesIn(k.start);
        const float f = midi(k.note);
        Phase p, vib;
        Filter warm(2200, 0.7f);
        for (size_t i = start; i < s.size(); ++i) {
            const float t = float(i - start) * kDt;
            // The vibrato deepens over the first quarter second to 0.4 percent, so each tone
            // starts true.
            const float ff = f * (1 + 0.004f * std::min(1.0f, t * 4) * sine(vib.step(6)));
            const float ph = p.step(ff);
            // Folds the phase into a triangle: 1 at phase 0, -1 at 0.5 and back to 1.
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
        // The power bends time so that the band peaks early, at about 37 percent of the sound,
        // rising from 500 Hz to 2800 and back.
        bp.tune(500 + 2300 * std::sin(kPi * std::pow(u, 0.7f)), 1.3f);
        bp.run(n.next());
        // The loudness peaks a little before the band does and falls to almost nothing at the end,
        // so this sound needs no fade.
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
        // Climbs from 260 Hz to about 760 in 0.14 seconds and then holds, with a wobble of up to 5
        // percent that dies away on the way.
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

// A dull thud with a crunch on top.
Samples hit() {
    Samples s(samplesIn(0.4f));
    Phase p;
    Noise n(1201);
    Filter dull(300, 0.8f), crunchBand(2400, 0.9f);
    float held = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Drops from 128 Hz toward 38, faster than the thud fades, so the ear hears a blow and not
        // a note.
        const float f = 38 + 90 * std::exp(-t * 22);
        const float thud = sine(p.step(f)) * std::exp(-t * 11);
        const float white = n.next();
        const float rumble = dull.run(white) * std::exp(-t * 14) * 2.2f;
        // Keeps one value for three samples, rounded to quarters: 0.4 becomes 0.5.
        if (i % 3 == 0) held = std::round(white * 4) / 4;  // held and coarse: the crunch
        crunchBand.run(held);
        const float crunch = crunchBand.band * std::exp(-t * 30) * 0.9f;
        s[i] = softClip(1.8f * (thud + rumble + crunch)) * std::min(1.0f, t / 0.0015f);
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
        // Starts at 70 Hz, arches to about 91 a third of the way in and sinks to 62 at the end.
        const float contour = 70 + 24 * std::sin(kPi * std::min(1.0f, u * 1.4f)) - 8 * u;
        const float wob = sine(lfo.step(5.5f + 2 * u));
        const float f = contour * (1 + 0.045f * wob + 0.015f * sine(slow.step(1.3f)));
        const float fa = f, fb = f * 1.013f, fc = f * 0.987f;
        const float buzz = saw(a.step(fa), fa) + saw(b.step(fb), fb) + 0.7f * saw(c.step(fc), fc);
        if (i % 16 == 0) throat.tune(520 + 280 * (0.5f + 0.5f * wob), 2.0f);
        breath.run(n.next());
        const float v = throat.run(buzz) + 0.5f * breath.band;
        const float env = std::min(1.0f, t / 0.12f) * std::min(1.0f, (length - t) / 0.35f);
        // The envelope counts twice. Inside the clip it sets how rough the growl gets, and outside
        // it how loud, so both ends are soft and clean. It ends at zero, so there is no fade.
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
    // Three rising pickups, then four horns together at 0.33 seconds: 79, 76, 72 and 60, a C major
    // chord.
    const Horn horns[] = {{0, 0.11f, 67, 0.5f},     {0.11f, 0.11f, 72, 0.5f},  {0.22f, 0.11f, 76, 0.5f},
                          {0.33f, 0.62f, 79, 0.5f}, {0.33f, 0.62f, 76, 0.35f}, {0.33f, 0.62f, 72, 0.35f},
                          {0.33f, 0.62f, 60, 0.3f}};
    for (const Horn& h : horns) {
        const size_t start = samplesIn(h.start);
        const float f = midi(h.note);
        Phase p1, p2, vib;
        Filter lp(800, 1.0f);
        // The extra 0.08 matches the envelope's release, so each horn gets to close. The loop also
        // stops at the buffer's end, should a horn be made longer.
        const size_t len = samplesIn(h.length + 0.08f);
        for (size_t i = 0; i < len && start + i < s.size(); ++i) {
            const float t = float(i) * kDt;
            // The filter opens within 0.04 seconds to about 3170 Hz and then relaxes toward 2180,
            // which gives the brassy bite.
            if (i % 16 == 0) lp.tune(500 + 2800 * std::min(1.0f, t / 0.04f) * (0.6f + 0.4f * std::exp(-t * 3)), 1.0f);
            const float ff = f * (1 + 0.005f * std::min(1.0f, std::max(0.0f, t - 0.15f) * 4) * sine(vib.step(5.8f)));
            const float v = lp.run(saw(p1.step(ff * 1.003f), ff) + saw(p2.step(ff * 0.997f), ff));
            s[start + i] += h.gain * 0.5f * v * gateEnvelope(t, 0.015f, h.length, 0.08f);
        }
    }
    Noise n(1401);
    Filter hp(5000, 0.7f);
    // A burst of high noise lands with the chord, like a cymbal.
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
        // A quarter sine up from 620 Hz to 1320, then a quarter cosine down to 650. Both halves
        // give 1320 at 0.17 seconds, so the pitch turns without a jump.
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

struct Made {
    // The volume is handed out beside the clip and not worked into the samples, so a level can
    // change without touching the sound.
    std::function<Samples()> make;
    float volume;
    bool loop;
};

const std::map<std::string, Made>& makers() {
    static const std::map<std::string, Made> table{
        {"Coin", {coin, 0.46f, false}},      {"Power", {power, 0.53f, false}},       {"Item", {item, 0.56f, false}},
        {"Life", {life, 0.43f, false}},      {"Cop", {cop, 0.16f, false}},           {"Swipe", {swipe, 0.39f, false}},
        {"Jump", {jump, 0.53f, false}},      {"Hit", {hit, 0.36f, false}},           {"Zomb", {zomb, 0.21f, false}},
        {"Push", {push, 1.0f, false}},       {"MenuMusic", {menuSong, 0.76f, true}}, {"RunMusic", {runSong, 0.22f, true}},
        {"CityHum", {cityHum, 0.12f, true}}, {"Wind", {wind, 0.085f, true}},         {"Traffic", {traffic, 0.096f, true}},
    };
    return table;
}

// An unknown name gives 0.
float volumeOf(const std::string& name) {
    const auto it = makers().find(name);
    return it == makers().end() ? 0 : it->second.volume;
}

}  // namespace

const std::vector<std::string>& names() {
    // This order is the one table() follows, since the map in makers() sorts by name. A new sound
    // needs an entry in both.
    static const std::vector<std::string> all{"Coin", "Power", "Item",      "Life",     "Cop",     "Swipe", "Jump",   "Hit",
                                              "Zomb", "Push",  "MenuMusic", "RunMusic", "CityHum", "Wind",  "Traffic"};
    return all;
}

bool isLoop(const std::string& name) {
    const auto it = makers().find(name);
    return it != makers().end() && it->second.loop;
}

// Builds the samples afresh on each call, and the same each time, because all the noise has fixed
// seeds. clip() is what keeps results.
std::vector<float> render(const std::string& name) {
    const auto it = makers().find(name);
    return it == makers().end() ? std::vector<float>{} : it->second.make();
}

std::shared_ptr<AudioClip> clip(const std::string& name) {
    // The run's sounds may be made ahead on another thread (prepareRunContent).
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<AudioClip>> made;
    // Held through the rendering as well, so a second thread asking for the same clip waits for it
    // instead of making it twice. It also waits while any other clip is being made.
    const std::lock_guard hold(lock);
    if (auto it = made.find(name); it != made.end()) return it->second;
    // An unknown name gives null and is not remembered.
    if (!makers().count(name)) return nullptr;
    auto c = Synth::clip(name, render(name));
    made.emplace(name, c);
    return c;
}

// The first call renders any of the ten one-shots not made yet; later calls reuse the kept clips.
std::vector<AudiosManager::SoundGroup> table() {
    std::vector<AudiosManager::SoundGroup> t;
    for (const std::string& name : names())
        if (!isLoop(name)) t.push_back({clip(name), name, volumeOf(name)});
    return t;
}

Loop menuMusic() { return {clip("MenuMusic"), volumeOf("MenuMusic")}; }
Loop runMusic() { return {clip("RunMusic"), volumeOf("RunMusic")}; }

Loop ambience(int which) {
    static const char* const loops[] = {"CityHum", "Wind", "Traffic"};
    // Counts from 1: 1 is the hum, 2 the wind, 3 the traffic. Other numbers give an empty Loop.
    if (which < 1 || which > 3) return {};
    const char* name = loops[which - 1];
    return {clip(name), volumeOf(name)};
}

}  // namespace sounds
