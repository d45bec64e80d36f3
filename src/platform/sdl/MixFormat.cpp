#include "platform/sdl/MixFormat.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mixformat {

// A clip's samples are played as they are: one channel, as the mix.
static_assert(kOutputChannels == 1);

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

bool possibleRate(int rate) { return rate > 0 && rate <= 384000; }

}  // namespace

std::vector<std::int16_t> convert(const AudioClip& clip, bool loop) {
    if (clip.samples.empty() || !possibleRate(clip.sampleRate)) return {};
    if (clip.sampleRate == kRate) return clip.samples;
    const size_t n = clip.samples.size();
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, clip.sampleRate, AUDIO_S16SYS, Uint8(kOutputChannels),
                                                 kRate);
    if (!stream) return {};
    // All the samples go in with one put (the resampler's output depends on how its input is cut),
    // but only the frames kept come out into the result.
    std::vector<std::int16_t> out;
    {
        std::vector<std::int16_t> in(loop ? 3 * n : n);
        for (size_t i = 0; i < in.size(); ++i) in[i] = clip.samples[i % n];
        const size_t bytes = in.size() * sizeof(std::int16_t);
        if (bytes > size_t(std::numeric_limits<int>::max()) || SDL_AudioStreamPut(stream, in.data(), int(bytes)) != 0 ||
            SDL_AudioStreamFlush(stream) != 0) {
            SDL_FreeAudioStream(stream);
            return {};
        }
    }
    const size_t available = size_t(std::max(SDL_AudioStreamAvailable(stream), 0));
    auto to = [&] { return reinterpret_cast<std::uint8_t*>(out.data()); };
    if (!loop) {
        out.resize(available / kBytesPerFrame * kOutputChannels);
        const int got = out.empty() ? 0 : SDL_AudioStreamGet(stream, to(), int(out.size() * sizeof(std::int16_t)));
        out.resize(size_t(std::max(got, 0)) / sizeof(std::int16_t));
    } else {
        // Three turns in a row; a turn is kept from inside the middle one, where the resampler's
        // edges are far away. A turn lasts n * kRate / rate output frames, rarely a whole number:
        // the kept one is rounded up, so its last frame steps to its first by a fraction of a
        // frame's time, no further than any step inside.
        const auto turn = std::uint64_t(n) * kRate;
        const auto length = size_t((turn + std::uint64_t(clip.sampleRate) - 1) / std::uint64_t(clip.sampleRate));
        const auto from = size_t(turn / std::uint64_t(clip.sampleRate));
        if ((from + length) * kBytesPerFrame <= available) {
            out.resize(length * kOutputChannels);
            if (!take(stream, from * kBytesPerFrame, nullptr) || !take(stream, length * kBytesPerFrame, to())) out.clear();
        }
    }
    SDL_FreeAudioStream(stream);
    return out;
}

Pcm playable(const std::shared_ptr<const AudioClip>& clip, bool loop) {
    if (!clip || clip->samples.empty() || !possibleRate(clip->sampleRate)) return {};
    if (clip->sampleRate == kRate)
        return {std::shared_ptr<const std::int16_t>(clip, clip->samples.data()), clip->samples.size()};
    auto copy = std::make_shared<const std::vector<std::int16_t>>(convert(*clip, loop));
    const size_t frames = copy->size() / kOutputChannels;
    return {std::shared_ptr<const std::int16_t>(copy, copy->data()), frames};
}

Seam seamOf(const std::int16_t* s, size_t n) {
    Seam r;
    if (n < 2) return r;
    for (size_t i = 1; i < n; ++i) r.inside = std::max(r.inside, std::abs(int(s[i]) - int(s[i - 1])));
    r.seam = std::abs(int(s[0]) - int(s[n - 1]));
    return r;
}

}  // namespace mixformat
