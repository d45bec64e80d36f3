// The run's sounds beyond the names the game plays: the coin's streak, the roll's whoosh beside the
// lane change's, each power-up's sting, layer and warning, the death's sting and the music's fade,
// game over's jingle and loop, and the buttons' clicks.
#include "app/AppSupport.h"
#include "app/Options.h"
#include "app/Session.h"
#include "content/RunSounds.h"
#include "content/Sounds.h"
#include "flow/GameControll.h"
#include "platform/runtime/UI.h"
#include "platform/sound/SdlMixdown.h"
#include "run/Controller.h"
#include "support/HeadlessGame.h"

#include <algorithm>
#include <cmath>

namespace {

// The sound setting is read on the scene's first frame and this constructor steps two, so a test
// that changes the setting beforehand has to use HeadlessGame itself, as the sound-off test does.
struct RunSoundsRig : HeadlessGame {
    RunSoundsRig() {
        hover();
        step(2);
    }
    AudiosManager& sound() { return *AudiosManager::instance; }
    const AudioOut::Played& last() { return engine.audio().played.back(); }
    // Counts from the start of the game, not since the last call, and by the clip that was played:
    // a roll counts under "Roll", though the game asked for "Swipe".
    int count(const std::string& clip) {
        const auto& p = engine.audio().played;
        return int(std::count_if(p.begin(), p.end(), [&](const AudioOut::Played& x) { return x.clip == clip; }));
    }
};

// What a name would play now, through the run's voicing.
AudiosManager::Voicing voiced(const std::string& name) {
    // Asking has an effect: the voicing takes a call for one play, so two calls for "Coin" give
    // two notes of the streak.
    AudiosManager& m = *AudiosManager::instance;
    // The result is used as an index straight away, so the name must be in the manager's table.
    const size_t i = size_t(m.FindSound(name));
    // Starts from the table's clip and volume with default placing; a name the voicing leaves
    // alone keeps these.
    AudiosManager::Voicing v{m.musicClips[i].audioClip, m.musicClips[i].volume, {}};
    if (m.voicing) m.voicing(name, v);
    return v;
}

}  // namespace

TEST(RunSounds, AStreaksCoinsRiseUpTheScaleAndStartApartOnOneFrame) {
    RunSoundsRig game;
    std::vector<std::shared_ptr<AudioClip>> heard;
    std::vector<float> delays;
    for (int k = 0; k < 10; ++k) {
        const auto v = voiced("Coin");
        heard.push_back(v.clip);
        delays.push_back(v.placing.delay);
        game.step(6);  // a tenth of a second apart
    }
    for (int k = 0; k < 10; ++k) {
        const int step = std::min(k, sounds::kCoinSteps - 1);
        // The last argument picks one of two copies, even coins taking 0 and odd ones 1. Comparing
        // pointers works because coin() returns the same clip for the same arguments.
        EXPECT_EQ(heard[size_t(k)], sounds::coin(step, sounds::CoinColour::Plain, k % 2)) << k;
        EXPECT_EQ(delays[size_t(k)], 0) << k;
    }
    // A gap ends the streak; three on one frame go up together, a little apart in time.
    game.run(seconds(1));
    PickupState::doubleCoin = true;
    // Initialisers in one declaration run from left to right, so a is the streak's first coin, b
    // its second and c its third.
    const auto a = voiced("Coin"), b = voiced("Coin"), c = voiced("Coin");
    EXPECT_EQ(a.clip, sounds::coin(0, sounds::CoinColour::Double, 0));
    EXPECT_EQ(b.clip, sounds::coin(1, sounds::CoinColour::Double, 1));
    EXPECT_EQ(c.clip, sounds::coin(2, sounds::CoinColour::Double, 0));
    EXPECT_EQ(a.placing.delay, 0);
    EXPECT_GT(b.placing.delay, 0.01f);
    EXPECT_GT(c.placing.delay, b.placing.delay + 0.01f);
    PickupState::doubleCoin = false;
    Controller::iMagnet = true;
    game.step(60);
    // The gap puts the note back to step 0 but leaves the copies alternating: ten streak coins and
    // three doubles came before, so this one has index 13, and 13 % 2 gives copy 1.
    EXPECT_EQ(voiced("Coin").clip, sounds::coin(0, sounds::CoinColour::Magnet, 1));
}

TEST(RunSounds, ALaneChangeWhooshesTowardsItsLaneAndARollLow) {
    RunSoundsRig game;
    Controller& runner = game.controller();
    runner.curPosition = runner.swipeDistance;  // as Right() moves the target lane before its sound
    const auto lane = voiced("Swipe");
    EXPECT_EQ(lane.clip, sounds::clip("Swipe"));
    EXPECT_GT(lane.placing.pan, 0.2f);
    game.step();
    const auto roll = voiced("Swipe");  // the lane stays: a roll or a drop
    EXPECT_EQ(roll.clip, sounds::clip("Roll"));
    EXPECT_FLOAT_EQ(roll.volume, sounds::volumeOf("Roll"));
    // Played for real, the name stays the sound manager's "Swipe"; the clip changes.
    const size_t before = game.engine.audio().played.size();
    game.sound().PlayingSound("Swipe");
    ASSERT_EQ(game.engine.audio().played.size(), before + 1);
    EXPECT_EQ(game.last().clip, "Roll");
}

TEST(RunSounds, EachPowerUpHasItsStingItsLayerAndAWarningInItsLastTwoSeconds) {
    struct Case {
        sounds::PowerUp kind;
        // Sets the state directly, with no pickup object: three seconds in all and none used, so
        // the warning falls due after 3 - 2 = 1 second.
        std::function<void()> take;
    } cases[] = {
        {sounds::PowerUp::Magnet, [] { Controller::iMagnet = true, Controller::magnetTime = 3, Controller::cM = 0; }},
        {sounds::PowerUp::Boots, [] { Controller::doubleJump = true, Controller::doubleJumpTime = 3, Controller::cJ = 0; }},
        {sounds::PowerUp::Star,
         [] { PickupState::doubleCoin = true, Controller::doubleCoinTime = 3, PickupState::cointimer = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        RunSoundsRig game;
        c.take();
        const auto sting = voiced("Power");
        EXPECT_EQ(sting.clip, sounds::powerUpClip(c.kind, sounds::PowerSound::Sting));
        EXPECT_GT(sting.clip->duck, 3.9f) << "the music dips under it";
        game.step();
        AudioSource* layer = nullptr;
        for (AudioSource* s : game.scene().findObjectsOfType<AudioSource>())
            if (s->clip == sounds::powerUpClip(c.kind, sounds::PowerSound::Layer)) layer = s;
        ASSERT_TRUE(layer);
        EXPECT_TRUE(layer->isPlaying());
        EXPECT_FALSE(layer->mute) << "heard while it lasts";
        // Nothing until two seconds are left, then the warning once.
        const int frames = game.stepUntil([&] { return game.count("PowerEnding") > 0; }, seconds(3));
        // One second is 60 frames, and the tolerance of 0.05 s lets the warning come up to three
        // frames early or late.
        EXPECT_NEAR(frames / 60.0, 1.0, 0.05);
        game.run(seconds(2.5));
        EXPECT_EQ(game.count("PowerEnding"), 1);
        EXPECT_TRUE(layer->mute) << "over";
    }
    // The menu's "Power" (a purchase) and a power-up taken again keep their clips apart.
    RunSoundsRig game;
    EXPECT_EQ(voiced("Power").clip, sounds::clip("Power")) << "no power-up started";
}

TEST(RunSounds, ADeathPlaysItsOwnStingOverTheBumpAndTheMusicFades) {
    RunSoundsRig game;
    AudioSource& music = *game.sound().sourcebg;
    EXPECT_TRUE(music.ducked);
    // These bounds agree with the mixed test at the end, which still hears music 0.25 s after the
    // sting and finds it gone after a second.
    EXPECT_GE(music.fade, 0.3f);
    EXPECT_LE(music.fade, 1.0f);
    game.controller().curPosition = -game.controller().swipeDistance;
    game.step();
    Controller::iDie = true;
    game.step(2);
    // iDie has stayed true for two frames, so a count of one also shows that the sting is not
    // repeated while the runner is dead.
    EXPECT_EQ(game.count("Death"), 1);
    // True within two frames, about 0.03 s, though the fade lasts at least 0.3 s: the flag starts
    // the fade and does not wait for its end.
    EXPECT_TRUE(music.mute);
    EXPECT_GT(sounds::clip("Death")->duck, 3.9f);
    EXPECT_NE(sounds::clip("Death"), sounds::clip("Hit")) << "the side bump keeps its clip";
}

TEST(RunSounds, GameOverPlaysItsJingleAndThenItsQuietLoop) {
    RunSoundsRig game;
    ProtectedPrefs::SetInt("Potatos", 0);
    Controller::iDie = true;
    GameControll& flow = *game.scene().findObjectOfType<GameControll>();
    // The panel is tested for null before its state is read. A negative result means the twenty
    // seconds passed without it.
    ASSERT_GE(game.stepUntil([&] { return flow.GameOverPanel && flow.GameOverPanel->activeSelf(); }, seconds(20)), 0);
    game.step();
    EXPECT_EQ(game.count("GameOver"), 1);
    AudioSource* loop = nullptr;
    for (AudioSource* s : game.scene().findObjectsOfType<AudioSource>())
        if (s->clip == sounds::clip("GameOverLoop")) loop = s;
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->isPlaying()) << "after the jingle";
    game.run(seconds(2));
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FALSE(loop->mute);
    EXPECT_LT(loop->volume, sounds::volumeOf("RunMusic")) << "quiet";
}

TEST(RunSounds, WithTheSoundOffNothingOfItsOwnPlays) {
    HeadlessGame game;
    // Here 0 turns the sound off, whatever the key's name suggests.
    ProtectedPrefs::SetInt("Mute", 0);  // read as the scene starts, on the first frame
    game.hover();
    game.step(2);
    Controller::iDie = true;
    game.step(2);
    Controller::iDie = false;
    // With 1.5 seconds in all, the power-up is inside its last two from the start, so a warning
    // would fall within the second that is run.
    Controller::iMagnet = true, Controller::magnetTime = 1.5f, Controller::cM = 0;
    game.run(seconds(1));
    for (const auto& p : game.engine.audio().played) EXPECT_NE(p.clip, "Death");
    for (const auto& p : game.engine.audio().played) EXPECT_NE(p.clip, "PowerEnding");
    if (Button* pause = Button::find(game.scene(), "PauseButton")) {
        const size_t before = game.engine.audio().played.size();
        pause->click();
        EXPECT_EQ(game.engine.audio().played.size(), before);
    }
}

TEST(RunSounds, EveryButtonClicksAndADisabledOneKnocks) {
    RunSoundsRig game;
    Button* pause = Button::find(game.scene(), "PauseButton");
    ASSERT_TRUE(pause);
    pause->click();
    EXPECT_EQ(game.count("Click"), 1);
    // A tap on a button that does not react now.
    game.step();
    Button* resume = Button::find(game.scene(), "ContinueButton");
    ASSERT_TRUE(resume);
    resume->interactable = false;
    const auto at = Button::screenCentre(game.scene(), "ContinueButton");
    ASSERT_TRUE(at);
    // Press and release get a frame each and go in by screen position, unlike click() above, which
    // calls the button directly.
    game.press(*at);
    game.step();
    game.release();
    game.step();
    EXPECT_EQ(game.count("ClickOff"), 1);
    EXPECT_EQ(game.count("Click"), 1);
}

// The whole path: a run that ends at the first obstacle, mixed as `sim --audio-out` mixes it.
TEST(RunSounds, ADeathDucksAndFadesTheMusicRatherThanCuttingIt) {
    TempDir dir;
    SimOptions o;
    o.seconds = 12;
    o.audioOut = dir.path() + "/death.wav";
    o.audioParts = true;
    o.potatoes = 0;
    Session session(o);
    while (session.step()) {}
    const SdlMixdown& mix = *session.mixdown();
    const auto death = std::find_if(mix.shots().begin(), mix.shots().end(), [](const auto& s) { return s.clip == "Death"; });
    ASSERT_NE(death, mix.shots().end()) << "the run ended in a death";
    // Levels are taken from the music alone, so the sting cannot cover up the dip.
    const std::vector<std::int16_t>& music = mix.music();
    // Mean power of both channels over a window given in seconds from the sting's first frame, in
    // decibels below full scale. A steady sample of 3277 is 0.1 of full scale, so its power is
    // 0.01 and the result -20.
    auto levelDb = [&](double from, double to) {
        const auto at = [&](double s) { return size_t(std::max(0.0, double(death->frame) + s * mixformat::kRate)); };
        double sum = 0;
        size_t n = 0;
        for (size_t f = at(from); f < at(to) && 2 * f + 1 < music.size(); ++f, ++n)
            sum += std::pow(music[2 * f] / 32768.0, 2) + std::pow(music[2 * f + 1] / 32768.0, 2);
        // The tiny addend keeps the logarithm finite: pure silence reads -300. The sum holds two
        // samples a frame, hence 2 * n.
        return 10 * std::log10(sum / double(std::max<size_t>(1, 2 * n)) + 1e-30);
    };
    // Ends 0.05 s before the sting, so that the start of the dip stays out of the reference level.
    const double before = levelDb(-0.6, -0.05);
    ASSERT_GT(before, -40) << "music under the run";
    const double ducked = levelDb(0.06, 0.16);
    // A drop of 3 dB is half the power.
    EXPECT_LT(ducked, before - 3) << "ducked under the sting";
    EXPECT_GT(ducked, before - 20) << "not cut";
    EXPECT_GT(levelDb(0.25, 0.3), before - 40) << "still fading";
    EXPECT_LT(levelDb(1.0, 1.5), before - 50) << "gone within a second";
}
