/*
 * Mixes in memory what the play calls ask for, appending 16-bit samples to mix_ as time is
 * advanced. Play calls and update() just set up channel slots; advance() does the mixing, so
 * sounds started between two advances begin on the same frame. The new stretch then goes through
 * the master bus. When parts are kept, the sources' own clips are also mixed alone into bed_, and
 * each one-shot is noted with its start frame, volume and samples. writeWav() stores samples as a
 * WAV file.
 */
#include "platform/sdl/SdlMixdown.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

using namespace mixformat;

SdlMixdown::SdlMixdown(bool keepParts) : keepParts_(keepParts), channels_(kMixChannels) {}

// The result shares ownership of the samples, so a slot can keep playing from it. Channels on
// replaced samples are found by comparing sample pointers.
SdlMixdown::Pcm SdlMixdown::pcmOf(const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!clip || clip->samples.empty()) return {};
    Converted& c = converted_[clip.get()];
    const bool same = c.clip == clip && c.samples == clip->samples.data() && c.size == clip->samples.size() &&
                      c.rate == clip->sampleRate;
    if (c.pcm && same && (c.loop == loop || c.pcm.samples.get() == clip->samples.data())) return c.pcm;
    // A clip made anew (or played the other way) stops the channels that play the old one.
    if (c.pcm)
        for (size_t i = 0; i < channels_.size(); ++i)
            if (channels_[i].pcm.samples == c.pcm.samples) halt(int(i));
    // The entry is replaced even when the conversion gives nothing; its empty pcm makes the next
    // call try again.
    c = {clip, clip->samples.data(), clip->samples.size(), clip->sampleRate, loop, playable(clip, loop)};
    return c.pcm;
}

int SdlMixdown::mixedVolume(const Channel& c) const {
    // SDL_mixer's own sum: channel volume times chunk volume (full) times master, each of 128.
    return kMasterVolume * c.volume * kMaxVolume / (kMaxVolume * kMaxVolume);
}

void SdlMixdown::start(int ch, const AudioSource* source, Pcm pcm, float scale, bool own, bool loop) {
    Channel& slot = channels_[size_t(ch)];
    slot = {};
    slot.source = source;
    slot.life = source ? source->lifeToken() : std::weak_ptr<void>();
    slot.scale = scale;
    slot.own = own;
    slot.loop = loop;
    slot.playing = true;
    slot.volume = channelVolume(source ? (source->mute ? 0 : source->volume * scale) : scale);
    slot.pcm = std::move(pcm);
    // A rising number, so the smallest one among the channels marks the sound that began first.
    slot.started = ++starts_;
}

void SdlMixdown::playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool,
                             const Vector3&) {
    Pcm pcm = pcmOf(clip, false);
    if (!pcm) return;
    // A free one-shot channel, else the one that has played longest gives way.
    int ch = -1;
    for (int i = kSourceChannels; i < kMixChannels && ch < 0; ++i)
        if (!channels_[size_t(i)].playing) ch = i;
    if (ch < 0) {
        for (int i = kSourceChannels; i < kMixChannels; ++i)
            if (ch < 0 || channels_[size_t(i)].started < channels_[size_t(ch)].started) ch = i;
    }
    const float base = source && source->volume > 0 ? source->volume : 1;
    start(ch, source, std::move(pcm), source ? volume / base : volume, false, false);
    const Channel& slot = channels_[size_t(ch)];
    // The volume noted is the one at the start; later changes made by update() are not recorded.
    // The samples come from the slot because `pcm` has been moved into it.
    if (keepParts_) shots_.push_back({frames(), clip->name, mixedVolume(slot), slot.pcm});
}

int SdlMixdown::channelOf(const AudioSource& source) const {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].own && channels_[i].source == &source && !channels_[i].life.expired()) return int(i);
    return -1;
}

void SdlMixdown::sourceChanged(AudioSource& source) {
    const int current = channelOf(source);
    if (!source.isPlaying()) {
        if (current >= 0) halt(current);
        return;
    }
    Pcm pcm = pcmOf(source.clip, source.loop);
    if (!pcm) {
        if (current >= 0) halt(current);
        return;
    }
    int ch = current;
    // A free channel has neither a source nor a sound. One whose sound has ended still has its
    // source until update() clears it.
    if (ch < 0)
        for (int i = 0; i < kSourceChannels && ch < 0; ++i)
            if (!channels_[size_t(i)].source && !channels_[size_t(i)].playing) ch = i;
    if (ch < 0) return;                                        // every source channel is taken
    start(ch, &source, std::move(pcm), 1, true, source.loop);  // Play starts over from the beginning
}

void SdlMixdown::sourceGone(AudioSource& source) {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].source == &source) halt(int(i));
}

// Sets the volumes the next advance() mixes with, so a change of mute or volume takes effect from
// that stretch on.
void SdlMixdown::update() {
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& slot = channels_[i];
        if (!slot.source) continue;  // a clip played at a point: nothing to follow
        if (slot.life.expired() || !slot.playing || (slot.own && !slot.source->isPlaying())) {
            halt(int(i));
            continue;
        }
        slot.volume = channelVolume(slot.source->mute ? 0 : slot.source->volume * slot.scale);
    }
}

void SdlMixdown::advance(double seconds) {
    // Written this way round so that NaN is turned away too.
    if (!(seconds > 0)) return;
    seconds_ += seconds;
    // The total time is rounded, not each step, so rounding errors do not add up: two steps of
    // 1/64 s reach 344.53 and 689.06 frames, making 345 and then 344.
    const long long want = std::llround(seconds_ * kRate);
    const long long have = frames();
    if (want <= have) return;
    const auto made = size_t(want - have);
    const size_t from = mix_.size();
    // New frames start as silence because each channel is added onto what is there. bed_ grows to
    // the same size, so `from` fits both.
    mix_.resize(from + made * kOutputChannels, 0);
    if (keepParts_) bed_.resize(mix_.size(), 0);
    for (Channel& c : channels_) {
        // An empty pcm must be skipped: with no frames to take, the loop below would not move
        // forward.
        if (!c.playing || !c.pcm) continue;
        const int volume = mixedVolume(c);
        size_t done = 0;
        while (done < made && c.playing) {
            // Takes what is left of the clip or of the stretch, whichever is less. For 441 frames
            // and a loop of 300, the first pass mixes 300 and the second 141, leaving the loop at
            // frame 141; a one-shot would stop after 300.
            const size_t n = std::min(made - done, c.pcm.frames - c.at);
            auto mixInto = [&](std::vector<std::int16_t>& out) {
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data() + from + done * kOutputChannels),
                                   reinterpret_cast<const Uint8*>(c.pcm.samples.get() + c.at * kOutputChannels),
                                   AUDIO_S16SYS, Uint32(n * kBytesPerFrame), volume);
            };
            // SDL clips each addition to the 16-bit range, so the half-level master volume is what
            // leaves room for several sounds.
            mixInto(mix_);
            if (keepParts_ && c.own) mixInto(bed_);
            done += n;
            c.at += n;
            if (c.at >= c.pcm.frames) {
                if (c.loop) c.at = 0;
                else c.playing = false;
            }
        }
    }
    // The bus carries delayed frames and gain from call to call, so it gets each new stretch once
    // and in order, silent ones included. The bed goes through a bus of its own, as its peaks
    // differ from the full mix's.
    bus_.run(mix_.data() + from, made);
    if (keepParts_) bedBus_.run(bed_.data() + from, made);
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::uint64_t bytes = samples.size() * 2;
    // 36 is the header after the RIFF size field: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's head. Both sizes must fit in 32 bits.
    if (bytes > 0xFFFFFFFFull - 36) return false;
    // WAV numbers are little-endian; writing byte by byte gives that order on any machine.
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    out.write("RIFF", 4);
    u32(std::uint32_t(36 + bytes));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(kOutputChannels);
    u32(kRate);
    // Bytes per second: 22050 * 2 * 1 = 44100.
    u32(kRate * 2 * kOutputChannels);
    u16(2 * kOutputChannels);
    u16(16);
    out.write("data", 4);
    u32(std::uint32_t(bytes));
    for (std::int16_t s : samples) u16(std::uint16_t(s));
    // Flushing first lets the returned state include a failure to write the last buffered bytes.
    out.flush();
    return bool(out);
}
