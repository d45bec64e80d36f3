/*
 * Mixes the playing voices into interleaved 16-bit stereo. play() adds a voice, while set() and
 * stop() mostly set targets that the next blocks move towards. render() pulls the sound:
 * mixBlock() sums the voices into float buses at the clip rate, finish() doubles the rate and
 * applies the master bus, and over_ holds what was made beyond the request. A score is a voice
 * too, its sound built by runScore() from notes, a room and an echo. A voice that is done is
 * marked ended, and the end of mixBlock() clears such voices out.
 */
#include "platform/sound/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace mixformat;

namespace {

constexpr size_t kHalfTaps = 24;      // of the half-band filter's odd phase, each side
constexpr size_t kMaxVoices = 64;     // one-shots and sources
constexpr size_t kMaxNotes = 96;      // ringing notes of one score
constexpr size_t kBlock = 512;        // clip-rate frames mixed at a time, at most
constexpr float kQuickStop = 0.005f;  // seconds
constexpr float kDuckAttack = 0.03f, kDuckRelease = 0.35f;

// The power series of the modified Bessel function I0, each term made from the one before. For
// arguments up to 7, the largest used here, the terms left out are far below a double's precision.
double bessel0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The odd taps of a half-band low-pass (windowed sinc, Kaiser beta 7), the centre tap being 1 and
// every other even one 0: 95 taps, flat to 10.8 kHz at 48 kHz, 70 dB down from 13.2 kHz.
const std::array<float, kHalfTaps> kOddTaps = [] {
    std::array<float, kHalfTaps> c{};
    constexpr double beta = 7.0;
    const double half = 2.0 * kHalfTaps;
    double total = 0;
    for (size_t i = 0; i < kHalfTaps; ++i) {
        // Tap i lies 2i + 1 output samples from the centre: 1, 3 and so on up to 47, with the
        // window's edge at 48.
        const double m = double(2 * i + 1);
        const double sinc = std::sin(std::numbers::pi * m / 2) / (std::numbers::pi * m / 2);
        const double r = m / half;
        const double w = bessel0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / bessel0(beta);
        c[i] = float(sinc * w);
        total += 2 * sinc * w;
    }
    for (float& v : c) v = float(v / total);  // a constant comes out as itself
    return c;
}();

// A pan that keeps the power of the pair: both sides at 1 in the middle, the far one silent at an end.
float leftOf(float pan) { return std::sqrt(1 - std::clamp(pan, -1.0f, 1.0f)); }
// At pan 0.5 the left is 0.71 and the right 1.22; the squares still add up to 2.
float rightOf(float pan) { return std::sqrt(1 + std::clamp(pan, -1.0f, 1.0f)); }

// A negative, infinite or NaN time counts as no frames, so a bad delay means a start at once.
long long framesIn(double seconds) { return seconds > 0 && std::isfinite(seconds) ? std::llround(seconds * kClipRate) : 0; }

}  // namespace

SoundMixer::Upsampler::Upsampler() : history(2 * kHalfTaps, 0.0f) {}

// Each input sample gives two outputs: the sample itself, then the filtered value halfway to the
// next one. history carries the last 48 inputs from call to call, so blocks of any length join
// without a seam.
void SoundMixer::Upsampler::run(const float* in, size_t n, float* out, size_t stride) {
    const size_t h = 2 * kHalfTaps;
    history.resize(h);
    history.insert(history.end(), in, in + n);
    const float* x = history.data();
    for (size_t q = 0; q < n; ++q) {
        // The filter needs 24 samples on either side, so the output runs 24 inputs late: the
        // furthest read, c + 24, is h + q, the sample that has just come in.
        const size_t c = h + q - kHalfTaps;
        float odd = 0;
        for (size_t i = 0; i < kHalfTaps; ++i) odd += kOddTaps[i] * (x[c - i] + x[c + 1 + i]);
        out[(2 * q) * stride] = x[c];
        out[(2 * q + 1) * stride] = odd;
    }
    history.erase(history.begin(), history.end() - std::ptrdiff_t(h));
}

SoundMixer::Room::Room() {
    // Comb and all-pass lengths of a classic room, at 24 kHz; the right side 13 frames longer.
    const size_t comb[4] = {608, 647, 696, 739}, pass[2] = {303, 240};
    for (size_t i = 0; i < 4; ++i) {
        combs[i].line.assign(comb[i], 0.0f);
        combs[4 + i].line.assign(comb[i] + 13, 0.0f);
    }
    for (size_t i = 0; i < 2; ++i) {
        passes[i].line.assign(pass[i], 0.0f);
        passes[2 + i].line.assign(pass[i] + 7, 0.0f);
    }
}

// The eight combs run side by side on the same input, four to a side, and each side's sum then
// goes through two all-passes in turn. The result is added to left and right, not stored over
// them.
void SoundMixer::Room::run(float in, float size, float damp, float& left, float& right) {
    float sides[2] = {0, 0};
    for (size_t i = 0; i < 8; ++i) {
        Line& c = combs[i];
        const float out = c.line[c.at];
        // A one-pole low-pass inside the feedback loop, so high tones die away sooner; damp 0
        // leaves the signal as it is. size has to stay below 1 for the tail to fade, which
        // runScore() sees to.
        c.store = out * (1 - damp) + c.store * damp;
        c.line[c.at] = in * 0.25f + c.store * size;
        if (++c.at == c.line.size()) c.at = 0;
        sides[i / 4] += out;
    }
    for (size_t i = 0; i < 4; ++i) {
        Line& a = passes[i];
        // A reference, so the second all-pass of a side works on what the first one made.
        float& x = sides[i / 2];
        const float held = a.line[a.at];
        a.line[a.at] = x + held * 0.5f;
        if (++a.at == a.line.size()) a.at = 0;
        x = held - x;
    }
    left += sides[0];
    right += sides[1];
}

// Reads the slot before writing it, so a sound comes back after exactly line.size() frames and
// then again, scaled by feedback each time. The line must not be empty.
float SoundMixer::Echo::run(float in, float feedback) {
    const float out = line[at];
    line[at] = in + out * feedback;
    if (++at == line.size()) at = 0;
    return out;
}

SoundMixer::SoundMixer(bool keepParts) : keepParts_(keepParts) {}

// The pointer goes into voices_, so it holds only until a voice is added or removed.
SoundMixer::Playing* SoundMixer::find(Id id) {
    for (Playing& p : voices_)
        if (p.id == id) return &p;
    return nullptr;
}

const SoundMixer::Playing* SoundMixer::find(Id id) const {
    for (const Playing& p : voices_)
        if (p.id == id) return &p;
    return nullptr;
}

void SoundMixer::retarget(Playing& p, float gain) {
    p.target = std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f;
    // A fade from 0 to 1 over 0.02 s at 24 kHz takes 480 frames, so the step is 1/480. At least
    // one frame is counted, which makes a fade of 0 a jump instead of a division by zero.
    const float frames = std::max(1.0f, p.v.fade * float(kClipRate));
    p.step = std::max(std::abs(p.target - p.gain) / frames, 1e-7f);
}

SoundMixer::Id SoundMixer::play(const std::shared_ptr<const AudioClip>& clip, const Pcm& pcm, bool loop, const Voice& v,
                                float delay) {
    // Needs samples or a score of some length. Ids start at 1, so 0 can stand for no voice.
    if (!clip || (!pcm && !(clip->score && clip->score->length > 0))) return 0;
    if (clip->maxVoices > 0 && !clip->family.empty()) {
        // The family's oldest give way.
        while (sounding(clip->family) >= clip->maxVoices) {
            Playing* oldest = nullptr;
            for (Playing& p : voices_)
                if (!p.leaving && p.clip->family == clip->family && (!oldest || p.id < oldest->id)) oldest = &p;
            if (!oldest) break;
            // stop() marks the voice as leaving and sounding() no longer counts it, so each pass
            // brings the count down by one. The stopped voice may still fade out beside the new
            // one.
            stop(oldest->id);
        }
    }
    if (voices_.size() >= kMaxVoices) {
        // The oldest one-shot gives way (a source's own clip is never one).
        auto oldest = voices_.end();
        // Ids only grow, so the lowest is the oldest. When all the voices loop, the new one is
        // refused.
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (!it->loop && (oldest == voices_.end() || it->id < oldest->id)) oldest = it;
        if (oldest == voices_.end()) return 0;
        voices_.erase(oldest);
    }
    Playing p;
    p.id = next_++;
    p.clip = clip;
    p.pcm = pcm;
    // Samples win over a score when there are both. The pointer is a bare one into the clip, which
    // p.clip keeps alive.
    p.score = pcm ? nullptr : clip->score.get();
    p.loop = loop;
    p.v = v;
    // Gain and target start equal: a new voice begins at full level, without a fade in.
    p.gain = p.target = std::isfinite(v.gain) ? std::max(0.0f, v.gain) : 0.0f;
    p.step = 1;
    p.delay = framesIn(delay);
    if (p.score) {
        p.room = std::make_unique<Room>();
        // Between 240 and 48000 frames at 24 kHz, and at least one in any case, since Echo::run()
        // indexes the line without a check.
        p.echo.line.assign(size_t(std::max<long long>(1, framesIn(std::clamp(p.score->echoSeconds, 0.01f, 2.0f)))), 0.0f);
    }
    voices_.push_back(std::move(p));
    return voices_.back().id;
}

void SoundMixer::set(Id id, float gain, float pan, int layers) {
    Playing* p = find(id);
    if (!p || p->leaving) return;
    // A gain equal to the target must not retarget. The step is worked out from the distance left,
    // so repeating the same gain every frame would shrink it each time, and the fade would drag on
    // well past its length.
    if (!p->heard) p->gain = p->target = std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f;
    else if (gain != p->target) retarget(*p, gain);
    p->v.pan = pan;
    p->v.layers = layers;
}

void SoundMixer::setFade(Id id, float seconds) {
    // Takes effect at the next change of gain; a fade under way keeps the step it has.
    if (Playing* p = find(id)) p->v.fade = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void SoundMixer::stop(Id id) {
    Playing* p = find(id);
    if (!p || p->leaving) return;
    p->leaving = true;
    // A voice mixed while still waiting out its delay already counts as heard, so the delay is
    // checked as well.
    if (p->delay > 0 || !p->heard) {
        p->ended = true;  // never heard
        return;
    }
    p->target = 0;
    // Uses the quick stop instead of the voice's own fade: 0.005 s is 120 frames at 24 kHz, so a
    // gain of 0.6 falls by 0.005 a frame. mixBlock() ends the voice once it reaches 0.
    p->step = std::max(p->gain / (kQuickStop * float(kClipRate)), 1e-6f);
}

// A voice on its way out still counts here until its fade is over, unlike in sounding().
bool SoundMixer::playing(Id id) const {
    const Playing* p = find(id);
    return p && !p->ended;
}

float SoundMixer::heardGain(Id id) const {
    const Playing* p = find(id);
    if (!p || p->ended) return -1;
    return p->gain * (p->v.ducked ? duck_ : 1.0f);
}

int SoundMixer::sounding(const std::string& family) const {
    int n = 0;
    for (const Playing& p : voices_) n += !p.leaving && !p.ended && p.clip->family == family;
    return n;
}

// Adds one note to the stereo sum and to the shared room and echo inputs. Its delay counts from
// the start of the block and may last over several blocks.
void SoundMixer::renderChild(Child& c, size_t n, float* left, float* right) {
    size_t i = 0;
    if (c.delay > 0) {
        const auto wait = size_t(std::min<long long>(c.delay, (long long)n));
        c.delay -= (long long)wait;
        i = wait;
    }
    const std::int16_t* s = c.pcm.samples.get();
    for (; i < n && c.at < c.pcm.frames; ++i, ++c.at) {
        const float x = float(s[c.at]) * (1.0f / 32768.0f);
        left[i] += x * c.left;
        right[i] += x * c.right;
        roomIn_[i] += x * c.room;
        echoIn_[i] += x * c.echo;
    }
}

// Queues the notes that start within this block, then renders those together with the ones still
// ringing, and last adds echo and room.
void SoundMixer::runScore(Playing& p, size_t n) {
    const AudioScore& score = *p.score;
    const long long length = framesIn(score.length);
    const long long from = std::min(framesIn(score.loopFrom), length);
    size_t t = 0;
    while (t < n && p.scoreAt < length && !p.leaving) {
        // Stops at the score's end, so a loop point inside the block takes another pass for the
        // rest.
        const auto span = size_t(std::min<long long>((long long)(n - t), length - p.scoreAt));
        const long long end = p.scoreAt + (long long)span;
        while (p.nextNote < score.notes.size()) {
            const AudioScore::Note& note = score.notes[p.nextNote];
            const long long at = framesIn(note.at);
            // Relies on the notes being in order of time, as does the lower_bound below.
            if (at >= end) break;
            // Counted before the checks, so a skipped note is not looked at again until the score
            // loops. Layers are compared only as a note starts: a change leaves ringing notes
            // alone.
            ++p.nextNote;
            // A note at another rate would want converting here, on the device's thread: it is left out.
            if (at < p.scoreAt || note.layer >= p.v.layers || !note.clip || note.clip->sampleRate != kClipRate) continue;
            Pcm pcm = playable(note.clip, false);
            if (!pcm) continue;
            if (p.children.size() >= kMaxNotes) p.children.erase(p.children.begin());
            Child c;
            c.clip = note.clip;
            c.pcm = std::move(pcm);
            // t is where this pass began in the block: after a loop at frame 300, a note 20 frames
            // past the loop point waits 320.
            c.delay = (long long)t + (at - p.scoreAt);
            c.left = note.gain * leftOf(note.pan);
            c.right = note.gain * rightOf(note.pan);
            c.room = note.gain * std::clamp(note.room, 0.0f, 1.0f);
            c.echo = note.gain * std::clamp(note.echo, 0.0f, 1.0f);
            p.children.push_back(std::move(c));
        }
        p.scoreAt = end;
        t += span;
        if (p.scoreAt >= length && p.loop && length > from) {
            p.scoreAt = from;
            // The first note at or after the loop point, compared in whole frames just as the
            // notes are queued. Notes from before the jump ring on.
            p.nextNote = size_t(std::lower_bound(score.notes.begin(), score.notes.end(), from,
                                                 [](const AudioScore::Note& a, long long f) { return framesIn(a.at) < f; }) -
                                score.notes.begin());
        }
    }
    std::fill_n(scoreL_.begin(), n, 0.0f);
    std::fill_n(scoreR_.begin(), n, 0.0f);
    std::fill_n(roomIn_.begin(), n, 0.0f);
    std::fill_n(echoIn_.begin(), n, 0.0f);
    for (Child& c : p.children) renderChild(c, n, scoreL_.data(), scoreR_.data());
    const float size = std::clamp(score.roomSize, 0.0f, 0.95f), damp = std::clamp(score.roomDamping, 0.0f, 1.0f);
    const float feedback = std::clamp(score.echoFeedback, 0.0f, 0.9f);
    for (size_t i = 0; i < n; ++i) {
        const float echoed = p.echo.run(echoIn_[i], feedback);
        scoreL_[i] += echoed;
        scoreR_[i] += echoed;
        p.room->run(roomIn_[i] + 0.5f * echoed, size, damp, scoreL_[i], scoreR_[i]);
    }
    std::erase_if(p.children, [](const Child& c) { return c.delay <= 0 && c.at >= c.pcm.frames; });
    if (p.children.empty() && (p.scoreAt >= length || p.leaving)) p.ended = true;
}

// Mixes n clip-rate frames into the buses. The ducking curve comes first because all the ducked
// voices share it.
void SoundMixer::mixBlock(size_t n) {
    for (Bus* b : {&main_, &bed_, &music_, &unducked_}) {
        for (auto& l : b->low) l.assign(n, 0.0f);
        if (!keepParts_) break;
    }
    mono_.resize(n);
    duckLine_.resize(n);
    scoreL_.resize(n);
    scoreR_.resize(n);
    roomIn_.resize(n);
    echoIn_.resize(n);

    // The music dips under the deepest sting sounding in this block.
    float deepest = 0;
    for (const Playing& p : voices_)
        if (!p.leaving && !p.ended && p.clip->duck > 0 && p.delay < (long long)n) deepest = std::max(deepest, p.clip->duck);
    // From decibels to a gain: a duck of 6 gives about 0.5, and no sting gives 1.
    const float duckTo = std::pow(10.0f, -deepest / 20);
    // Shares of the remaining distance covered in each frame: the dip gets 63% of the way down in
    // 0.03 s and the return takes 0.35 s for as much.
    const float attack = 1 - std::exp(-1 / (kDuckAttack * kClipRate)),
                release = 1 - std::exp(-1 / (kDuckRelease * kClipRate));
    for (size_t i = 0; i < n; ++i) {
        duck_ += (duckTo - duck_) * (duckTo < duck_ ? attack : release);
        duckLine_[i] = duck_;
    }

    for (Playing& p : voices_) {
        if (p.ended) continue;
        p.heard = true;
        const float* srcL;
        const float* srcR;
        if (p.score) {
            runScore(p, n);
            srcL = scoreL_.data();
            srcR = scoreR_.data();
        } else {
            std::fill(mono_.begin(), mono_.end(), 0.0f);
            size_t i = 0;
            if (p.delay > 0) {
                const auto wait = size_t(std::min<long long>(p.delay, (long long)n));
                p.delay -= (long long)wait;
                i = wait;
            }
            const std::int16_t* s = p.pcm.samples.get();
            for (; i < n; ++i) {
                if (p.at >= p.pcm.frames) {
                    // The rest of mono_ stays silent. A clip that ends exactly with the block is
                    // noticed only in the next one.
                    if (!p.loop) {
                        p.ended = true;
                        break;
                    }
                    p.at = 0;
                }
                mono_[i] = float(s[p.at++]) * (1.0f / 32768.0f);
            }
            srcL = srcR = mono_.data();
        }
        const float left = leftOf(p.v.pan), right = rightOf(p.v.pan);
        // A score's notes were panned one by one in runScore(), so the voice's own pan is left out
        // for it.
        const bool stereo = srcL != srcR;
        for (size_t i = 0; i < n; ++i) {
            // min and max make the gain land exactly on its target, which ends the ramp and lets a
            // leaving voice reach a true 0.
            if (p.gain != p.target)
                p.gain = p.gain < p.target ? std::min(p.target, p.gain + p.step) : std::max(p.target, p.gain - p.step);
            const float duck = p.v.ducked ? duckLine_[i] : 1.0f;
            const float l = srcL[i] * p.gain * duck * (stereo ? 1 : left),
                        r = srcR[i] * p.gain * duck * (stereo ? 1 : right);
            main_.low[0][i] += l;
            main_.low[1][i] += r;
            if (keepParts_ && (p.v.parts & kBed)) {
                bed_.low[0][i] += l;
                bed_.low[1][i] += r;
            }
            if (keepParts_ && (p.v.parts & kMusic)) {
                music_.low[0][i] += l;
                music_.low[1][i] += r;
                // Dividing takes the ducking back out; duck is 1 for a voice that is not ducked.
                unducked_.low[0][i] += l / duck;
                unducked_.low[1][i] += r / duck;
            }
        }
        if (p.leaving && p.gain <= 0) p.ended = true;
    }
    std::erase_if(voices_, [](const Playing& p) { return p.ended; });
}

// Turns n low-rate frames into 2n output frames, each channel written to every second place of
// high. Every bus has upsamplers of its own because they remember past samples.
void SoundMixer::finish(Bus& bus, size_t n, std::int16_t* out) {
    bus.high.resize(2 * n * kOutputChannels);
    for (size_t c = 0; c < size_t(kOutputChannels); ++c)
        bus.up[c].run(bus.low[c].data(), n, bus.high.data() + c, kOutputChannels);
    bus.master.run(bus.high.data(), out, 2 * n);
}

void SoundMixer::render(std::int16_t* out, size_t frames, std::int16_t* bed, std::int16_t* music, std::int16_t* unducked) {
    // Two output frames come of each frame mixed: an odd number asked for leaves one over for next time.
    std::int16_t* targets[4] = {out, bed, music, unducked};
    Bus* buses[4] = {&main_, &bed_, &music_, &unducked_};
    const size_t kept = keepParts_ ? 4 : 1;
    size_t done = 0;
    while (done < frames) {
        // The kept buses fill and drain together, so the first one's leftover speaks for them all.
        // Parts nobody asked for are drained too, to stay in step.
        if (!over_[0].empty()) {
            const size_t take = std::min(frames - done, over_[0].size() / kOutputChannels);
            for (size_t b = 0; b < kept; ++b) {
                if (targets[b]) std::copy_n(over_[b].begin(), take * kOutputChannels, targets[b] + done * kOutputChannels);
                over_[b].erase(over_[b].begin(), over_[b].begin() + std::ptrdiff_t(take * kOutputChannels));
            }
            done += take;
            continue;
        }
        // Rounded up: for 5 frames it mixes 3, which make 6, and one waits in over_ for the next
        // call.
        const size_t n = std::min(kBlock, (frames - done + 1) / 2);
        mixBlock(n);
        for (size_t b = 0; b < kept; ++b) {
            over_[b].resize(2 * n * kOutputChannels);
            finish(*buses[b], n, over_[b].data());
        }
    }
}
