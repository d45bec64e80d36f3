// src/platform/sdl/SdlMixdown.h: what a player would hear, mixed offline on the game's frame clock.
//
// A sound output for `sim --audio-out` and `shot --audio-out`: the same channels as the sound device
// (MixFormat), filled by the same rules as SdlAudio (a source's own clip on a channel kept for it, a
// one-shot on a free channel or the oldest one-shot's; a source's mute and volume followed once a
// frame), mixed sample by sample with SDL's mixing of 16-bit audio, as SDL_mixer mixes them, and
// run through the master bus, as the device's stream is. Instead of a device taking the sound as it
// goes, advance() mixes the next stretch of time.
#pragma once

#include "platform/Audio.h"
#include "platform/sdl/MasterBus.h"
#include "platform/sdl/MixFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class SdlMixdown : public AudioOut {
public:
    // With `keepParts` the mixdown also keeps the bed (the sources' own clips alone) and each
    // one-shot's samples, for measuring the mix.
    explicit SdlMixdown(bool keepParts = false);

    void playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                     const Vector3& position) override;
    void sourceChanged(AudioSource& source) override;
    void sourceGone(AudioSource& source) override;
    // Once a frame, as the window does with the device: follows the sources' mute and volume and
    // lets go of finished channels.
    void update();
    // Mixes the next `seconds` (the frame's unscaled time) onto the end of the mix.
    void advance(double seconds);

    // 16-bit samples in the mix format (mono at mixformat::kRate), after the master bus (so
    // MasterBus::kLookAhead frames behind the frame clock). The bed, kept with `keepParts`, through a
    // bus of its own.
    const std::vector<std::int16_t>& mix() const { return mix_; }
    const std::vector<std::int16_t>& bed() const { return bed_; }
    // Samples the mixer clipped before the master bus.
    long long clippedInMixer() const { return bus_.clippedIn(); }
    long long frames() const { return static_cast<long long>(mix_.size() / mixformat::kOutputChannels); }

    // A one-shot as it started: when (a frame of the mix before the bus), which clip, at what channel
    // volume, its samples as played.
    struct Shot {
        long long frame = 0;
        std::string clip;
        int volume = 0;  // the mixer's 0..128, master level included
        mixformat::Pcm pcm;
    };
    const std::vector<Shot>& shots() const { return shots_; }

    // The channel playing the source's own clip, or -1.
    int channelOf(const AudioSource& source) const;

private:
    using Pcm = mixformat::Pcm;
    struct Channel {
        const AudioSource* source = nullptr;  // read only while `life` holds
        std::weak_ptr<void> life;
        float scale = 1;
        bool own = false;
        bool loop = false;
        bool playing = false;
        int volume = 0;  // 0..128
        Pcm pcm;
        size_t at = 0;  // frames played
        long long started = 0;
    };
    struct Converted {
        std::shared_ptr<const AudioClip> clip;  // held, so its address names no other clip
        const std::int16_t* samples = nullptr;  // the clip's, when they were made into `pcm`
        size_t size = 0;
        int rate = 0;
        bool loop = false;
        Pcm pcm;  // holds the clip (or its converted copy)
    };
    Pcm pcmOf(const std::shared_ptr<AudioClip>& clip, bool loop);
    void start(int channel, const AudioSource* source, Pcm pcm, float scale, bool own, bool loop);
    void halt(int channel) { channels_[size_t(channel)] = {}; }
    int mixedVolume(const Channel& c) const;

    bool keepParts_;
    std::vector<Channel> channels_;
    std::unordered_map<const AudioClip*, Converted> converted_;
    std::vector<std::int16_t> mix_, bed_;
    MasterBus bus_, bedBus_;
    std::vector<Shot> shots_;
    long long starts_ = 0;
    double seconds_ = 0;
};

// Writes 16-bit samples in the mix format (mono at mixformat::kRate) as a WAV file; false when it
// cannot.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples);
