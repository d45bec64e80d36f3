// Each instrument renders a note once for every pitch and length it is asked for; the scores lay
// those notes out by beat. Bass lines carry harmonics up to a few kHz (a phone's speaker gives
// nothing below 300 Hz), the rhythm is in the clap, the hats and the stabs, and the melody sits an
// octave or two above middle C.
#include "content/Music.h"

#include "content/SoundKit.h"

#include <algorithm>
#include <map>
#include <string>

namespace sounds {
namespace {

using namespace kit;

// ---- instruments of the scores ----

// A bass with bite: a saw and a narrow pulse an octave up through a filter that opens at each note,
// over a sine for the body.
Samples driveBass(float f, float gate, float vel) {
    const float release = 0.03f;
    Samples s(samplesIn(gate + release));
    Phase p, q, sub;
    Filter lp(1200, 1.1f);
    Decay fall(3.5f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        // Retuned on one sample in 16, which spares an exp on the others. The sweep starts at 3020
        // and sinks towards 420: after 0.1 s it is near 1285. The first pass retunes before the
        // filter runs, so the 1200 above is never used.
        if (i % 16 == 0) lp.tune(420 + 2600 * std::exp(-t * 11), 1.1f);
        const float ph = p.step(f), f2 = 2 * f;
        const float raw = 0.75f * saw(ph, f) + 0.3f * pulse(q.step(f2), f2, 0.3f);
        // Only the 0.45 share follows the decay; the other 0.55 holds until the gate envelope
        // closes, so a long note keeps its body. The sine joins after the filter and isn't touched
        // by the sweep.
        s[i] = vel * (lp.run(raw) + 0.1f * sine(sub.step(f))) * (0.55f + 0.45f * fall.next()) *
               gateEnvelope(t, 0.003f, gate, release);
    }
    return s;
}

// A warm pad: four detuned saws through a soft filter, slow to rise and slow to go.
Samples pad(float f, float gate, float vel) {
    const float release = 0.6f;
    Samples s(samplesIn(gate + release));
    std::array<Phase, 4> ph;
    const float detune[4] = {0.993f, 0.998f, 1.002f, 1.007f};
    Filter lp(1400, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        float v = 0;
        for (size_t k = 0; k < 4; ++k) v += saw(ph[k].step(f * detune[k]), f * detune[k]);
        s[i] = vel * 0.3f * lp.run(v) * gateEnvelope(t, 0.25f, gate, release);
    }
    return s;
}

// The kick with a knock a small speaker can give: the falling sine, its second harmonic and a click.
Samples punchKick(float vel) {
    Samples s(samplesIn(0.32f));
    Phase p;
    Noise n(9);
    Filter knockBand(1800, 1.2f);
    Decay drop(30), fall(9), tick(250), knock(35);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float f = 52 + 130 * drop.next();
        const float ph = p.step(f);
        // Both sines read one phase, so the second harmonic stays locked to the fundamental while
        // the pitch falls.
        const float body = (0.55f * sine(ph) + 0.45f * sine(2 * ph)) * fall.next();
        knockBand.run(n.next());
        const float click = knockBand.band * tick.next() * 0.8f + 0.25f * sine(3 * ph) * knock.next();
        s[i] = vel * softClip(1.5f * (body + click)) * std::min(1.0f, t / 0.001f);
    }
    fadeOut(s, 0.03f);
    return s;
}

// A short shaker: noise through a high band with a quick swell.
Samples shaker(float vel, std::uint32_t seed) {
    Samples s(samplesIn(0.09f));
    Noise n(seed);
    Filter bp(7000, 1.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float u = float(i) / float(s.size());
        bp.run(n.next());
        // The square root puts the peak early: the sine tops out at u = 0.25, about 22 ms in. It
        // is 0 at the start and nearly 0 at the end, so no separate fade is needed.
        s[i] = vel * 1.2f * bp.band * std::sin(kPi * std::sqrt(u));
    }
    return s;
}

// A tom for the fills: a falling sine with a little noise on the hit.
Samples tom(float f, float vel) {
    Samples s(samplesIn(0.35f));
    Phase p;
    Noise n(77);
    Decay fall(9), hit(60);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) * kDt;
        const float ff = f * (1 + 0.5f * std::exp(-t * 25));
        s[i] = vel * (sine(p.step(ff)) * fall.next() + 0.3f * n.next() * hit.next()) * std::min(1.0f, t / 0.001f);
    }
    fadeOut(s, 0.04f);
    return s;
}

// ---- writing a score ----

using Clip = std::shared_ptr<const AudioClip>;

// Notes of one instrument, made once for each pitch and length.
class Voice {
public:
    using Play = Samples (*)(float frequency, float gate, float velocity);
    Voice(std::string name, Play play) : name_(std::move(name)), play_(play) {}
    // Renders the clip on the first request and hands back the same one afterwards. The reference
    // holds while the voice lives, since a map doesn't move its entries when others are added.
    // Velocity is fixed at 1; loudness comes from the gain given to Writer::put.
    const Clip& note(float pitch, float gate = 0) {
        // One lookup both adds an empty clip and tells whether the key is new. Gates are compared
        // as exact floats, so equal lengths must be computed alike to share a clip.
        auto [it, fresh] = made_.try_emplace({pitch, gate});
        if (fresh) it->second = Synth::clip(name_, play_(midi(pitch), gate, 1));
        return it->second;
    }

private:
    std::string name_;
    // A plain function pointer: a lambda that adapts an instrument can be passed only if it
    // captures nothing.
    Play play_;
    std::map<std::pair<float, float>, Clip> made_;
};

Clip hit(const char* name, Samples s) { return Synth::clip(name, std::move(s)); }

// The pad of the run and of game over: one set of notes, each 1.3 s and its release, laid again
// where a chord is held longer.
constexpr float kPadGate = 1.3f;
Voice& padVoice() {
    // Built on the first call and kept for the whole program, so the scores that use it share the
    // clips already rendered.
    static Voice v("Pad", pad);
    return v;
}

// Where a note goes: its pan, its layer, its sends to the room and the echo.
struct Send {
    float pan = 0;
    int layer = 0;
    float room = 0, echo = 0;
};

// Gathers the notes of one score, placed in beats, and turns them into a clip. Notes may be put in
// any order. finish moves the score out, so it is called once and last, after any settings made
// through score().
class Writer {
public:
    explicit Writer(float bpm) : beat_(60.0 / double(bpm)) {}
    double seconds(double beats) const { return beats * beat_; }
    float gate(double beats) const { return float(seconds(beats)); }
    void put(double beat, const Clip& clip, float gain, Send s = {}) {
        score_.notes.push_back({seconds(beat), clip, gain, s.pan, s.layer, s.room, s.echo});
    }
    std::shared_ptr<AudioClip> finish(const char* name, double beats, double loopFromBeat) {
        // Sections lay their bars first and a tune over the same beats afterwards, so the list is
        // out of time order until here. The stable sort keeps notes that start together in the
        // order they were put.
        std::stable_sort(score_.notes.begin(), score_.notes.end(),
                         [](const AudioScore::Note& a, const AudioScore::Note& b) { return a.at < b.at; });
        score_.length = seconds(beats);
        score_.loopFrom = seconds(loopFromBeat);
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->sampleRate = kRate;
        c->score = std::make_shared<const AudioScore>(std::move(score_));
        return c;
    }
    AudioScore& score() { return score_; }

private:
    double beat_;
    AudioScore score_;
};

// Pitches are MIDI note numbers. The bass plays at least an octave above the root: a root of 45
// sounds as 57.
struct Chord {
    float root;  // the bass's
    std::array<float, 3> tones;
};

// Times are in beats, counted from the section's start. pitch is a MIDI note, except in the menu's
// bass line, where it is a distance above the chord's root.
struct Tune {
    float beat, length, pitch;
};

}  // namespace

int runLayers(float speed) {
    // Steps of 0.4 above 3.5, the added 0.5 rounding to the nearest: 4.3 gives 0.8 / 0.4 + 0.5 =
    // 2.5, so 2 steps.
    const int steps = speed > 3.5f ? int((speed - 3.5f) / 0.4f + 0.5f) : 0;
    // A layer for every second step: one step still gives 2 layers, two give 3, four or more give
    // 4.
    return std::clamp(2 + steps / 2, 2, kRunLayers);
}

float runLayersVolume(int layers) {
    // Indexed by the count of layers, so it needs kRunLayers + 1 values. If kRunLayers grows
    // without a new value here, the language fills the last entry with 0 and the music falls
    // silent at that count.
    static constexpr float kVolume[kRunLayers + 1] = {1, 1, 1, 0.84f, 0.72f};
    return kVolume[std::clamp(layers, 0, kRunLayers)];
}

// Lays the sections end to end, in beats: intro from 0, A from 16, B from 80, the break from 144,
// A from 176, B from 240, the end at 304. Each start is written as the one before plus a fixed
// length, so a section made longer must also move the next start.
std::shared_ptr<AudioClip> runScore() {
    Writer w(140);
    // pluckArp takes no gate, so the lambda drops it; the calls pass 0 so that each pitch is
    // rendered once.
    Voice bass("RunMusic bass", driveBass), stabs("RunMusic stab", synthStab), lead("RunMusic lead", squareLead),
        arp("RunMusic arp", [](float f, float, float v) { return pluckArp(f, v); });
    Voice& pads = padVoice();
    const Clip kickHit = hit("RunMusic kick", punchKick(1)), clapHit = hit("RunMusic clap", clap(1)),
               crashHit = hit("RunMusic crash", crash(1)), lowTom = hit("RunMusic tom", tom(110, 1)),
               highTom = hit("RunMusic tom", tom(165, 1));
    // Four versions of each sound from different seeds, so that quick repeats don't sound like one
    // sample. The snares also rise in strength, from 0.5 to 0.95.
    std::array<Clip, 4> open, closed, shake, roll;
    for (size_t e = 0; e < 4; ++e) {
        open[e] = hit("RunMusic hat", hat(1, 11, 201 + std::uint32_t(e)));
        closed[e] = hit("RunMusic hat", hat(1, 70, 301 + std::uint32_t(e)));
        shake[e] = hit("RunMusic shaker", shaker(1, 401 + std::uint32_t(e)));
        roll[e] = hit("RunMusic snare", snare(0.5f + 0.15f * float(e), 41 + std::uint32_t(e)));
    }
    const Chord verse[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    const Chord bridge[4] = {{50, {57, 62, 65}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {40, {56, 59, 64}}};
    const Tune verseTune[] = {
        {0, 0.5f, 69},  {0.5f, 0.5f, 72},  {1, 1, 76},       {2, 0.5f, 74},    {2.5f, 0.5f, 72}, {3, 1, 74},   // Am
        {4, 1, 72},     {5, 0.5f, 69},     {5.5f, 0.5f, 72}, {6, 1, 77},       {7, 1, 76},                     // F
        {8, 0.5f, 76},  {8.5f, 0.5f, 79},  {9, 0.5f, 76},    {9.5f, 0.5f, 74}, {10, 1, 72},      {11, 1, 76},  // C
        {12, 1.5f, 74}, {13.5f, 0.5f, 71}, {14, 2, 67},                                                        // G
    };
    const Tune answer[] = {
        {0, 0.5f, 76}, {0.5f, 0.5f, 79}, {1, 1, 81},       {2, 0.5f, 79},    {2.5f, 0.5f, 76}, {3, 1, 79},  // Am
        {4, 1, 77},    {5, 1, 76},       {6, 1.5f, 72},    {7.5f, 0.5f, 74},                                // F
        {8, 1, 76},    {9, 0.5f, 79},    {9.5f, 0.5f, 76}, {10, 1, 72},      {11, 1, 74},                   // C
        {12, 1, 71},   {13, 1, 74},      {14, 2, 69},                                                       // G
    };
    const Tune bridgeTune[] = {
        {0, 1.5f, 74}, {1.5f, 0.5f, 72}, {2, 1, 69},  {3, 1, 72},   // Dm
        {4, 1.5f, 77}, {5.5f, 0.5f, 76}, {6, 1, 72},  {7, 1, 69},   // F
        {8, 1, 76},    {9, 1, 79},       {10, 1, 76}, {11, 1, 72},  // C
        {12, 2, 71},   {14, 1, 68},      {15, 1, 71},               // E
    };
    const Tune breakTune[] = {{0, 3, 76}, {4, 3, 77}, {8, 3, 79}, {12, 4, 76}};

    // A note is held for 0.9 of its length, leaving a gap before the next, and its length counts
    // as two beats at most: the break's notes of 3 are held for 1.8 beats, or 0.77 s.
    auto sing = [&](double at, const Tune* tune, size_t n, int layer, float gain) {
        for (size_t k = 0; k < n; ++k)
            w.put(at + tune[k].beat, lead.note(tune[k].pitch, w.gate(std::min(tune[k].length, 2.0f) * 0.9)), gain * 1.2f,
                  {0.1f, layer, 0.25f, 0.35f});
    };
    // A bar of the groove: the beat, the bass line, the stabs, hats and the layers above them.
    auto groove = [&](double at, const Chord& c, bool firstOfPhrase, bool lastOfSection) {
        for (int k = 0; k < 4; ++k) w.put(at + k, kickHit, 0.42f);
        w.put(at + 1, clapHit, 0.5f, {0.05f, 0, 0.3f});
        w.put(at + 3, clapHit, 0.5f, {0.05f, 0, 0.3f});
        // Semitones above the root, one for each half beat: over Am the line is 57 57 69 57 57 57
        // 69 64.
        const float line[8] = {0, 0, 12, 0, 0, 0, 12, 7};
        // 0.42 of a beat is 0.18 s; with the 0.03 s release the note ends just inside the half
        // beat of 0.214 s, so bass notes don't overlap.
        for (int e = 0; e < 8; ++e)
            w.put(at + e * 0.5, bass.note(c.root + line[e] + 12, w.gate(0.42)), e % 2 ? 0.2f : 0.25f);
        for (int e = 0; e < 4; ++e)
            for (size_t t = 0; t < 3; ++t)
                w.put(at + e + 0.5, stabs.note(c.tones[t], w.gate(0.22)), 0.16f, {-0.3f + 0.3f * float(t), 0, 0.35f});
        for (size_t x = 0; x < 16; ++x) {
            // True for the odd sixteenths, which are on layer 0; the even ones come in with layer
            // 1. The louder x % 4 == 2 falls together with the open hat below.
            const bool offbeat = x % 2;
            w.put(at + double(x) * 0.25, closed[x % 4], x % 4 == 2 ? 0.09f : 0.06f, {0.35f, offbeat ? 0 : 1});
        }
        for (size_t e = 0; e < 4; ++e) w.put(at + double(e) + 0.5, open[e], 0.12f, {0.3f, 1});
        const size_t up[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int x = 0; x < 16; ++x)
            w.put(at + x * 0.25, arp.note(c.tones[up[x % 8]] + 12, 0), 0.085f, {-0.45f, 2, 0.2f, 0.3f});
        for (int x = 0; x < 8; ++x) w.put(at + x * 0.5 + 0.25, shake[size_t(x % 4)], 0.1f, {-0.35f, 3});
        if (firstOfPhrase) w.put(at, crashHit, 0.1f, {0.25f, 1, 0.3f});
        if (lastOfSection) {
            w.put(at + 3, highTom, 0.32f, {0.3f, 3, 0.2f});
            w.put(at + 3.5, lowTom, 0.34f, {-0.3f, 3, 0.2f});
        }
    };
    // The counter-melody: the chord's top tone an octave up, held, with the echo.
    auto counter = [&](double at, const Chord& c) {
        // The top tone for two beats, then the middle one: over Am 76, then 72. The gate equals
        // that of a two-beat tune note, so both use one clip at the same pitch.
        w.put(at, lead.note(c.tones[2] + 12, w.gate(1.8)), 0.09f, {-0.25f, 3, 0.4f, 0.5f});
        w.put(at + 2, lead.note(c.tones[1] + 12, w.gate(1.8)), 0.08f, {-0.25f, 3, 0.4f, 0.5f});
    };

    // Intro, 4 bars, heard once: the pad and the kick coming in, a roll into A.
    for (int b = 0; b < 4; ++b) {
        const double at = b * 4.0;
        const Chord& c = verse[b];
        // A bar lasts 1.71 s and a pad note 1.9 s with its release, so each chord fades under the
        // start of the next.
        for (float t : c.tones) w.put(at, pads.note(t, kPadGate), 0.11f, {0, 0, 0.6f});
        for (int e = 0; e < 8; ++e)
            w.put(at + e * 0.5, arp.note(c.tones[size_t(e % 3)] + 12, 0), 0.06f + 0.01f * float(b), {-0.4f, 0, 0.4f, 0.4f});
        for (int k = 0; k < 4; ++k)
            if (b >= 2 || k % 2 == 0) w.put(at + k, kickHit, 0.45f + 0.08f * float(b));
        for (int k = 0; k < 4; k += 2) w.put(at + k, bass.note(c.root + 12, w.gate(0.9)), 0.3f);
        if (b == 3)
            for (int x = 0; x < 8; ++x) w.put(at + 2 + x * 0.25, roll[size_t(x % 4)], 0.1f + 0.03f * float(x), {0, 0, 0.3f});
    }
    // A: 16 bars, the tune, its answer, the tune again and the answer.
    const double a = 16;
    for (int b = 0; b < 16; ++b) groove(a + b * 4, verse[b % 4], b % 4 == 0, b == 15);
    sing(a, verseTune, std::size(verseTune), 1, 0.2f);
    sing(a + 16, answer, std::size(answer), 1, 0.2f);
    sing(a + 32, verseTune, std::size(verseTune), 1, 0.2f);
    sing(a + 48, answer, std::size(answer), 1, 0.2f);
    // B: 16 bars over the bridge's chords.
    const double bb = a + 64;
    for (int b = 0; b < 16; ++b) groove(bb + b * 4, bridge[b % 4], b % 4 == 0, b == 15);
    for (int r = 0; r < 4; ++r) sing(bb + r * 16, bridgeTune, std::size(bridgeTune), 1, 0.19f);
    for (int b = 8; b < 16; ++b) counter(bb + b * 4, bridge[b % 4]);
    // The break: 8 bars with no beat, the pad and a held bass under the long notes, a roll back in.
    const double br = bb + 64;
    for (int b = 0; b < 8; ++b) {
        const double at = br + b * 4;
        const Chord& c = verse[b % 4];
        for (float t : c.tones) w.put(at, pads.note(t, kPadGate), 0.13f, {0, 0, 0.6f});
        for (int k = 0; k < 4; k += 2) w.put(at + k, bass.note(c.root + 12, w.gate(0.9)), 0.32f);
        for (size_t x = 0; x < 8; ++x) w.put(at + double(x) * 0.5 + 0.5, closed[x % 4], 0.06f, {0.35f, 0});
        // An octave above the groove's arpeggio and on layer 1 instead of 2, so the break has it
        // even with only two layers.
        for (int x = 0; x < 8; ++x)
            w.put(at + x * 0.5, arp.note(c.tones[size_t(x % 3)] + 24, 0), 0.06f, {-0.45f, 1, 0.5f, 0.5f});
        if (b >= 4) w.put(at, kickHit, 0.5f);
        if (b == 7)
            for (int x = 0; x < 8; ++x)
                w.put(at + 2 + x * 0.25, roll[size_t(x % 4)], 0.12f + 0.03f * float(x), {0, 0, 0.3f});
    }
    sing(br, breakTune, std::size(breakTune), 0, 0.2f);
    sing(br + 16, breakTune, std::size(breakTune), 0, 0.2f);
    // A again, with the counter-melody over its second half.
    const double a2 = br + 32;
    for (int b = 0; b < 16; ++b) groove(a2 + b * 4, verse[b % 4], b % 4 == 0, b == 15);
    sing(a2, verseTune, std::size(verseTune), 1, 0.2f);
    sing(a2 + 16, answer, std::size(answer), 1, 0.2f);
    sing(a2 + 32, verseTune, std::size(verseTune), 1, 0.2f);
    sing(a2 + 48, answer, std::size(answer), 1, 0.2f);
    for (int b = 8; b < 16; ++b) counter(a2 + b * 4, verse[b % 4]);
    // B again, its last bar rolling back into A.
    const double b2 = a2 + 64;
    for (int b = 0; b < 16; ++b) groove(b2 + b * 4, bridge[b % 4], b % 4 == 0, b == 15);
    for (int r = 0; r < 4; ++r) sing(b2 + r * 16, bridgeTune, std::size(bridgeTune), 1, 0.19f);
    for (int b = 0; b < 16; ++b) counter(b2 + b * 4, bridge[b % 4]);
    // Repeats from beat 16, the start of A, which leaves the intro out: 288 beats, about 123 s a
    // round.
    return w.finish("RunMusic", b2 + 64, 16);
}

// Two halves of 8 bars with drums, then 4 bars without, 80 beats in all. Each part lays its bars
// first and its marimba tune over them from the same start beat.
std::shared_ptr<AudioClip> menuScore() {
    Writer w(100);
    Voice piano("MenuMusic piano", electricPiano), bass("MenuMusic bass", driveBass),
        mallets("MenuMusic marimba", [](float f, float, float v) { return marimba(f, v); });
    const Clip kickHit = hit("MenuMusic kick", punchKick(1)), snareHit = hit("MenuMusic snare", snare(1)),
               snareLight = hit("MenuMusic snare", snare(1, 13));
    std::array<Clip, 8> hats;
    for (size_t e = 0; e < hats.size(); ++e) hats[e] = hit("MenuMusic hat", hat(1, 45, 101 + std::uint32_t(e)));
    // The last chord of each of these three lists has 65 in place of 62, which makes the G a G7.
    const Chord first[8] = {{36, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},
                            {36, {60, 64, 67}}, {40, {55, 59, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 65}}};
    const Chord second[8] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {43, {55, 59, 62}},
                             {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}, {43, {55, 59, 65}}};
    const Chord turn[4] = {{41, {57, 60, 65}}, {43, {55, 59, 62}}, {45, {57, 60, 64}}, {43, {55, 59, 65}}};
    auto bar = [&](double at, const Chord& c, bool drums, int b) {
        for (float t : c.tones) {
            w.put(at, piano.note(t, w.gate(1.2)), 0.16f, {-0.2f, 0, 0.45f});
            w.put(at + 2.5, piano.note(t, w.gate(1.2)), 0.13f, {-0.2f, 0, 0.45f});
        }
        if (!drums) {
            for (int k = 0; k < 4; k += 2) w.put(at + k, bass.note(c.root + 12, w.gate(0.9)), 0.3f);
            return;
        }
        // Here pitch is a distance from the root: over a root of 36 the notes are 48, 48, 55 and
        // 60.
        const Tune line[] = {{0, 0.9f, 12}, {1.5f, 0.4f, 12}, {2, 0.9f, 19}, {3.5f, 0.4f, 24}};
        for (const Tune& n : line) w.put(at + n.beat, bass.note(c.root + n.pitch, w.gate(n.length)), 0.32f);
        w.put(at, kickHit, 0.5f);
        w.put(at + 2, kickHit, 0.45f);
        if (b % 2) w.put(at + 2.5, kickHit, 0.28f);
        w.put(at + 1, snareHit, 0.22f, {0, 0, 0.45f});
        w.put(at + 3, snareHit, 0.22f, {0, 0, 0.45f});
        for (size_t e = 0; e < 8; ++e) w.put(at + double(e) * 0.5, hats[e], e % 2 ? 0.08f : 0.12f, {0.35f});
    };
    const Tune tune[] = {
        {0, 1, 76},     {1, 0.5f, 79},     {1.5f, 0.5f, 76},  {2, 1, 74},  {3, 1, 72},   // C
        {4, 1, 69},     {5, 0.5f, 72},     {5.5f, 1.5f, 76},  {7, 1, 74},                // Am
        {8, 0.5f, 72},  {8.5f, 0.5f, 74},  {9, 1, 77},        {10, 1, 76}, {11, 1, 72},  // F
        {12, 1.5f, 74}, {13.5f, 0.5f, 71}, {14, 2, 67},                                  // G
        {16, 1, 76},    {17, 1, 79},       {18, 1, 81},       {19, 1, 79},               // C
        {20, 1, 79},    {21, 1, 76},       {22, 1, 71},       {23, 1, 76},               // Em
        {24, 1, 77},    {25, 0.5f, 76},    {25.5f, 0.5f, 74}, {26, 1, 72}, {27, 1, 69},  // F
        {28, 1, 71},    {29, 1, 74},       {30, 1.5f, 79},                               // G
    };
    const Tune tuneB[] = {
        {0, 1.5f, 72}, {1.5f, 0.5f, 71}, {2, 1, 69},  {3, 1, 76},   // Am
        {4, 1, 77},    {5, 1, 76},       {6, 1, 74},  {7, 1, 72},   // F
        {8, 1.5f, 79}, {9.5f, 0.5f, 76}, {10, 2, 72},               // C
        {12, 1, 71},   {13, 1, 72},      {14, 2, 74},               // G
        {16, 1, 76},   {17, 1, 77},      {18, 2, 81},               // Am
        {20, 1, 79},   {21, 1, 77},      {22, 1, 76}, {23, 1, 74},  // F
        {24, 1, 74},   {25, 1, 76},      {26, 2, 79},               // G
        {28, 1, 77},   {29, 1, 74},      {30, 2, 71},               // G7
    };
    for (int b = 0; b < 8; ++b) bar(b * 4.0, first[b], true, b);
    // The tune's lengths aren't used: the marimba takes no gate, so the default 0 gives one clip
    // for each pitch.
    for (const Tune& n : tune) w.put(n.beat, mallets.note(n.pitch), 0.3f, {0.25f, 0, 0.45f});
    for (int b = 0; b < 8; ++b) bar(32 + b * 4.0, second[b], true, b);
    for (const Tune& n : tuneB) w.put(32 + n.beat, mallets.note(n.pitch), 0.3f, {0.25f, 0, 0.45f});
    for (int b = 0; b < 4; ++b) bar(64 + b * 4.0, turn[b], false, b);
    const Tune turnTune[] = {{0, 2, 77}, {2, 2, 76}, {4, 2, 74}, {6, 2, 71}, {8, 2, 72}, {10, 2, 76}, {12, 3, 74}};
    for (const Tune& n : turnTune) w.put(64 + n.beat, mallets.note(n.pitch), 0.3f, {0.25f, 0, 0.5f});
    // Two snares in the last half beat lead back to the start, since these bars have no drums.
    w.put(79.5, snareLight, 0.14f, {0, 0, 0.4f});
    w.put(79.75, snareHit, 0.18f, {0, 0, 0.4f});
    return w.finish("MenuMusic", 80, 0);
}

std::shared_ptr<AudioClip> gameOverScore() {
    Writer w(80);
    Voice& pads = padVoice();
    Voice bells("GameOverLoop bell", [](float f, float, float v) { return marimba(f, v); });
    // The same chords as the run's verse, with the same pad gate, so whichever score is built
    // second finds these pad clips already made.
    const Chord chords[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    const float bellLine[8] = {76, 72, 77, 72, 76, 79, 74, 71};
    for (int b = 0; b < 8; ++b) {
        const double at = b * 4.0;
        const Chord& c = chords[b % 4];
        // Half a bar is 1.5 s and a pad note 1.9 s with its release, so laying the chord twice
        // keeps it sounding through the bar.
        for (double again : {0.0, 2.0})
            for (float t : c.tones) w.put(at + again, pads.note(t, kPadGate), 0.16f, {0, 0, 0.6f});
        w.put(at + 1, bells.note(bellLine[b]), 0.22f, {0.3f, 0, 0.7f, 0.4f});
        w.put(at + 2.5, bells.note(bellLine[b] - 5), 0.14f, {-0.3f, 0, 0.7f, 0.4f});
    }
    w.score().roomSize = 0.85f;
    w.score().echoSeconds = 0.56f;
    return w.finish("GameOverLoop", 32, 0);
}

// Adds the notes of all layers at once, each at its gain, without the pan or the volume set for a
// number of layers. The sum isn't limited, so it may go past 1.
std::vector<float> renderDry(const AudioScore& score) {
    std::vector<float> out(size_t(std::max(0.0, score.length) * kRate), 0.0f);
    for (const AudioScore::Note& n : score.notes) {
        if (!n.clip) continue;
        // Seconds to a sample index, rounded down. A negative start is taken as 0, since a
        // negative number can't be turned into a size_t.
        const auto at = size_t(std::max(0.0, n.at) * kRate);
        // A tail that runs past the end is cut, not carried round to the loop's start.
        for (size_t i = 0; i < n.clip->samples.size() && at + i < out.size(); ++i) out[at + i] += n.gain * n.clip->at(i);
    }
    return out;
}

}  // namespace sounds
