// The game's synthesised sounds. The disabled test WriteWavs writes every clip as a 16-bit WAV for
// listening: build/lanerun_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteWavs*'
// writes into $LANERUN_WAV_DIR (default /tmp/lanerun-sounds).
#include "content/Sounds.h"
#include "platform/sdl/MixFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The largest step between neighbouring samples that the clip takes in all but its steepest 0.1 %.
float usualStep(const std::vector<float>& s) {
    // Sorts the steps and picks the one at 99.9 %: 22050 samples give 22049 steps and index 22026,
    // which leaves the 22 steepest out. A few sharp attacks thus cannot raise the limit for the
    // seam. The clip needs at least two samples, or there is no step to pick.
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() * 999 / 1000];
}

void writeWav(const std::string& path, const AudioClip& c) {
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the bytes in the machine's own order, which matches WAV on a
    // little-endian one.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(c.samples.size() * 2);
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM, and the next 1 is the channel count. With one channel of 16 bits a
    // frame is 2 bytes, so 22050 frames a second make 44100 bytes a second.
    u16(1);
    u16(1);
    u32(std::uint32_t(c.sampleRate));
    u32(std::uint32_t(c.sampleRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::int16_t v : c.samples) u16(std::uint16_t(v));
}

}  // namespace

TEST(Sounds, TheTableHoldsEveryNameTheGamePlaysWithCopFifth) {
    const auto table = sounds::table();
    const std::vector<std::string> expected{"Coin", "Power", "Item", "Life", "Cop", "Swipe", "Jump", "Hit", "Zomb", "Push"};
    // Must stop the test on a mismatch, since the loop indexes expected by the table's positions.
    ASSERT_EQ(table.size(), expected.size());
    std::set<const AudioClip*> clips;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].soundName, expected[i]);
        ASSERT_TRUE(table[i].audioClip) << expected[i];
        EXPECT_EQ(table[i].audioClip->name, expected[i]);
        EXPECT_GT(table[i].volume, 0.0f) << expected[i];
        EXPECT_LE(table[i].volume, 1.0f) << expected[i];
        clips.insert(table[i].audioClip.get());
    }
    EXPECT_EQ(clips.size(), table.size()) << "every sound has its own clip";
    // Pointer equality across two calls shows that the clips are shared, even if the table itself
    // is built anew.
    EXPECT_EQ(sounds::table()[0].audioClip, table[0].audioClip) << "clips are made once";
}

TEST(Sounds, LoopsAreThereForTheMusicSourcesAndTheThreeAmbientOnes) {
    std::set<const AudioClip*> loops;
    for (const sounds::Loop& l :
         {sounds::menuMusic(), sounds::runMusic(), sounds::ambience(1), sounds::ambience(2), sounds::ambience(3)}) {
        ASSERT_TRUE(l.clip);
        EXPECT_TRUE(sounds::isLoop(l.clip->name)) << l.clip->name;
        EXPECT_GT(l.volume, 0.0f);
        EXPECT_LE(l.volume, 1.0f);
        loops.insert(l.clip.get());
    }
    EXPECT_EQ(loops.size(), 5u);
    // Ambience is numbered from 1 to 3. Any of these other numbers gives a Loop without a clip,
    // which a caller can test for.
    for (int bad : {0, 4, -1}) EXPECT_FALSE(sounds::ambience(bad).clip) << bad;
    // Names are case-sensitive: "Coin" exists, "coin" does not.
    EXPECT_FALSE(sounds::clip("coin"));
    EXPECT_FALSE(sounds::clip(""));
    EXPECT_TRUE(sounds::render("Nothing").empty());
}

TEST(Sounds, EveryClipIsCleanAndWrapsOrEndsWithoutAClick) {
    for (const std::string& name : sounds::names()) {
        SCOPED_TRACE(name);
        const auto c = sounds::clip(name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->sampleRate, 22050);
        std::vector<float> s(c->samples.size());
        for (size_t i = 0; i < s.size(); ++i) s[i] = c->at(i);
        // More than a tenth of a second at 22050 samples a second. It also keeps front, back and
        // the division below valid.
        ASSERT_GT(s.size(), 2205u);
        float peak = 0, energy = 0;
        for (float v : s) {
            peak = std::max(peak, std::abs(v));
            energy += v * v;
        }
        EXPECT_GT(peak, 0.3f) << "audible";
        // The root mean square over the whole clip, so one loud peak in near silence does not
        // pass.
        EXPECT_GT(std::sqrt(energy / float(s.size())), 0.02f) << "not just a blip";
        if (sounds::isLoop(name)) {
            // Samples take 2 bytes each, so 750000 of them are 1.5 MB, or about 34 seconds.
            EXPECT_LT(s.size(), 750000u) << "under 1.5 MB of samples";
            EXPECT_GT(c->length(), 4.0f);
            // Across the seam the loop steps no further than it does anywhere else.
            EXPECT_LE(std::abs(s.front() - s.back()), std::max(usualStep(s), 1e-3f));
        } else {
            // A one-shot starts from silence and ends in it, so both ends must lie close to zero;
            // a jump there would be heard as a click.
            EXPECT_LT(c->length(), 2.0f);
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
        }
    }
}

TEST(Sounds, MadeTheSameEveryTime) {
    // Renders twice and compares every sample, so a sound that uses noise has to draw it from a
    // repeatable sequence.
    for (const std::string& name : sounds::names()) EXPECT_EQ(sounds::render(name), sounds::render(name)) << name;
}

TEST(Sounds, DISABLED_WriteWavs) {
    const char* env = std::getenv("LANERUN_WAV_DIR");
    const std::string dir = env && *env ? env : "/tmp/lanerun-sounds";
    std::filesystem::create_directories(dir);
    for (const std::string& name : sounds::names()) writeWav(dir + "/" + name + ".wav", *sounds::clip(name));
}

TEST(Sounds, EveryLoopMeetsItselfWithNoLargerStepThanInsideItAsClipAndAsPlayed) {
    for (const std::string& name : sounds::names()) {
        if (!sounds::isLoop(name)) continue;
        SCOPED_TRACE(name);
        const auto c = sounds::clip(name);
        const mixformat::Seam own = mixformat::seamOf(c->samples);
        // Rules out a silent clip, for which the next comparison would hold as 0 against 0.
        EXPECT_GT(own.inside, 0);
        EXPECT_LE(own.seam, own.inside);
        // As the mixer plays it: its own samples, wrapped once a turn.
        const mixformat::Pcm played = mixformat::playable(c, true);
        // The same address means that the mixer reads the clip's own memory, so the clip has to
        // stay alive while it plays.
        EXPECT_EQ(played.samples.get(), c->samples.data()) << "played where it lies, not copied";
        EXPECT_EQ(played.frames, c->samples.size());
    }
}
