// src/platform/sound/SoundMixer.h: the game's mixer, the same on the sound device's thread and in the
// offline mixdown: voices of clips and scores, each with a gain that moves smoothly to where it is
// set, a pan, a start a little later than now; stings that duck the music; families of clips with a
// limit on how many sound at once. The voices are mixed at the clips' rate (mixformat::kClipRate)
// into stereo, brought to the output rate with a half-band filter and run through the master bus.
//
// Not thread-safe: the sound device locks it (SdlAudio) while the game changes it.
#pragma once

#include "platform/sound/Audio.h"
#include "platform/sound/MasterBus.h"
#include "platform/sound/MixFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SoundMixer {
public:
    using Id = std::uint64_t;
    // Parts of the mix kept apart as well, for measuring it: the sources' own clips (music and
    // ambience), and the music alone (the ducked sources).
    enum Part : unsigned { kBed = 1, kMusic = 2 };

    struct Voice {
        float gain = 1;
        float pan = 0;
        float fade = 0.02f;  // seconds a change of gain takes
        bool ducked = false;
        int layers = 1 << 20;
        unsigned parts = 0;
    };

    explicit SoundMixer(bool keepParts = false);

    // Starts a clip (its samples, or its score) after `delay` seconds; 0 when it cannot play.
    Id play(const std::shared_ptr<const AudioClip>& clip, const mixformat::Pcm& pcm, bool loop, const Voice& v,
            float delay = 0);
    // Moves a voice's gain (over its fade; at once for a voice not yet mixed), pan and layers.
    void set(Id id, float gain, float pan, int layers);
    void setFade(Id id, float seconds);
    // Ends a voice with a quick fade (a few milliseconds, so it never clicks).
    void stop(Id id);
    bool playing(Id id) const;
    // The gain a voice is heard at now, with the ducking; -1 for none.
    float heardGain(Id id) const;
    // Voices of that family sounding now (not on their way out).
    int sounding(const std::string& family) const;

    // The next `frames` of the output, interleaved 16-bit stereo at mixformat::kRate; with kept
    // parts, those too (each through a bus of its own) into `bed`, `music` and `unducked` (the music
    // as it would be without the stings' ducking), when given.
    void render(std::int16_t* out, size_t frames, std::int16_t* bed = nullptr, std::int16_t* music = nullptr,
                std::int16_t* unducked = nullptr);
    long long overIn() const { return main_.master.overIn(); }

private:
    struct Child {  // a note of a score
        std::shared_ptr<const AudioClip> clip;
        mixformat::Pcm pcm;
        size_t at = 0;
        long long delay = 0;
        float left = 1, right = 1, room = 0, echo = 0;
    };
    // A score's stereo room: four damped combs a side into two all-passes, the sides a little apart.
    struct Room {
        struct Line {
            std::vector<float> line;
            size_t at = 0;
            float store = 0;
        };
        std::array<Line, 8> combs;
        std::array<Line, 4> passes;
        Room();
        void run(float in, float size, float damp, float& left, float& right);
    };
    struct Echo {
        std::vector<float> line;
        size_t at = 0;
        float run(float in, float feedback);
    };
    struct Playing {
        Id id = 0;
        std::shared_ptr<const AudioClip> clip;
        mixformat::Pcm pcm;
        const AudioScore* score = nullptr;
        bool loop = false;
        Voice v;
        float gain = 0, target = 0, step = 0;
        size_t at = 0;  // frames played (of a score: where it is)
        long long delay = 0;
        bool leaving = false, ended = false;
        bool heard = false;  // mixed at least once: before that a new gain holds at once
        size_t nextNote = 0;
        long long scoreAt = 0;
        std::vector<Child> children;
        std::unique_ptr<Room> room;
        Echo echo;
    };
    struct Upsampler {  // doubles the rate, per channel
        std::vector<float> history;
        Upsampler();
        void run(const float* in, size_t n, float* out, size_t stride);  // 2n frames out
    };
    struct Bus {
        std::vector<float> low[2], high;
        Upsampler up[2];
        MasterBus master;
    };
    Playing* find(Id id);
    const Playing* find(Id id) const;
    void retarget(Playing& p, float gain);
    void mixBlock(size_t n);
    void renderChild(Child& c, size_t n, float* left, float* right);
    void runScore(Playing& p, size_t n);
    void finish(Bus& bus, size_t n, std::int16_t* out);

    bool keepParts_;
    std::vector<Playing> voices_;
    Id next_ = 1;
    float duck_ = 1;  // the ducked voices' gain now
    std::vector<float> mono_, duckLine_, scoreL_, scoreR_, roomIn_, echoIn_;
    Bus main_, bed_, music_, unducked_;
    std::vector<std::int16_t> over_[4];  // output frames made and not yet taken, of each bus
};
