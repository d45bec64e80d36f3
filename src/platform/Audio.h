// src/platform/Audio.h: sound clips made in code, sources with mute and one-shot play.
#pragma once

#include "platform/GameObject.h"

#include <memory>
#include <string>
#include <vector>

struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;  // mono PCM, -1..1
    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0; }
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Plays a clip once on this source, over whatever it plays; silent while muted.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // Plays a clip once at a position, independent of any source.
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position, float volume = 1);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
};

// Where sound goes. The headless output records what would play, so tests can see it.
class AudioOut {
public:
    struct Played {
        std::string clip;
        float volume;
        bool atPoint;            // PlayClipAtPoint rather than a source
        const AudioSource* source;
    };
    virtual ~AudioOut() = default;
    virtual void playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint);
    virtual void sourceChanged(AudioSource& /*source*/) {}  // play, stop, mute, volume
    virtual void sourceGone(AudioSource& /*source*/) {}

    std::vector<Played> played;
};
