// src/platform/Audio.h: sound clips made in code, sources with mute and one-shot play.
#pragma once

#include "platform/GameObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioClip {
    static constexpr float kFullScale = 32767;

    std::string name;
    int sampleRate = 22050;
    // Mono 16-bit PCM, kFullScale at full scale. The sound output plays these where they lie: make
    // a new clip rather than change the samples of one that may be playing.
    std::vector<std::int16_t> samples;
    // A sample as -1..1.
    float at(size_t i) const { return float(samples[i]) / kFullScale; }
    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0; }
};

// A sound source on an object. It plays only while live (enabled, on a shown object); a muted
// source goes on playing unheard, and its one-shots are not heard at all.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;  // starts playing each time it goes live
    float volume = 1;

    // Plays `clip` from its start; does nothing while the source is not live.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Mutes or unmutes and tells the output at once (assigning `mute` works too; the output then
    // sees it when it next looks).
    void setMute(bool on);
    // Plays a clip once on this source, over whatever it plays; silent while muted or not live.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // Plays a clip once at a position, independent of any source.
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position, float volume = 1);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool playing_ = false;
};

// Where sound goes. The headless output records what would be heard, so tests can see it.
class AudioOut {
public:
    struct Played {
        std::string clip;
        float volume;
        bool atPoint;  // PlayClipAtPoint rather than a source
        const AudioSource* source;
        Vector3 position{0, 0, 0};  // where it plays: the point, or the source's object
    };
    virtual ~AudioOut() = default;
    virtual void playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                             const Vector3& position = Vector3(0));
    virtual void sourceChanged(AudioSource& /*source*/) {}  // play, stop, setMute
    // The source is disabled, hidden or destroyed (possibly more than once): forget it.
    virtual void sourceGone(AudioSource& /*source*/) {}
    // Holds every sound where it is while the application is in the background, and lets it go on
    // when it is back (a device paused, not a mute: nothing plays, nothing is lost).
    virtual void setSuspended(bool on) { suspended = on; }

    bool suspended = false;

    std::vector<Played> played;
};
