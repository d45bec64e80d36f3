// src/content/SoundKit.h: the building blocks the game's sounds are made of: noise, a sine table,
// phases, decays, band-limited saw and pulse waves, a state-variable filter, a small room, loop-safe
// effects, and the instruments (a soft electric piano, a plucked bass, a marimba, a square lead,
// synth stabs, a pluck, and drums made of shaped noise and falling sines). Mono at Synth::kRate.
#pragma once

#include "platform/sound/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sounds::kit {

using Samples = std::vector<float>;
constexpr int kRate = Synth::kRate;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = 1.0f / float(kRate);

inline size_t samplesIn(float seconds) { return seconds > 0 ? size_t(seconds * float(kRate)) : 0; }

inline float midi(float note) { return 440.0f * std::exp2((note - 69) / 12); }

// ---- building blocks ----

// xorshift32: white noise in -1..1, the same for the same seed.
struct Noise {
    std::uint32_t s;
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
    const float i = float(int(x));
    return x - (x < i ? i - 1 : i);
}

inline const std::array<float, 4097> kSineTable = [] {
    std::array<float, 4097> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = float(std::sin(2 * std::numbers::pi * double(i) / 4096));
    return t;
}();

// sin(2 pi phase) from a table, phase in cycles (any real number).
[[gnu::always_inline]] inline float sine(float phase) {
    const float x = phase * 4096;
    int i = int(x);
    i -= x < float(i);
    const float frac = x - float(i);
    const auto at = size_t(unsigned(i) & 4095u);
    return kSineTable[at] + (kSineTable[at + 1] - kSineTable[at]) * frac;
}

// Phase that advances by frequency / rate each step, kept in 0..1.
struct Phase {
    float p = 0;
    float step(float frequency) {
        const float now = p;
        p = wrap(p + frequency * kDt);
        return now;
    }
};

// exp(-rate * t) at successive samples, by one multiplication a step.
struct Decay {
    float v = 1, k;
    explicit Decay(float rate) : k(std::exp(-rate * kDt)) {}
    float next() {
        const float now = v;
        v *= k;
        return now;
    }
};

// Band-limited edges for saw and square waves.
inline float blep(float t, float dt) {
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

inline float saw(float p, float frequency) { return 2 * p - 1 - blep(p, frequency * kDt); }

inline float pulse(float p, float frequency, float width = 0.5f) {
    const float dt = frequency * kDt;
    float q = p + 1 - width;
    q = wrap(q);
    return (p < width ? 1.0f : -1.0f) + blep(p, dt) - blep(q, dt);
}

// A state-variable filter (trapezoidal), giving low, band and high pass at once.
struct Filter {
    float ic1 = 0, ic2 = 0, g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    float low = 0, band = 0, high = 0;
    Filter(float cutoff = 1000, float q = 0.707f) { tune(cutoff, q); }
    void tune(float cutoff, float q = 0.707f) {
        cutoff = std::clamp(cutoff, 10.0f, 0.45f * float(kRate));
        g = std::tan(kPi * cutoff * kDt);
        k = 1 / std::max(q, 0.05f);
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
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
        float run(float x) {
            const float held = line[at];
            line[at] = x + held * 0.5f;
            if (++at == line.size()) at = 0;
            return held - x;
        }
    };
    std::array<Comb, 4> combs{Comb{std::vector<float>(778)}, Comb{std::vector<float>(808)}, Comb{std::vector<float>(745)},
                              Comb{std::vector<float>(711)}};
    std::array<AllPass, 2> passes{AllPass{std::vector<float>(278)}, AllPass{std::vector<float>(220)}};
    float feedback, damp;
    explicit Reverb(float size = 0.78f, float damping = 0.35f) : feedback(size), damp(damping) {}
    float run(float x) {
        float sum = 0;
        for (Comb& c : combs) sum += c.run(x * 0.25f, feedback, damp);
        for (AllPass& a : passes) sum = a.run(sum);
        return sum;
    }
};

// Adds reverb to a one-shot, lengthening it by `tail` seconds for the room to die away.
inline Samples withRoom(Samples s, float wet, float tail, float size = 0.72f) {
    s.resize(s.size() + samplesIn(tail), 0.0f);
    Reverb room(size);
    for (float& v : s) v += wet * room.run(v);
    return s;
}

// Where a loop's effects warm up: its last seconds, long enough for anything older to have died away.
inline size_t warmUpFrom(const Samples& s) { return s.size() - std::min(s.size(), samplesIn(4)); }

// The same for a loop: the room is first filled with the loop's end, so the end rings into the start.
inline void loopRoom(Samples& s, float wet, float size = 0.8f) {
    Reverb room(size);
    for (size_t i = warmUpFrom(s); i < s.size(); ++i) room.run(s[i]);
    for (float& v : s) v += wet * room.run(v);
}

// A feedback echo on a loop, wrapped the same way.
inline void loopEcho(Samples& s, float seconds, float feedback, float wet) {
    const size_t d = std::max<size_t>(1, samplesIn(seconds));
    std::vector<float> line(d, 0.0f);
    size_t at = 0;
    auto run = [&](float x) {
        const float out = line[at];
        line[at] = x + out * feedback;
        if (++at == d) at = 0;
        return out;
    };
    for (size_t i = warmUpFrom(s); i < s.size(); ++i) run(s[i]);
    for (float& v : s) v += wet * run(v);
}

// A soft limit close to tanh for |x| < 3, and flat beyond, at a fraction of its cost.
inline float softClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

inline void scaleToPeak(Samples& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::abs(v));
    if (top > 0)
        for (float& v : s) v *= peak / top;
}

// The last touch on a song: its peaks rounded off gently, then a common level.
inline void master(Samples& s) {
    scaleToPeak(s, 1.2f);
    for (float& v : s) v = softClip(v);
    scaleToPeak(s, 0.85f);
}

// Fades the last samples to silence so a one-shot never ends on a step.
inline void fadeOut(Samples& s, float seconds) {
    const size_t n = std::min(s.size(), std::max<size_t>(1, samplesIn(seconds)));
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= float(i) / float(n);
}

// Attack ramp and release ramp around a gate of `gate` seconds.
inline float gateEnvelope(float t, float attack, float gate, float release) {
    float g = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    if (t > gate) g *= std::max(0.0f, 1 - (t - gate) / release);
    return g;
}

// ---- instruments: each renders one note ----

inline Samples electricPiano(float f, float gate, float vel) {
    const float release = 0.35f;
    Samples s(samplesIn(gate + release));
    Phase car, mod, bell;
    Decay bright(5), ting(14), fall(1.6f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float index = 1.3f * bright.next() + 0.2f;
        const float m = sine(mod.step(f));
        const float body = sine(car.step(f) + index * m * 0.16f);
        const float tine = sine(bell.step(f * 4)) * ting.next() * 0.18f;
        s[i] = vel * (body + tine) * fall.next() * gateEnvelope(t, 0.004f, gate, release);
    }
    return s;
}

inline Samples pluckBass(float f, float gate, float vel) {
    const float release = 0.04f;
    Samples s(samplesIn(gate + release));
    Phase p;
    Filter lp(800, 0.9f);
    Decay fall(2.2f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        if (i % 16 == 0) lp.tune(160 + 1500 * std::exp(-t * 14), 0.9f);
        const float ph = p.step(f);
        const float raw = 0.7f * saw(ph, f) + 0.5f * sine(ph);
        s[i] = vel * lp.run(raw) * fall.next() * gateEnvelope(t, 0.003f, gate, release);
    }
    return s;
}

inline Samples marimba(float f, float vel) {
    Samples s(samplesIn(0.7f));
    Phase a, b, c;
    Decay da(4.5f), db(20), dc(45);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float v = sine(a.step(f)) * da.next() + 0.45f * sine(b.step(f * 4)) * db.next() +
                        0.12f * sine(c.step(f * 9.9f)) * dc.next();
        s[i] = vel * v * std::min(1.0f, t / 0.002f);
    }
    fadeOut(s, 0.05f);
    return s;
}

inline Samples squareLead(float f, float gate, float vel) {
    const float release = 0.08f;
    Samples s(samplesIn(gate + release));
    Phase p, vib;
    Filter lp(3000, 0.8f);
    Decay accent(6);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        if (i % 16 == 0) lp.tune(1800 + 2200 * std::exp(-t * 9), 0.8f);
        const float wobble = 1 + 0.006f * std::min(1.0f, std::max(0.0f, t - 0.12f) * 5) * sine(vib.step(5.5f));
        const float ff = f * wobble;
        const float ph = p.step(ff);
        const float v = lp.run(0.6f * pulse(ph, ff, 0.35f) + 0.3f * saw(ph, ff));
        s[i] = vel * v * (0.75f + 0.25f * accent.next()) * gateEnvelope(t, 0.006f, gate, release);
    }
    return s;
}

inline Samples synthStab(float f, float gate, float vel) {
    const float release = 0.05f;
    Samples s(samplesIn(gate + release));
    Phase a, b;
    Filter lp(2000, 1.1f);
    Decay fall(5);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        if (i % 16 == 0) lp.tune(700 + 2600 * std::exp(-t * 12), 1.1f);
        const float fa = f * 1.004f, fb = f * 0.996f;
        const float v = lp.run(saw(a.step(fa), fa) + saw(b.step(fb), fb));
        s[i] = vel * 0.5f * v * fall.next() * gateEnvelope(t, 0.003f, gate, release);
    }
    return s;
}

inline Samples pluckArp(float f, float vel) {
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

inline Samples kick(float vel) {
    Samples s(samplesIn(0.38f));
    Phase p;
    Noise n(7);
    Decay drop(28), fall(8), tick(400);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float f = 46 + 120 * drop.next();
        const float body = sine(p.step(f)) * fall.next();
        const float click = n.next() * tick.next() * 0.25f;
        s[i] = vel * softClip(1.6f * (body + click)) * std::min(1.0f, t / 0.001f);
    }
    fadeOut(s, 0.03f);
    return s;
}

inline Samples snare(float vel, std::uint32_t seed = 11) {
    Samples s(samplesIn(0.26f));
    Phase p;
    Noise n(seed);
    Filter bp(2200, 0.8f);
    Decay ring(28), rattle(15);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        bp.run(n.next());
        const float tone = sine(p.step(190 - 30 * t)) * ring.next() * 0.6f;
        s[i] = vel * (tone + 1.4f * bp.band * rattle.next());
    }
    fadeOut(s, 0.03f);
    return s;
}

inline Samples clap(float vel) {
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
        for (size_t h = 0; h < 3; ++h)
            if (t >= starts[h]) env += hands[h].next();
        s[i] = vel * 1.6f * bp.band * env;
    }
    fadeOut(s, 0.03f);
    return s;
}

inline Samples hat(float vel, float decay, std::uint32_t seed) {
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

inline Samples crash(float vel) {
    Samples s(samplesIn(1.6f));
    Noise n(31);
    Filter hp(4200, 0.6f);
    Decay fall(2.6f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        hp.run(n.next());
        s[i] = vel * hp.high * fall.next() * std::min(1.0f, t / 0.002f);
    }
    fadeOut(s, 0.1f);
    return s;
}

}  // namespace sounds::kit
