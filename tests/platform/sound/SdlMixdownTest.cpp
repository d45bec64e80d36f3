// The mixdown of --audio-out, its mixer and its master bus: a tone comes out at the level it goes in
// (and at the level the window's device gives it), 48 kHz stereo, panned, ducked under stings, a
// muted source fading out over its fade, no DC, no mirror image of the clips' rate, true peaks under
// the ceiling, families of clips held to their limit, and scores played by their notes and layers.
#include "app/AppSupport.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sound/MasterBus.h"
#include "platform/sound/SdlMixdown.h"
#include "platform/sound/Synth.h"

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
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
using mixformat::kBytesPerFrame;
using mixformat::kRate;

std::shared_ptr<AudioClip> sine(const char* name, float amplitude, float seconds = 1, float frequency = 1000) {
    return Synth::clip(name, Synth::gain(Synth::tone(frequency, seconds), amplitude));
}

struct Rig {
    Engine engine;
    SdlMixdown* mix = nullptr;
    Rig() {
        auto out = std::make_unique<SdlMixdown>(true);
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
    // RMS over [from, to) seconds of a channel (or both, -1) of the mix, in dB of full scale.
    double levelDb(double from, double to, int channel = -1, const std::vector<std::int16_t>* of = nullptr) const {
        const auto& s = of ? *of : mix->mix();
        const size_t a = size_t(from * kRate), b = std::min(size_t(to * kRate), s.size() / 2);
        double sum = 0;
        size_t n = 0;
        for (size_t f = a; f < b; ++f)
            for (int c = 0; c < 2; ++c)
                if (channel < 0 || channel == c) {
                    sum += std::pow(s[2 * f + size_t(c)] / 32768.0, 2);
                    ++n;
                }
        return 10 * std::log10(sum / double(std::max<size_t>(n, 1)) + 1e-30);
    }
    int peak() const {
        int p = 0;
        for (std::int16_t v : mix->mix()) p = std::max(p, std::abs(int(v)));
        return p;
    }
};

double sineDb(double amplitude) { return 20 * std::log10(amplitude / std::sqrt(2.0)); }

// The level of one frequency in a channel of the mix over [from, to) seconds (Goertzel), in dB of a
// full-scale tone.
double toneDb(const std::vector<std::int16_t>& s, double frequency, double from, double to, int channel = 0) {
    const size_t a = size_t(from * kRate), b = std::min(size_t(to * kRate), s.size() / 2);
    const double w = 2 * std::numbers::pi * frequency / kRate;
    double s1 = 0, s2 = 0;
    for (size_t f = a; f < b; ++f) {
        // A Hann window keeps the strong tone's skirt away from the weak one.
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(f - a) / double(b - a));
        const double x = hann * s[2 * f + size_t(channel)] / 32768.0 + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = x;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    const double n = double(b - a) / 4;  // a full-scale tone's amplitude through the window
    return 10 * std::log10(power / (n * n) + 1e-30);
}

// The highest peak of a channel between the samples too: interpolated at four times the rate.
double truePeak(const std::vector<std::int16_t>& s, int channel) {
    const long n = long(s.size() / 2);
    double top = 0;
    for (long i = 16; i + 16 < n; ++i)
        for (int q = 0; q < 4; ++q) {
            const double t = double(i) + q / 4.0;
            double v = 0;
            for (long k = i - 15; k <= i + 16; ++k) {
                const double x = t - double(k);
                const double sinc = std::abs(x) < 1e-9 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                const double win = 0.5 + 0.5 * std::cos(std::numbers::pi * x / 17);
                v += s[2 * size_t(k) + size_t(channel)] / 32768.0 * sinc * win;
            }
            top = std::max(top, std::abs(v));
        }
    return top;
}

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
        EXPECT_NEAR(rig.levelDb(from, to, 0), expected, 0.15);
        EXPECT_NEAR(rig.levelDb(from, to, 1), expected, 0.15);
    }
}

TEST(SdlMixdown, AMutedSourceFadesOutOverItsFadeAndItsOneShotsAreNotHeard) {
    struct Case {
        float fade;
        double halfWay, gone;  // seconds after the mute
    } cases[] = {{0.02f, 0.01, 0.05}, {0.6f, 0.3, 0.65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        Rig rig;
        AudioSource& music = rig.source("Music", sine("Music", 0.5f), 1, true);
        music.fade = c.fade;
        rig.run(30);
        music.setMute(true);
        music.PlayOneShot(sine("Coin", 0.9f, 0.2f));  // not heard from a muted source
        rig.run(60);
        // A straight fall in amplitude: half of it half-way, nothing once the fade is over.
        if (c.fade > 0.1f) {
            EXPECT_NEAR(rig.levelDb(0.5 + c.halfWay - 0.02, 0.5 + c.halfWay + 0.02), sineDb(0.25), 1.0);
            EXPECT_GT(rig.levelDb(0.5 + 0.05, 0.5 + 0.1), sineDb(0.5) - 2) << "faded, not cut";
        }
        EXPECT_LT(rig.levelDb(0.5 + c.gone, 1.5), -90);
        // Unmuted, it comes back over its fade; disabled, it is gone at once.
        music.setMute(false);
        rig.run(60);
        EXPECT_NEAR(rig.levelDb(1.5 + c.fade + 0.05, 2.5), sineDb(0.5), 0.2);
        music.setEnabled(false);
        rig.run(30);
        EXPECT_LT(rig.levelDb(2.55, 3.0), -90);
    }
}

TEST(SdlMixdown, WhileSuspendedNoOneShotStarts) {
    Rig rig;
    rig.run(1);
    rig.mix->setSuspended(true);
    AudioSource::PlayClipAtPoint(sine("Away", 0.5f, 0.3f), {0, 0, 0}, 1);
    rig.run(30);
    rig.mix->setSuspended(false);
    AudioSource::PlayClipAtPoint(sine("Back", 0.5f, 0.3f), {0, 0, 0}, 1);
    rig.run(30);
    EXPECT_LT(rig.levelDb(0.02, 0.5), -90);
    EXPECT_NEAR(rig.levelDb(0.6, 0.8), sineDb(0.5), 0.2);
}

TEST(SdlMixdown, TheFrameClockGivesTheLength) {
    struct Case {
        float dt;
        int frames;
        long long samples;
    } cases[] = {
        {1.0f / 60, 60, kRate}, {1.0f / 7, 7, kRate}, {0.0f, 10, 0}, {1.0f / 30, 45, kRate * 3 / 2}, {1.0f / 61, 61, kRate}};
    for (const Case& c : cases) {
        Rig rig;
        rig.run(c.frames, c.dt);
        EXPECT_NEAR(double(rig.mix->frames()), double(c.samples), 1.0) << c.dt;
    }
}

TEST(SdlMixdown, SoundsOverFullScaleStayUnderTheTruePeakCeilingWithNoDc) {
    Rig rig;
    rig.run(1);
    // Three loud tones near a quarter of the rate, where peaks fall between the samples, started in
    // one frame: they sum to 1.8 of full scale. Under them a clip that sits off zero.
    for (float f : {11000.0f, 10700.0f, 10300.0f}) AudioSource::PlayClipAtPoint(sine("Loud", 0.6f, 1, f), {0, 0, 0}, 1);
    auto offset = Synth::clip("Offset", Synth::mix(Synth::gain(Synth::tone(300, 3), 0.1f), std::vector<float>(72000, 0.2f)));
    AudioSource::PlayClipAtPoint(offset, {0, 0, 0}, 1);
    rig.run(60);
    const auto& s = rig.mix->mix();
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](std::int16_t v) { return v == 32767 || v == -32768; }), 0);
    for (int c = 0; c < 2; ++c) EXPECT_LE(20 * std::log10(truePeak(s, c)), -1.0) << "channel " << c;
    EXPECT_GT(rig.peak(), int(0.8f * MasterBus::kCeiling * 32767)) << "held at the ceiling, not far under it";
    // Once they end the gain comes back up: a quiet tone after them is at its own level, and the
    // offset has long been taken out.
    rig.run(90);
    AudioSource::PlayClipAtPoint(sine("Tick", 0.2f), {0, 0, 0}, 1);
    rig.run(30);
    EXPECT_NEAR(rig.levelDb(2.7, 2.95), 10 * std::log10(std::pow(10, sineDb(0.2) / 10) + std::pow(10, sineDb(0.1) / 10)),
                0.3);
    double mean = 0;
    for (size_t f = size_t(2.5 * kRate); f < 3 * size_t(kRate); ++f) mean += s[2 * f] / 32768.0;
    EXPECT_LT(std::abs(mean / (0.5 * kRate)), 0.001);
}

TEST(SdlMixdown, ClipsAtTheirRateLeaveNoMirrorImageInTheOutput) {
    // 9 kHz at 24 kHz would mirror at 15 kHz in the 48 kHz output.
    Rig rig;
    rig.run(1);
    AudioSource::PlayClipAtPoint(sine("High", 0.5f, 1, 9000), {0, 0, 0}, 1);
    rig.run(60);
    const double tone = toneDb(rig.mix->mix(), 9000, 0.1, 0.9), mirror = toneDb(rig.mix->mix(), 15000, 0.1, 0.9);
    EXPECT_LT(mirror - tone, -60);
}

TEST(SdlMixdown, OneShotsArePannedAndStartWhenTheyAreToldTo) {
    Rig rig;
    rig.run(1);
    AudioSource::PlayClipAtPoint(sine("Right", 0.4f, 0.5f), {0, 0, 0}, 1, {0.6f, 0.25f});
    rig.run(60);
    EXPECT_LT(rig.levelDb(0.03, 0.22), -90) << "a quarter of a second late";
    const double left = rig.levelDb(0.35, 0.6, 0), right = rig.levelDb(0.35, 0.6, 1);
    EXPECT_NEAR(right - left, 10 * std::log10(1.6 / 0.4), 0.2);
    EXPECT_NEAR(10 * std::log10((std::pow(10, left / 10) + std::pow(10, right / 10)) / 2), sineDb(0.4), 0.2)
        << "as loud as in the middle";
}

TEST(SdlMixdown, StingsDuckTheMusicByTheirDepthAndItComesBack) {
    Rig rig;
    AudioSource& music = rig.source("Music", sine("Music", 0.3f, 1, 440), 1, true);
    music.ducked = true;
    AudioSource& ambience = rig.source("Wind", sine("Wind", 0.15f, 1, 300), 1, true);
    rig.run(30);
    auto sting = sine("Sting", 0.2f, 0.5f, 1500);
    sting->duck = 6;
    AudioSource::PlayClipAtPoint(sting, {0, 0, 0}, 1);
    rig.run(180);
    const auto& s = rig.mix->mix();
    const double before = toneDb(s, 440, 0.1, 0.5), under = toneDb(s, 440, 0.65, 0.95), after = toneDb(s, 440, 2.5, 2.9);
    EXPECT_NEAR(before - under, 6, 0.5);
    EXPECT_NEAR(after, before, 0.3);
    EXPECT_NEAR(toneDb(s, 300, 0.65, 0.95), toneDb(s, 300, 0.1, 0.5), 0.3) << "what is not music stays";
    (void)ambience;
}

TEST(SdlMixdown, AFamilyNeverSoundsMoreThanItsLimitAtOnce) {
    Rig rig;
    rig.run(1);
    std::vector<std::shared_ptr<AudioClip>> coins;
    for (int i = 0; i < 8; ++i) {
        auto c = sine("Coin", 0.2f, 0.4f, 1000 + 100 * float(i));
        c->family = "Coin";
        c->maxVoices = 3;
        coins.push_back(c);
    }
    for (int frame = 0; frame < 30; ++frame) {
        // Two a frame, the second a little later.
        AudioSource::PlayClipAtPoint(coins[size_t(2 * frame) % 8], {0, 0, 0}, 1);
        AudioSource::PlayClipAtPoint(coins[size_t(2 * frame + 1) % 8], {0, 0, 0}, 1, {0, 0.02f});
        rig.run(1);
        EXPECT_LE(rig.mix->sounding("Coin"), 3);
    }
    EXPECT_EQ(rig.mix->sounding("Coin"), 3);
    EXPECT_EQ(rig.mix->sounding("Other"), 0);
}

TEST(SdlMixdown, AScorePlaysItsNotesOnTimeByLayerAndLoopsBackPastItsIntro) {
    auto score = std::make_shared<AudioScore>();
    score->length = 1.0;
    score->loopFrom = 0.5;
    score->roomSize = 0;
    score->notes = {{0.1, sine("Intro", 0.5f, 0.1f, 500), 1, 0, 0},
                    {0.7, sine("Beat", 0.5f, 0.1f, 700), 1, 0, 0},
                    {0.85, sine("Top", 0.5f, 0.1f, 900), 1, 0, 1}};
    auto music = std::make_shared<AudioClip>();
    music->name = "Music";
    music->score = score;
    Rig rig;
    AudioSource& src = rig.source("Music", music, 1, true);
    src.layers = 1;
    rig.run(150);  // 2.5 s: the intro once, then the second half twice
    const auto& s = rig.mix->mix();
    const double late = (MasterBus::kDelay + 48.0) / kRate;
    EXPECT_GT(toneDb(s, 500, 0.1 + late, 0.2 + late), -10);
    for (double turn : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(turn);
        EXPECT_GT(toneDb(s, 700, 0.7 + turn + late, 0.8 + turn + late), -10);
        EXPECT_LT(rig.levelDb(0.86 + turn + late, 0.95 + turn + late), -90) << "the layer is not let in";
        if (turn > 0) {
            EXPECT_LT(rig.levelDb(0.6 + turn + late, 0.68 + turn + late), -90) << "the intro is heard once";
        }
    }
    EXPECT_LT(rig.levelDb(0.3 + late, 0.65 + late), -90) << "nothing between the notes";
}

// The window's sound, through the mixer and the master bus on SDL's "disk" device (which writes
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
    // The disk device takes the mix format as it is: 48 kHz 16-bit stereo.
    std::vector<std::int16_t> device(bytes.size() / 2);
    std::memcpy(device.data(), bytes.data(), device.size() * 2);
    // From 0.1 s after the tone starts to the end of what was played.
    size_t first = 0;
    while (first < device.size() && device[first] == 0) ++first;
    first = (first / 2 + kRate / 10) * 2;
    ASSERT_GT(device.size(), first + kRate / 5 * 2) << "the device played too little";
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < device.size(); ++i, ++n) sum += std::pow(device[i] / 32768.0, 2);
    const double deviceDb = 10 * std::log10(sum / double(n));
    for (size_t i = first; i + 1 < device.size(); i += 2)
        ASSERT_EQ(device[i], device[i + 1]) << "the middle: both sides alike";

    Rig rig;
    rig.source("Music", tone, 0.6f, true);
    rig.run(60);
    EXPECT_NEAR(deviceDb, rig.levelDb(0.1, 1.0), 0.05);
    EXPECT_NEAR(deviceDb, sineDb(0.5 * 0.6), 0.15);
}

// A clip the game made plays where it lies; one of another rate plays as a copy at the mix's clip
// rate, a loop of it still meeting itself smoothly.
TEST(SdlMixdown, ClipsPlayWhereTheyLieOrAsACopyAtTheMixRate) {
    const auto own = sine("Own", 0.5f, 0.5f);
    const mixformat::Pcm asIs = mixformat::playable(own, false);
    EXPECT_EQ(asIs.samples.get(), own->samples.data());
    EXPECT_EQ(asIs.frames, own->samples.size());

    // A second of a loop at 44.1 kHz that holds a whole number of turns of its tone.
    const auto fast = Synth::clip("Fast", Synth::gain(Synth::tone(441, 1, Synth::Wave::Sine, 44100), 0.5f), 44100, true);
    const mixformat::Pcm loop = mixformat::playable(fast, true);
    EXPECT_EQ(loop.frames, size_t(mixformat::kClipRate));
    const mixformat::Seam seam = mixformat::seamOf(loop.samples.get(), loop.frames);
    EXPECT_GT(seam.inside, 1000);
    EXPECT_LE(seam.seam, seam.inside);
    EXPECT_FALSE(mixformat::playable(std::make_shared<AudioClip>(), false));

    // Played, it keeps its level and its pitch.
    Rig rig;
    rig.source("Fast", fast, 1, true);
    rig.run(60);
    EXPECT_NEAR(rig.levelDb(0.1, 0.9), sineDb(0.5), 0.2);
    EXPECT_GT(toneDb(rig.mix->mix(), 441, 0.1, 0.9) - toneDb(rig.mix->mix(), 460, 0.1, 0.9), 40);
}
