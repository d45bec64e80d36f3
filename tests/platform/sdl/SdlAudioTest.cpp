// Sound through SDL's audio on its silent "dummy" device, and without any device.
#include "platform/engine/Engine.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

std::shared_ptr<AudioClip> tone(const char* name, float seconds = 1) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = 24000;
    c->samples.resize(size_t(seconds * 24000));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = std::int16_t(std::lround(16000 * std::sin(float(i) * 0.06f)));
    return c;
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

// The device's thread mixes as it plays: wait (a second at most) for what it has heard to settle.
bool settles(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST_F(SdlAudioTest, SourcesKeepAVoiceThatFollowsMuteAndVolume) {
    Engine e;
    auto out = std::make_unique<SdlAudio>();
    SdlAudio& audio = *out;
    e.setAudio(std::move(out));
    if (!audio.hasDevice()) GTEST_SKIP() << "SDL has no dummy sound device here";

    GameObject& music = e.scene().create("Music");
    AudioSource& src = music.add<AudioSource>();
    src.clip = tone("Theme");
    src.loop = true;
    src.volume = 0.5f;
    e.step(1.0f / 60);
    src.Play();
    ASSERT_TRUE(audio.hasVoice(src));
    EXPECT_FLOAT_EQ(audio.heardGain(src), 0.5f);
    src.mute = true;
    audio.update();
    EXPECT_TRUE(settles([&] { return audio.heardGain(src) == 0; }));
    src.mute = false;
    src.volume = 1;
    audio.update();
    EXPECT_TRUE(settles([&] { return audio.heardGain(src) == 1; }));

    // One-shots go elsewhere; a destroyed source lets go of everything it played.
    for (int i = 0; i < 80; ++i) src.PlayOneShot(tone("Coin", 0.2f));
    AudioSource::PlayClipAtPoint(tone("Hit", 0.1f), {0, 0, 0});
    e.scene().destroy(&music);
    e.step(1.0f / 60);
    audio.update();
    EXPECT_FALSE(audio.hasVoice(src));

    // Play, then Stop, on a source that is not looping.
    GameObject& other = e.scene().create("Other");
    AudioSource& once = other.add<AudioSource>();
    once.clip = tone("Jump");
    e.step(1.0f / 60);
    once.Play();
    EXPECT_TRUE(audio.hasVoice(once));
    once.Stop();
    EXPECT_FALSE(audio.hasVoice(once));
}

TEST_F(SdlAudioTest, WithoutADeviceEverythingRunsSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine e;
    auto out = std::make_unique<SdlAudio>();
    SdlAudio& audio = *out;
    e.setAudio(std::move(out));
    EXPECT_FALSE(audio.hasDevice());
    AudioSource& src = e.scene().create("S").add<AudioSource>();
    src.clip = tone("Theme");
    src.loop = true;
    e.step(1.0f / 60);
    src.Play();
    src.PlayOneShot(src.clip);
    audio.update();
    EXPECT_FALSE(audio.hasVoice(src));
}

TEST_F(SdlAudioTest, NoDeviceIsOneQuietLine) {
    // ALSA on a machine without a sound card writes lines of its own to stderr as it looks for one.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testing::internal::CaptureStderr();
    bool device = false;
    {
        SdlAudio audio;
        device = audio.hasDevice();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (device) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(err, "lanerun: no audio device, playing without sound\n");
}

TEST_F(SdlAudioTest, ClipsThatCannotBePlayedAreSkipped) {
    Engine e;
    auto out = std::make_unique<SdlAudio>();
    SdlAudio& audio = *out;
    e.setAudio(std::move(out));
    if (!audio.hasDevice()) GTEST_SKIP() << "SDL has no dummy sound device here";
    AudioSource& src = e.scene().create("S").add<AudioSource>();
    e.step(1.0f / 60);
    auto empty = std::make_shared<AudioClip>();
    auto badRate = tone("Bad");
    badRate->sampleRate = 0;
    auto fast = tone("Fast");
    fast->sampleRate = 44100;
    for (const auto& c : {empty, badRate, std::shared_ptr<AudioClip>()}) {
        src.clip = c;
        src.Play();
        EXPECT_FALSE(audio.hasVoice(src));
        src.PlayOneShot(c);
    }
    src.clip = fast;  // converted to the mix rate
    src.Play();
    EXPECT_TRUE(audio.hasVoice(src));
}

}  // namespace
