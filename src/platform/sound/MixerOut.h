// src/platform/sound/MixerOut.h: the rules by which the game's sources and one-shots become voices of
// the mixer, shared by the sound device (SdlAudio) and the offline mixdown (SdlMixdown).
//
// A source's own clip (Play, the music and the ambient loops) is one voice, started over by Play;
// its one-shots are voices that follow it. Mute and volume of a source apply to everything it plays,
// followed once a frame and heard over the source's `fade` (a muted source goes on playing
// unheard). A one-shot at a point plays at its own volume, pan and delay. Clips of another rate than
// the mixer's are converted once and kept.
#pragma once

#include "platform/sound/Audio.h"
#include "platform/sound/SoundMixer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MixerOut : public AudioOut {
public:
    explicit MixerOut(bool keepParts = false);
    ~MixerOut() override = default;

    void playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                     const Vector3& position, ShotPlacing placing) override;
    void sourceChanged(AudioSource& source) override;
    void sourceMuted(AudioSource& source) override;
    void sourceGone(AudioSource& source) override;
    // Once a frame: follows the sources' mute, volume, pan and layers and lets go of finished voices.
    void update();

    // Whether the source's own clip has a voice; the gain it is heard at now (ducking included), or -1.
    bool hasVoice(const AudioSource& source) const;
    float heardGain(const AudioSource& source) const;
    // Voices of a clip family sounding now.
    int sounding(const std::string& family) const;

    // A one-shot as it started (kept with `keepParts`): the output frame it is first heard at (before
    // the master bus), which clip, at what gain and pan.
    struct Shot {
        long long frame = 0;
        std::string clip;
        std::shared_ptr<const AudioClip> played;
        mixformat::Pcm pcm;
        float gain = 0, pan = 0;
    };
    const std::vector<Shot>& shots() const { return shots_; }

protected:
    // Around every change of the mixer from the game's thread.
    virtual void lock() const {}
    virtual void unlock() const {}
    // Output frames mixed so far (where a one-shot started now lands).
    virtual long long framesNow() const { return 0; }

    SoundMixer mixer_;
    bool enabled_ = true;  // off: nothing is played (no device)

private:
    struct Tracked {
        std::weak_ptr<void> life;
        SoundMixer::Id own = 0;
        std::vector<std::pair<SoundMixer::Id, float>> shots;  // and each one's scale
    };
    struct Converted {
        std::shared_ptr<const AudioClip> clip;  // held, so its address names no other clip
        const std::int16_t* samples = nullptr;  // the clip's, when they were converted
        size_t size = 0;
        int rate = 0;
        bool loop = false;
        mixformat::Pcm pcm;
    };
    mixformat::Pcm pcmOf(const std::shared_ptr<AudioClip>& clip, bool loop);
    SoundMixer::Voice voiceOf(const AudioSource& source) const;
    void follow(const AudioSource& source, Tracked& t);
    void forget(const AudioSource& source);

    bool keepParts_;
    std::unordered_map<const AudioSource*, Tracked> sources_;
    std::unordered_map<const AudioClip*, Converted> converted_;
    std::vector<Shot> shots_;
};
