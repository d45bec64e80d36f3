// The game's synthesised sounds. The disabled test WriteWavs writes every clip as a 16-bit WAV for
// listening: build/lanerun_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteWavs*'
// writes into $LANERUN_WAV_DIR (default /tmp/lanerun-sounds).
#include "content/Music.h"
#include "content/Sounds.h"
#include "platform/sound/MixFormat.h"
#include "platform/sound/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The largest step between neighbouring samples that the clip takes in all but its steepest 0.1 %.
float usualStep(const std::vector<float>& s) {
    // Needs at least two samples, or there is no step to return; the caller has already asserted
    // more than 1000.
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    // Multiplies before dividing, as 999 / 1000 alone would be 0 in integers. With 5000 steps it
    // takes index 4995, so the four larger ones, such as sharp attacks, do not count.
    return steps[steps.size() * 999 / 1000];
}

// Writes the plain 44-byte header and then the samples, one channel of 16 bits. Numbers go out in
// the machine's own byte order, which has to be little-endian, as WAV requires.
void writeWav(const std::string& path, const AudioClip& c) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(c.samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 of header remain, plus the data. One
    // second at 24000 Hz is 48000 bytes of samples, so 48036 is written.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: uncompressed PCM (1), one channel (1), the sample rate,
    // bytes a second, bytes a frame (2) and bits a sample (16).
    u32(16);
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
    std::vector<std::string> names;
    for (const auto& row : table) names.push_back(row.soundName);
    // Stops the test on a mismatch, because the loop below indexes expected by the table's size.
    // The order counts as well as the names.
    ASSERT_EQ(names, expected) << "the sound manager's table: the first kTableNames of names() in Sounds.cpp";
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
    EXPECT_EQ(sounds::table()[0].audioClip, table[0].audioClip) << "clips are made once";
}

// A name the table lacks plays nothing, so a sound played by name in the game's code that is not in
// the table (left out of names(), or past kTableNames) would be silent: every such name is found.
TEST(Sounds, EveryNameTheGamesCodePlaysIsInTheTable) {
    std::set<std::string> table;
    for (const auto& row : sounds::table()) table.insert(row.soundName);
    // Finds calls with a literal name, so PlayingSound("Coin") yields Coin in group 1 while a name
    // held in a variable is passed over. The re delimiter is needed because the pattern itself
    // contains a bracket followed by a quote, which would end a plain raw string.
    const std::regex played(R"re((?:PlayingSound|playSound)\("([^"]*)"\))re");
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LANERUN_SOURCE_DIR "/src")) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || (!path.ends_with(".cpp") && !path.ends_with(".h"))) continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // Kept in a named string because the regex iterators point into it and it has to outlive
        // them.
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), played), end; m != end; ++m, ++found)
            EXPECT_TRUE(table.contains((*m)[1].str()))
                << path.substr(path.find("/src/") + 1) << " plays \"" << (*m)[1].str()
                << "\", which is not in the sound manager's table (the first kTableNames of names() in Sounds.cpp)";
    }
    // Guards the test itself: with a wrong path or a pattern that matches nothing, the loop would
    // check nothing and pass.
    EXPECT_GT(found, 5) << "the game plays its sounds through AudiosManager::PlayingSound";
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
    // Ambient loops are numbered 1 to 3; a number outside gives a Loop with a null clip.
    for (int bad : {0, 4, -1}) EXPECT_FALSE(sounds::ambience(bad).clip) << bad;
    // Names are case-sensitive, and an unknown one gives null.
    EXPECT_FALSE(sounds::clip("coin"));
    EXPECT_FALSE(sounds::clip(""));
    EXPECT_TRUE(sounds::render("Nothing").empty());
}

TEST(Sounds, EveryClipIsCleanAndWrapsOrEndsWithoutAClick) {
    for (const std::string& name : sounds::names()) {
        SCOPED_TRACE(name);
        const auto c = sounds::clip(name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->sampleRate, 24000);
        const std::vector<float> s = sounds::render(name);
        ASSERT_GT(s.size(), 1000u);
        float peak = 0, energy = 0;
        for (float v : s) {
            peak = std::max(peak, std::abs(v));
            energy += v * v;
        }
        EXPECT_GT(peak, 0.3f) << "audible";
        // The root mean square over the whole clip; the peak alone would also accept a single
        // spike in silence.
        EXPECT_GT(std::sqrt(energy / float(s.size())), 0.01f) << "not just a blip";
        if (c->score) continue;  // a score's notes are clips of their own, checked below
        if (sounds::isLoop(name)) {
            // Two bytes a sample make 1.5 MB, or 31.25 seconds at 24000 Hz.
            EXPECT_LT(s.size(), 750000u) << "under 1.5 MB of samples";
            EXPECT_GE(c->length(), 2.0f);
            // Across the seam the loop steps no further than it does anywhere else.
            EXPECT_LE(std::abs(s.front() - s.back()), std::max(usualStep(s), 1e-3f));
        } else {
            EXPECT_LT(c->length(), 3.5f);
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
        }
    }
}

TEST(Sounds, TheMusicHasFormLayersAndLength) {
    struct Case {
        const char* name;
        double turn;  // seconds at least before it repeats
        int layers;
    } cases[] = {{"RunMusic", 120, sounds::kRunLayers}, {"MenuMusic", 45, 1}, {"GameOverLoop", 20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = sounds::clip(c.name);
        ASSERT_TRUE(clip && clip->score);
        const AudioScore& score = *clip->score;
        // What counts is the part that repeats, from loopFrom to the end; an opening before
        // loopFrom is left out.
        EXPECT_GE(score.length - score.loopFrom, c.turn);
        // Notes that start together are allowed, as the comparison is strict.
        EXPECT_TRUE(std::is_sorted(score.notes.begin(), score.notes.end(),
                                   [](const auto& a, const auto& b) { return a.at < b.at; }));
        std::set<int> layers;
        // Holds distinct clips by address, so a note used a hundred times adds its samples once to
        // the sum below.
        std::set<const AudioClip*> made;
        bool stereo = false;
        for (const AudioScore::Note& n : score.notes) {
            ASSERT_TRUE(n.clip);
            EXPECT_LT(n.at, score.length);
            layers.insert(n.layer);
            made.insert(n.clip.get());
            stereo = stereo || std::abs(n.pan) > 0.2f;
            EXPECT_EQ(n.clip->sampleRate, 24000);
        }
        EXPECT_EQ(int(layers.size()), c.layers);
        EXPECT_TRUE(stereo) << "notes placed left and right";
        // Minutes of music from a few seconds of notes.
        size_t samples = 0;
        for (const AudioClip* n : made) samples += n->samples.size();
        EXPECT_LT(double(samples) / 24000, 90.0);
    }
    // The run builds: two layers at the start, all of them after four speed steps.
    EXPECT_EQ(sounds::runLayers(3.5f), 2);
    // Four steps of 0.4 from 3.5 give a speed of 5.1, where the last layer has to be in; the next
    // line checks that a far higher speed adds no more.
    EXPECT_EQ(sounds::runLayers(3.5f + 4 * 0.4f), sounds::kRunLayers);
    EXPECT_EQ(sounds::runLayers(30), sounds::kRunLayers);
    // Added layers must not come with a higher volume, or the music would grow louder twice over.
    EXPECT_LE(sounds::runLayersVolume(sounds::kRunLayers), sounds::runLayersVolume(2));
}

// The pitch a coin rings at once its first partial has passed: its strongest semitone from G5 up.
double ringsAt(const AudioClip& c) {
    // At 24000 Hz this is samples 2400 to 5999, after the attack.
    const size_t from = size_t(0.1 * c.sampleRate), to = size_t(0.25 * c.sampleRate);
    std::vector<std::pair<double, double>> powers;
    // MIDI note numbers, with 69 as A at 440 Hz: 79 is ten semitones higher, 440 * 2^(10/12),
    // about 784 Hz.
    for (int note = 79; note <= 108; ++note) {
        const double f = 440 * std::exp2((note - 69) / 12.0), w = 2 * 3.14159265358979 * f / c.sampleRate;
        // Goertzel's recurrence: it measures the power at one frequency without a whole Fourier
        // transform. The sums start from zero for each note.
        double s1 = 0, s2 = 0;
        for (size_t i = from; i < to; ++i) {
            const double x = c.at(i) + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = x;
        }
        // The power is not scaled by the window's length, which does not matter as the notes are
        // compared over the same samples.
        powers.emplace_back(f, s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2);
    }
    return std::max_element(powers.begin(), powers.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

TEST(Sounds, TheCoinsStreakRisesInPitchInEveryColourAndItsCopiesDiffer) {
    for (auto colour : {sounds::CoinColour::Plain, sounds::CoinColour::Double, sounds::CoinColour::Magnet}) {
        SCOPED_TRACE(int(colour));
        double last = 0;
        for (int step = 0; step < sounds::kCoinSteps; ++step) {
            const auto c = sounds::coin(step, colour, 0);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->family, "Coin");
            EXPECT_EQ(c->maxVoices, sounds::kMaxCoins);
            const double f = ringsAt(*c);
            // A semitone is a ratio of about 1.0595 and ringsAt answers in whole semitones, so
            // passing 1.05 means at least one semitone up. The first step passes against 0.
            EXPECT_GT(f, last * 1.05) << "step " << step;
            last = f;
            // Compares the samples and not the pointers, which would differ even for two identical
            // copies.
            EXPECT_NE(sounds::coin(step, colour, 1)->samples, c->samples) << "two copies";
        }
        EXPECT_EQ(sounds::coin(99, colour, 0), sounds::coin(sounds::kCoinSteps - 1, colour, 0)) << "held at the top";
    }
    EXPECT_EQ(sounds::coin(0, sounds::CoinColour::Plain, 0), sounds::clip("Coin"));
    EXPECT_NE(sounds::coin(3, sounds::CoinColour::Double, 0)->samples,
              sounds::coin(3, sounds::CoinColour::Magnet, 0)->samples);
}

TEST(Sounds, MadeTheSameEveryTime) {
    // Renders twice and compares exactly, so any noise in a sound has to start from the same state
    // each time.
    for (const std::string& name : sounds::names()) EXPECT_EQ(sounds::render(name), sounds::render(name)) << name;
}

TEST(Sounds, DISABLED_WriteWavs) {
    const char* env = std::getenv("LANERUN_WAV_DIR");
    // A variable that is set but empty also falls back to the default directory.
    const std::string dir = env && *env ? env : "/tmp/lanerun-sounds";
    std::filesystem::create_directories(dir);
    for (const std::string& name : sounds::names()) {
        const auto c = sounds::clip(name);
        writeWav(dir + "/" + name + ".wav", c->score ? *Synth::clip(name, sounds::render(name)) : *c);  // a score dry
    }
}

TEST(Sounds, EveryLoopMeetsItselfWithNoLargerStepThanInsideItAsClipAndAsPlayed) {
    for (const std::string& name : sounds::names()) {
        const auto c = sounds::clip(name);
        if (!sounds::isLoop(name) || c->score) continue;
        SCOPED_TRACE(name);
        const mixformat::Seam own = mixformat::seamOf(c->samples);
        // Without this a silent loop would pass the next check, with 0 on both sides.
        EXPECT_GT(own.inside, 0);
        EXPECT_LE(own.seam, own.inside);
        // As the mixer plays it: its own samples, wrapped once a turn.
        const mixformat::Pcm played = mixformat::playable(c, true);
        EXPECT_EQ(played.samples.get(), c->samples.data()) << "played where it lies, not copied";
        EXPECT_EQ(played.frames, c->samples.size());
    }
}

TEST(Sounds, TheMenuMusicLetGoIsMadeAgainTheSame) {
    // Holding on to the old clip matters: while it lives, its address cannot be reused, so the
    // pointer comparison below does show a new clip.
    const auto first = sounds::clip("MenuMusic");
    const std::vector<float> heard = sounds::render("MenuMusic");
    sounds::releaseMenuMusic();
    // Two calls after the release agree, so the music is made again once and then kept.
    EXPECT_EQ(sounds::clip("MenuMusic"), sounds::clip("MenuMusic"));
    EXPECT_NE(sounds::clip("MenuMusic"), first) << "made again";
    EXPECT_EQ(sounds::render("MenuMusic"), heard);
    EXPECT_EQ(sounds::menuMusic().clip, sounds::clip("MenuMusic"));
}
