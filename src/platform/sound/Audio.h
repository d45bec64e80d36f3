// src/platform/sound/Audio.h: sound clips made in code, sources with mute and one-shot play.
#pragma once

#include "platform/runtime/GameObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioScore;

struct AudioClip {
    static constexpr float kFullScale = 32767;

    std::string name;
    int sampleRate = 24000;
    // Mono 16-bit PCM, kFullScale at full scale. The sound output plays these where they lie: make
    // a new clip rather than change the samples of one that may be playing.
    std::vector<std::int16_t> samples;
    // A clip played from a score instead of samples (music): its notes are clips of their own.
    std::shared_ptr<const AudioScore> score;
    // While it plays, the sources that are `ducked` (the music) dip by this many dB: a sting.
    float duck = 0;
    // Clips of one non-empty family share a limit: at most `maxVoices` of them sound at once (0: no
    // limit), the oldest giving way to a new one.
    std::string family;
    int maxVoices = 0;

    // A sample as -1..1.
    float at(size_t i) const { return float(samples[i]) / kFullScale; }
    float length() const;
    bool playable() const { return sampleRate > 0 && (!samples.empty() || score); }
};

// Music as notes: each note a clip started at its time, with its own gain and pan, and sends to the
// score's room and echo, which the mixer runs as it plays (tails and all); the notes' clips are at
// the mixer's rate (Synth::kRate), or left out. A source plays
// it as it plays a clip; played looping, it goes back to `loopFrom` at `length` (an intro heard
// once), and the notes still ringing go on into the next turn. A note of layer L is only started
// while the source lets more than L layers in (AudioSource::layers): the music builds by layers.
struct AudioScore {
    struct Note {
        double at = 0;  // seconds from the start
        std::shared_ptr<const AudioClip> clip;
        float gain = 1;
        float pan = 0;  // -1 left .. 1 right
        int layer = 0;
        float room = 0;  // how much of it goes to the score's room (a stereo reverb), 0..1
        float echo = 0;  // and to its echo
    };
    double length = 0;          // seconds
    double loopFrom = 0;        // seconds
    std::vector<Note> notes;    // by `at`
    float roomSize = 0.75f;     // the room's feedback, 0..0.95
    float roomDamping = 0.35f;  // its dulling of the echoes, 0..1
    float echoSeconds = 0.32f, echoFeedback = 0.3f;
};

// How a one-shot is placed: panned (-1 left .. 1 right) and started a little later than now.
struct ShotPlacing {
    float pan = 0;
    float delay = 0;  // seconds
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
    float pan = 0;         // -1 left .. 1 right
    float fade = 0.02f;    // seconds a change of volume or mute takes to be heard in full
    bool ducked = false;   // dips under stings (the music)
    int layers = 1 << 20;  // of a score, the layers heard

    // Plays `clip` from its start; does nothing while the source is not live.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Mutes or unmutes and tells the output at once (assigning `mute` works too; the output then
    // sees it when it next looks). The clip goes on playing where it is.
    void setMute(bool on);
    // Plays a clip once on this source, over whatever it plays; silent while muted or not live.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // Plays a clip once at a position, independent of any source.
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position, float volume = 1,
                                ShotPlacing placing = {});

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
        ShotPlacing placing{};
    };
    virtual ~AudioOut() = default;
    virtual void playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                             const Vector3& position = Vector3(0), ShotPlacing placing = {});
    virtual void sourceChanged(AudioSource& /*source*/) {}  // play, stop
    // The source was muted or unmuted: by default as any change.
    virtual void sourceMuted(AudioSource& source) { sourceChanged(source); }
    // The source is disabled, hidden or destroyed (possibly more than once): forget it.
    virtual void sourceGone(AudioSource& /*source*/) {}
    // Holds every sound where it is while the application is in the background, and lets it go on
    // when it is back (a device paused, not a mute: nothing plays, nothing is lost).
    virtual void setSuspended(bool on) { suspended = on; }

    bool suspended = false;

    std::vector<Played> played;

    // The output of the engine that runs frames, which sources play through: set by the engine, which
    // owns it; unset, sources play nowhere.
    static AudioOut* (*running)();
};
