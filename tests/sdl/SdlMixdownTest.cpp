// The mixdown of --audio-out and its master bus: a tone comes out at the level it goes in (and at
// the level the window's device gives it), mute is silence, the frame clock gives the length, and
// sounds summed over full scale stay under the ceiling without a clipped sample.
#include "app/AppSupport.h"
#include "platform/Engine.h"
#include "platform/Synth.h"
#include "platform/sdl/MasterBus.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlMixdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
using mixformat::kBytesPerFrame;
using mixformat::kRate;

std::shared_ptr<AudioClip> sine(const char* name, float amplitude, float seconds = 1) {
    return Synth::clip(name, Synth::gain(Synth::tone(1000, seconds), amplitude));
}

struct Rig {
    Engine engine;
    SdlMixdown* mix = nullptr;
    Rig() {
        auto out = std::make_unique<SdlMixdown>();
        mix = out.get();
        engine.setAudio(std::move(out));
    }
    // Frames as the session runs them: the game's frame, the sources followed, the time mixed.
    void run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            engine.step(dt);
            mix->update();
            mix->advance(dt);
        }
    }
    AudioSource& source(const char* name, std::shared_ptr<AudioClip> clip, float volume, bool loop) {
        AudioSource& s = engine.scene().create(name).add<AudioSource>();
        s.clip = std::move(clip);
        s.volume = volume;
        s.loop = loop;
        s.playOnAwake = loop;
        return s;
    }
    // RMS over [from, to) seconds of the mix, in dB of full scale.
    double levelDb(double from, double to) const {
        const auto& s = mix->mix();
        const size_t a = size_t(from * kRate), b = std::min(size_t(to * kRate), s.size());
        double sum = 0;
        for (size_t f = a; f < b; ++f) sum += std::pow(s[f] / 32768.0, 2);
        return 10 * std::log10(sum / double(b - a) + 1e-30);
    }
    int peak() const {
        int p = 0;
        for (std::int16_t v : mix->mix()) p = std::max(p, std::abs(int(v)));
        return p;
    }
};

double sineDb(double amplitude) { return 20 * std::log10(amplitude / std::sqrt(2.0)); }

}  // namespace

TEST(SdlMixdown, AToneComesOutAtTheLevelItGoesIn) {
    enum class Way { Loop, AtPoint, OnSource };
    struct Case {
        Way way;
        float amplitude, volume;
    } cases[] = {{Way::Loop, 0.5f, 1}, {Way::Loop, 0.8f, 0.5f}, {Way::AtPoint, 0.5f, 0.6f}, {Way::OnSource, 0.4f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.way) << " amplitude " << c.amplitude << " volume " << c.volume);
        Rig rig;
        const auto tone = sine("Tone", c.amplitude, c.way == Way::Loop ? 1 : 0.5f);
        AudioSource& src = rig.source("Speaker", c.way == Way::Loop ? tone : nullptr,
                                      c.way == Way::OnSource ? 0.5f : c.volume, c.way == Way::Loop);
        rig.run(1);
        if (c.way == Way::AtPoint) AudioSource::PlayClipAtPoint(tone, {0, 0, 0}, c.volume);
        if (c.way == Way::OnSource) src.PlayOneShot(tone, c.volume / 0.5f);  // the source's volume times the scale
        rig.run(c.way == Way::Loop ? 150 : 30);
        const double expected = sineDb(c.amplitude * c.volume);
        // Away from the edges: the loop's wrap at 1 s is inside, the one-shot's start and end are not.
        const double from = 0.1, to = c.way == Way::Loop ? 2.4 : 0.45;
        EXPECT_NEAR(rig.levelDb(from, to), expected, 0.15);
        EXPECT_EQ(rig.mix->clippedInMixer(), 0);
    }
}

TEST(SdlMixdown, MuteGivesSilence) {
    Rig rig;
    AudioSource& music = rig.source("Music", sine("Music", 0.5f), 1, true);
    music.setMute(true);
    rig.run(30);
    music.PlayOneShot(sine("Coin", 0.9f, 0.2f));  // not heard from a muted source
    rig.run(30);
    EXPECT_EQ(rig.mix->frames(), kRate);
    EXPECT_EQ(rig.peak(), 0);

    // Unmuted, the music is heard from the next frame; disabled, it is gone again.
    music.mute = false;
    rig.run(30);
    EXPECT_NEAR(rig.levelDb(1.1, 1.5), sineDb(0.5), 0.15);
    music.setEnabled(false);
    rig.run(30);
    EXPECT_LT(rig.levelDb(1.52, 2.0), -120);
}

TEST(SdlMixdown, TheFrameClockGivesTheLength) {
    struct Case {
        float dt;
        int frames;
        long long samples;
    } cases[] = {{1.0f / 60, 60, kRate}, {1.0f / 7, 7, kRate}, {0.0f, 10, 0}, {1.0f / 30, 45, kRate * 3 / 2}};
    for (const Case& c : cases) {
        Rig rig;
        rig.run(c.frames, c.dt);
        EXPECT_NEAR(double(rig.mix->frames()), double(c.samples), 1.0) << c.dt;
    }
}

TEST(SdlMixdown, SoundsOverFullScaleStayUnderTheCeilingUnclipped) {
    Rig rig;
    rig.run(1);
    // Three loud tones started in one frame sum to 1.8 of full scale.
    for (int i = 0; i < 3; ++i) AudioSource::PlayClipAtPoint(sine("Coin", 0.6f), {0, 0, 0}, 1);
    rig.run(60);
    EXPECT_EQ(rig.mix->clippedInMixer(), 0);
    EXPECT_LE(rig.peak(), int(MasterBus::kCeiling * 32767) + 1);
    EXPECT_GT(rig.peak(), int(0.95f * MasterBus::kCeiling * 32767)) << "held at the ceiling, not far under it";
    // Once they end the gain comes back up: a quiet tone after them is at its own level.
    AudioSource::PlayClipAtPoint(sine("Tick", 0.2f), {0, 0, 0}, 1);
    rig.run(30);
    EXPECT_NEAR(rig.levelDb(1.2, 1.45), sineDb(0.2), 0.15);
}

// The window's sound, through SDL_mixer and the master bus on SDL's "disk" device (which writes
// what it is given to a file as a sound card would play it), comes out at the mixdown's level.
TEST(SdlMixdown, TheWindowsDeviceGivesTheSameLevel) {
    TempDir dir;
    const std::string raw = dir.path() + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const auto tone = sine("Tone", 0.5f);
    {
        Engine e;
        auto out = std::make_unique<SdlAudio>();
        SdlAudio& audio = *out;
        e.setAudio(std::move(out));
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        if (!audio.hasDevice()) GTEST_SKIP() << "SDL has no disk sound device here";
        AudioSource& src = e.scene().create("Music").add<AudioSource>();
        src.clip = tone;
        src.loop = true;
        src.volume = 0.6f;
        src.playOnAwake = true;
        e.step(kFrame);
        auto written = [&] {
            std::error_code error;
            const auto n = std::filesystem::file_size(raw, error);
            return error ? 0 : n;
        };
        // The device plays in real time: wait for 0.6 s of it, 5 s at most.
        const auto enough = std::uintmax_t(kRate) * 6 / 10 * kBytesPerFrame;
        for (int i = 0; i < 500 && written() < enough; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        e.setAudio(std::make_unique<AudioOut>());
    }
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The disk device takes the mix format as it is.
    std::vector<std::int16_t> device(bytes.size() / 2);
    std::memcpy(device.data(), bytes.data(), device.size() * 2);
    // From 0.1 s after the tone starts to the end of what was played.
    size_t first = 0;
    while (first < device.size() && device[first] == 0) ++first;
    first += kRate / 10;
    ASSERT_GT(device.size(), first + kRate / 5) << "the device played too little";
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < device.size(); ++i, ++n) sum += std::pow(device[i] / 32768.0, 2);
    const double deviceDb = 10 * std::log10(sum / double(n));

    Rig rig;
    rig.source("Music", tone, 0.6f, true);
    rig.run(60);
    EXPECT_NEAR(deviceDb, rig.levelDb(0.1, 1.0), 0.05);
    EXPECT_NEAR(deviceDb, sineDb(0.5 * 0.6), 0.15);
}

// A clip the game made plays where it lies; one of another rate plays as a copy at the mix rate,
// a loop of it still meeting itself smoothly.
TEST(SdlMixdown, ClipsPlayWhereTheyLieOrAsACopyAtTheMixRate) {
    const auto own = sine("Own", 0.5f, 0.5f);
    const mixformat::Pcm asIs = mixformat::playable(own, false);
    EXPECT_EQ(asIs.samples.get(), own->samples.data());
    EXPECT_EQ(asIs.frames, own->samples.size());

    // A second of a loop at 44.1 kHz that holds a whole number of turns of its tone.
    const auto fast = Synth::clip("Fast", Synth::gain(Synth::tone(441, 1, Synth::Wave::Sine, 44100), 0.5f), 44100);
    const mixformat::Pcm loop = mixformat::playable(fast, true);
    EXPECT_EQ(loop.frames, size_t(kRate));
    const mixformat::Seam seam = mixformat::seamOf(loop.samples.get(), loop.frames);
    EXPECT_GT(seam.inside, 1000);
    EXPECT_LE(seam.seam, seam.inside);
    EXPECT_FALSE(mixformat::playable(std::make_shared<AudioClip>(), false));
}
