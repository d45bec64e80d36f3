#include "platform/sdl/MixFormat.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace mixformat {

int channelVolume(float volume) {
    if (!(volume > 0)) return 0;
    return std::min(kMaxVolume, int(std::lround(volume * float(kMaxVolume))));
}

namespace {

// Takes `bytes` from the stream into `to` (nothing when `to` is null); false when the stream has
// fewer.
bool take(SDL_AudioStream* stream, size_t bytes, std::uint8_t* to) {
    std::uint8_t scratch[16384];
    while (bytes > 0) {
        const size_t n = std::min(bytes, sizeof scratch);
        const int got = SDL_AudioStreamGet(stream, to ? to : scratch, int(n));
        if (got <= 0) return false;
        bytes -= size_t(got);
        if (to) to += got;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> convert(const AudioClip& clip, bool loop) {
    if (clip.samples.empty() || clip.sampleRate <= 0 || clip.sampleRate > 384000) return {};
    const size_t n = clip.samples.size();
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, clip.sampleRate, AUDIO_S16SYS, Uint8(kOutputChannels),
                                                 kRate);
    if (!stream) return {};
    // All the samples go in with one put (the resampler's output depends on how its input is cut),
    // but only the frames kept come out into the result: a long loop no longer lies in memory as
    // its three turns converted, and then as a copy of one.
    std::vector<std::uint8_t> out;
    {
        std::vector<float> in(loop ? 3 * n : n);
        for (size_t i = 0; i < in.size(); ++i) {
            const float s = clip.samples[i % n];
            in[i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        }
        const size_t bytes = in.size() * sizeof(float);
        if (bytes > size_t(std::numeric_limits<int>::max()) || SDL_AudioStreamPut(stream, in.data(), int(bytes)) != 0 ||
            SDL_AudioStreamFlush(stream) != 0) {
            SDL_FreeAudioStream(stream);
            return {};
        }
    }
    const size_t available = size_t(std::max(SDL_AudioStreamAvailable(stream), 0));
    if (!loop) {
        out.resize(available);
        const int got = out.empty() ? 0 : SDL_AudioStreamGet(stream, out.data(), int(out.size()));
        out.resize(size_t(std::max(got, 0)));
    } else {
        // Three turns in a row; a turn is kept from inside the middle one, where the resampler's
        // edges are far away. A turn lasts n * kRate / rate output frames, rarely a whole number:
        // the kept one is rounded up, so its last frame steps to its first by a fraction of a
        // frame's time, no further than any step inside.
        const auto turn = std::uint64_t(n) * kRate;
        const auto length = size_t((turn + std::uint64_t(clip.sampleRate) - 1) / std::uint64_t(clip.sampleRate));
        const auto from = size_t(turn / std::uint64_t(clip.sampleRate));
        if ((from + length) * kBytesPerFrame <= available) {
            out.resize(length * kBytesPerFrame);
            if (!take(stream, from * kBytesPerFrame, nullptr) || !take(stream, out.size(), out.data())) out.clear();
        }
    }
    SDL_FreeAudioStream(stream);
    return out;
}

Seam seamOf(const std::vector<std::uint8_t>& pcm) {
    const size_t n = pcm.size() / 2;
    std::vector<std::int16_t> s(n);
    if (n) std::memcpy(s.data(), pcm.data(), n * 2);
    const size_t frames = n / kOutputChannels;
    Seam r;
    if (frames < 2) return r;
    for (size_t c = 0; c < size_t(kOutputChannels); ++c) {
        auto at = [&](size_t f) { return int(s[f * kOutputChannels + c]); };
        for (size_t f = 1; f < frames; ++f) r.inside = std::max(r.inside, std::abs(at(f) - at(f - 1)));
        r.seam = std::max(r.seam, std::abs(at(0) - at(frames - 1)));
    }
    return r;
}

FloatSeam seamOf(const std::vector<float>& s) {
    FloatSeam r;
    if (s.size() < 2) return r;
    for (size_t i = 1; i < s.size(); ++i) r.inside = std::max(r.inside, std::abs(s[i] - s[i - 1]));
    r.seam = std::abs(s.front() - s.back());
    return r;
}

}  // namespace mixformat
