// src/platform/sdl/SdlAudio.h: sound through SDL2_mixer.
//
// One-shot clips play on free channels (the oldest one-shot gives way when all are busy); a
// source's own clip (Play, music loops) plays on a channel kept for it. Mute and volume of a
// source apply to everything it plays, and are followed every frame. The mixer mixes in the clips'
// own format (MixFormat: the format the mixdown of `sim --audio-out` uses too) and plays their
// samples where they lie; SDL converts the finished mix to the device's format. Without a sound
// device everything runs and nothing is heard.
#pragma once

#include "platform/Audio.h"
#include "platform/sdl/MasterBus.h"
#include "platform/sdl/MixFormat.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

class SdlAudio : public AudioOut {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool hasDevice() const { return device_; }

    void playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                     const Vector3& position) override;
    void sourceChanged(AudioSource& source) override;
    void sourceGone(AudioSource& source) override;
    // Pauses the device itself (on the web SDL keeps feeding the page's audio context silence; the
    // page suspends that context).
    void setSuspended(bool on) override;
    // Once a frame: follows the sources' mute and volume and lets go of finished channels.
    void update();

    // The channel playing the source's own clip, or -1.
    int channelOf(const AudioSource& source) const;
    // The volume (0..128) the mixer has on a channel, or -1 without a device.
    int channelVolume(int channel) const;

    static constexpr int kSourceChannels = mixformat::kSourceChannels;
    static constexpr int kChannels = mixformat::kMixChannels;

private:
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;  // held, so its address names no other clip
        const std::int16_t* samples = nullptr;  // the clip's, when they were made into the chunk
        size_t size = 0;
        int rate = 0;
        bool loop = false;
        mixformat::Pcm pcm;  // holds the clip (or its converted copy) while the chunk plays it
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        const AudioSource* source = nullptr;  // read only while `life` holds
        std::weak_ptr<void> life;
        float scale = 1;   // the one-shot's own volume
        bool own = false;  // the source's own clip, not a one-shot
    };
    Mix_Chunk* chunk(const std::shared_ptr<AudioClip>& clip, bool loop);
    void start(int channel, const AudioSource* source, Mix_Chunk* c, float scale, bool own, bool loop);
    void halt(int channel);
    static int volumeOf(float v);

    bool subsystem_ = false;
    bool device_ = false;
    std::uint32_t deviceId_ = 0;  // the device the mixer opened (an SDL_AudioDeviceID), found among the open ones
    std::unordered_map<const AudioClip*, Chunk> chunks_;
    std::vector<Channel> channels_;
    MasterBus bus_;  // on the device's thread, after the mixer's sum
};
