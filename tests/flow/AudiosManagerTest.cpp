// The sound manager: the sound setting at start, music following death and revival, and effects
// played by name from its table.
#include "support/HeadlessGame.h"

namespace {

// The name is what the tests compare in the log of played sounds. The samples only keep the clip
// from being empty.
std::shared_ptr<AudioClip> clipNamed(const std::string& name) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(100, 3277);
    return c;
}

// Builds one object with the music source, three further sources and the manager, all wired before
// the first step, so that the manager finds them when it starts.
struct SoundRig {
    Engine engine;
    AudiosManager* sound = nullptr;
    AudioSource* music = nullptr;
    AudioSource* rates[3] = {};

    // `table`: sound names in order; each record's clip is named "clip<index>", its volume 0.1 x (index + 1).
    explicit SoundRig(std::vector<std::string> table = {"Coin", "Hit"}, bool menu = false,
                      std::optional<int> mute = std::nullopt) {
        resetGameState();
        // Stored after the reset, which could otherwise wipe it, and before the manager starts.
        // With no value given nothing is stored, which is the case of a first start.
        if (mute) ProtectedPrefs::SetInt("Mute", *mute);
        GameObject& obj = engine.scene().create("Sound");
        music = &obj.add<AudioSource>();
        for (auto*& r : rates) r = &obj.add<AudioSource>();
        sound = &obj.add<AudiosManager>();
        sound->sourcebg = music;
        sound->rate1 = rates[0];
        sound->rate2 = rates[1];
        sound->rate3 = rates[2];
        sound->isMainMenu = menu;
        for (size_t i = 0; i < table.size(); ++i)
            sound->musicClips.push_back({clipNamed("clip" + std::to_string(i)), table[i], 0.1f * float(i + 1)});
        engine.scene().flushCreated();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60);
    }
    // The log grows through the whole test. The rig does not clear it, so sizes count from the
    // start.
    const std::vector<AudioOut::Played>& played() { return engine.audio().played; }
    bool ratesOn() { return rates[0]->enabled() && rates[1]->enabled() && rates[2]->enabled(); }
    // Not the opposite of ratesOn(): with one source off and two on, both are false. That is why
    // the table below states both.
    bool ratesOff() { return !rates[0]->enabled() && !rates[1]->enabled() && !rates[2]->enabled(); }
};

}  // namespace

TEST(AudiosManager, FirstStartSwitchesSoundOnAndStoresTheSetting) {
    SoundRig rig;
    rig.music->mute = true;
    rig.rates[0]->setEnabled(false);
    rig.step();
    EXPECT_EQ(AudiosManager::instance, rig.sound);
    // The default of -1 tells a setting that was really stored from one that is absent.
    EXPECT_EQ(ProtectedPrefs::GetInt("Mute", -1), 1);
    EXPECT_FALSE(rig.music->mute);
    EXPECT_FALSE(rig.rates[0]->enabled());  // the further sources are left as they are
    rig.sound->PlayingSound("Coin");
    ASSERT_EQ(rig.played().size(), 1u);
    EXPECT_EQ(rig.played()[0].clip, "clip0");
    EXPECT_FLOAT_EQ(rig.played()[0].volume, 0.1f);
    EXPECT_TRUE(rig.played()[0].atPoint);
}

TEST(AudiosManager, TheStoredSettingSwitchesMusicAndTheRunSources) {
    struct Case {
        const char* name;
        int mute;
        bool menu;
        bool musicMuted;
        bool ratesOn, ratesOff;
    };
    const Case cases[] = {
        {"run, sound on", 1, false, false, true, false},
        {"run, sound on (any non-zero)", 7, false, false, true, false},
        {"run, sound off", 0, false, true, false, true},
        {"menu, sound off", 0, true, true, true, false},  // the menu leaves the further sources alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRig rig({"Coin"}, c.menu, c.mute);
        // Starts from the opposite of the expected value, so the check passes only if the manager
        // itself sets the mute.
        rig.music->mute = !c.musicMuted;
        rig.step(2);
        EXPECT_EQ(rig.music->mute, c.musicMuted);
        EXPECT_EQ(rig.ratesOn(), c.ratesOn);
        EXPECT_EQ(rig.ratesOff(), c.ratesOff);
        rig.sound->PlayingSound("Coin");
        // The setting covers effects as well: where the music is muted, a known name plays
        // nothing.
        EXPECT_EQ(rig.played().size(), c.musicMuted ? 0u : 1u);
    }
}

TEST(AudiosManager, MusicStopsOnDeathAndReturnsWithTheRevival) {
    SoundRig rig;
    rig.step();
    RunState::iDie = true;
    rig.step();
    EXPECT_TRUE(rig.music->mute);
    rig.sound->PlayingSound("Hit");
    EXPECT_TRUE(rig.played().empty());

    // Being alive again is not enough. The music waits for SaveMe, and once it is back it no
    // longer needs that flag.
    RunState::iDie = false;
    rig.step();
    EXPECT_TRUE(rig.music->mute);  // dead and not revived: stays off
    GameFlags::SaveMe = true;
    rig.step();
    EXPECT_FALSE(rig.music->mute);
    GameFlags::SaveMe = false;
    rig.step(10);
    EXPECT_FALSE(rig.music->mute);
}

TEST(AudiosManager, WithSoundOffARevivalBringsNoMusic) {
    SoundRig off({"Coin"}, false, 0);
    off.step();
    GameFlags::SaveMe = true;
    // Unmuted by hand, so the manager has to mute it again although the revival flag is set.
    off.music->mute = false;
    off.step();
    EXPECT_TRUE(off.music->mute);
}

TEST(AudiosManager, NamesAreLookedUpExactlyAndTheFirstRecordWins) {
    SoundRig rig({"Coin", "Jump", "Coin", "coin"});
    rig.step();
    EXPECT_EQ(rig.sound->FindSound("Coin"), 0);
    EXPECT_EQ(rig.sound->FindSound("coin"), 3);
    // A name that is not found gives the size of the table, here 4, one past the last record.
    EXPECT_EQ(rig.sound->FindSound("Zomb"), 4);
    rig.sound->PlayingSound("Coin");
    rig.sound->PlayingSound("Jump");
    ASSERT_EQ(rig.played().size(), 2u);
    EXPECT_EQ(rig.played()[0].clip, "clip0");
    EXPECT_EQ(rig.played()[1].clip, "clip1");
}

// Clip and volume come from different records: the clip is the one at index 4, the volume that of
// the record named "Cop" at index 1, 0.1 x 2 = 0.2. It plays from the music source, not at a
// point.
TEST(AudiosManager, CopPlaysTheFifthClipAtItsOwnVolumeOverTheMusic) {
    SoundRig rig({"Coin", "Cop", "Item", "Life", "Swipe", "Jump"});
    rig.step();
    rig.sound->PlayingSound("Cop");
    ASSERT_EQ(rig.played().size(), 1u);
    EXPECT_EQ(rig.played()[0].clip, "clip4");
    EXPECT_FLOAT_EQ(rig.played()[0].volume, 0.2f);  // the record named "Cop"
    EXPECT_FALSE(rig.played()[0].atPoint);
    EXPECT_EQ(rig.played()[0].source, rig.music);
}

TEST(AudiosManager, UnknownNamesPlayNothing) {
    SoundRig rig({"Coin", "Cop"});
    rig.step();
    rig.sound->PlayingSound("Whistle");
    rig.sound->PlayingSound("");
    EXPECT_TRUE(rig.played().empty());
}

// The name is found at index 1, but there is no index 4 to take the clip from.
TEST(AudiosManager, CopWithFewerThanFiveRecordsPlaysNothing) {
    SoundRig rig({"Coin", "Cop"});
    rig.step();
    rig.sound->PlayingSound("Cop");  // fewer than five records
    EXPECT_TRUE(rig.played().empty());
}

// The reverse case: index 4 has a clip, but no record gives the volume.
TEST(AudiosManager, CopWithoutARecordOfItsOwnPlaysNothing) {
    SoundRig noCop({"Coin", "Power", "Item", "Life", "Swipe"});
    noCop.step();
    noCop.sound->PlayingSound("Cop");  // five records, none named "Cop"
    EXPECT_TRUE(noCop.played().empty());
}

TEST(AudiosManager, TheLastStartedIsTheInstanceUntilItGoes) {
    SoundRig rig;
    rig.step();
    GameObject& other = rig.engine.scene().create("Other");
    // This manager has no sources and no records, and must still start and step.
    auto& second = other.add<AudiosManager>();
    rig.step();
    EXPECT_EQ(AudiosManager::instance, &second);
    rig.engine.scene().destroy(&other);
    rig.step();
    // The instance does not fall back to the first manager, though that one is still in the scene.
    EXPECT_EQ(AudiosManager::instance, nullptr);
}

TEST(AudiosManager, TheRunSceneHasARecordForEverySoundName) {
    HeadlessGame game;
    game.step();
    for (const char* name : {"Coin", "Power", "Item", "Life", "Swipe", "Jump", "Hit", "Zomb", "Push", "Cop"}) {
        SCOPED_TRACE(name);
        const size_t before = game.engine.audio().played.size();
        AudiosManager::instance->PlayingSound(name);
        EXPECT_EQ(game.engine.audio().played.size(), before + 1);
    }
    // In the game's own table the fifth record is the one named "Cop", so its clip and volume
    // belong together, unlike in the rig above.
    EXPECT_EQ(AudiosManager::instance->musicClips[4].soundName, "Cop");
}
