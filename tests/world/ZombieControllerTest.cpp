// The chasing zombie: how far behind it runs in each state, how it trails lane changes and jumps,
// and when it growls.
#include "world/ZombieController.h"

#include "WorldTestSupport.h"
#include "flow/AudiosManager.h"
#include "meta/ProtectedPrefs.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/sound/Audio.h"

#include <algorithm>

namespace {

// The clip carries only a name, which is enough because the tests look animation states up by
// name.
std::shared_ptr<const AnimationClip> clip(const char* name) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    return c;
}

// The fixture wires up a small chase by hand: a tagged player, a zombie with two named clips, a
// child renderer that stands for its visible body, and a sound manager with one clip. Tests steer
// it by writing the RunState flags and the player's position, then stepping the engine and reading
// back the zombie.
class ZombieTest : public WorldTest {
protected:
    void SetUp() override {
        // The base class goes first so the shared state is reset before any object is created.
        WorldTest::SetUp();
        ProtectedPrefs::DeleteAll();
        player = &e.scene().create("Player").withTag("Player");
        zombie = &e.scene().create("Zombie");
        anim = &zombie->add<Animation>(std::vector{clip("ZombieRun"), clip("ZombieAttack")});
        controller = &zombie->add<ZombieController>();
        body = &e.scene().create("Body", zombie).add<MeshRenderer>();
        controller->meshZombie = body;

        // A sound manager that knows the growl.
        GameObject& sound = e.scene().create("AudiosManager");
        auto& music = sound.add<AudioSource>();
        auto& manager = sound.add<AudiosManager>();
        manager.sourcebg = &music;
        auto growl = std::make_shared<AudioClip>();
        growl->name = "Zomb";
        manager.musicClips = {{growl, "Zomb", 1}};
    }
    void run(float seconds) {
        // Rounding to the nearest frame matters for the timing tests: 1.18 seconds is 70.8 frames
        // and runs as 71.
        const int frames = int(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) e.step(kFrame);
    }
    long growls() const {
        const auto& played = const_cast<Engine&>(e).audio().played;
        return std::count_if(played.begin(), played.end(), [](const AudioOut::Played& p) { return p.clip == "Zomb"; });
    }
    // Whether the sound manager of this build plays what it is asked to (call before the first frame).
    bool soundPlays() {
        // The static makes the probe run once per process, and later tests reuse its answer.
        static const bool plays = probeSound();
        // The probe runs an engine and a frame of its own, so the current engine and the clock are
        // set back for this fixture, whether or not the probe ran on this call.
        Engine::current = &e;
        Time::reset();
        return plays;
    }
    static bool probeSound() {
        Engine probe;
        GameObject& o = probe.scene().create("AudiosManager");
        auto& m = o.add<AudiosManager>();
        m.sourcebg = &o.add<AudioSource>();
        auto c = std::make_shared<AudioClip>();
        c->name = "Zomb";
        m.musicClips = {{c, "Zomb", 1}};
        probe.step(kFrame);
        m.PlayingSound("Zomb");
        const bool plays = !probe.audio().played.empty();
        // The probe's manager dies with its engine on return, so the shared pointer to it must not
        // outlive this function.
        AudiosManager::instance = nullptr;
        return plays;
    }

    Engine e;
    GameObject* player = nullptr;
    GameObject* zombie = nullptr;
    Animation* anim = nullptr;
    ZombieController* controller = nullptr;
    MeshRenderer* body = nullptr;
};

}  // namespace

TEST_F(ZombieTest, RunsExactlyItsDistanceBehindInEachState) {
    struct Case {
        const char* what;
        bool die, jump, fly, plane, follow;
        float behind;
        bool drawn;
        const char* clip;
    };
    // The rows show which flag wins. Flight or a plane hides the zombie 5 units back even while it
    // follows, and a death in mid-jump keeps the chasing or hidden state; the attack needs a death
    // on the ground.
    const Case cases[] = {
        {"chasing", false, false, false, false, true, -1.5f, true, "ZombieRun"},
        {"left behind", false, false, false, false, false, -5, false, "ZombieRun"},
        {"dead on the ground", true, false, false, false, false, -1.7f, true, "ZombieAttack"},
        {"dead mid-jump while chased", true, true, false, false, true, -1.5f, true, "ZombieRun"},
        {"dead mid-jump, not chased", true, true, false, false, false, -5, false, "ZombieRun"},
        {"dead in flight", true, false, true, false, true, -5, false, "ZombieRun"},
        {"flying while chased", false, false, true, false, true, -5, false, "ZombieRun"},
        {"plane while chased", false, false, false, true, true, -5, false, "ZombieRun"},
    };
    e.step(kFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunState::iDie = c.die;
        RunState::iJump = c.jump;
        RunState::iFly = c.fly;
        RunState::iPlane = c.plane;
        RunState::zombieFollow = c.follow;
        // For the chase, 10.3 must give 8.8. These values have no exact binary form, so exact
        // equality holds only if the distance is added to the player's z afresh, not built up over
        // frames.
        for (float z : {10.3f, 10.9f, 11.45f}) {
            player->setPosition({0, 0, z});
            e.step(kFrame);
            EXPECT_EQ(zombie->position().z, z + c.behind);
        }
        EXPECT_EQ(body->enabled(), c.drawn);
        EXPECT_TRUE(anim->IsPlaying(c.clip));
    }
    EXPECT_FLOAT_EQ(anim->state("ZombieRun")->speed, 1);
    // The follow flag is still set from the last row, so this is a death on the ground during a
    // chase, and the attack clip runs at its slower speed.
    RunState::iDie = true;
    RunState::iJump = RunState::iFly = RunState::iPlane = false;
    e.step(kFrame);
    EXPECT_FLOAT_EQ(anim->state("ZombieAttack")->speed, 0.65f);
}

TEST_F(ZombieTest, TrailsSidewaysAndUpwardsButNotBelowTheStreet) {
    e.step(kFrame);
    player->setPosition({2, 1, 0});
    e.step(kFrame);
    // One frame closes 5/60 of the gap: 2 units sideways gives about 0.167 and 1 unit up about
    // 0.083.
    EXPECT_NEAR(zombie->position().x, 2 * 5 * kFrame, 1e-5);
    EXPECT_NEAR(zombie->position().y, 1 * 5 * kFrame, 1e-5);
    run(2);
    EXPECT_NEAR(zombie->position().x, 2, 1e-3);

    const Vector3 before = zombie->position();
    player->setPosition({0, -1.5f, 30});
    run(0.5f);
    // With the player below the street the zombie freezes on all axes, even though the player is
    // also 30 units further on.
    EXPECT_EQ(zombie->position(), before);
}

TEST_F(ZombieTest, GrowlsOncePerChaseAfterTheStartUpGrace) {
    if (!soundPlays()) GTEST_SKIP() << "the sound manager plays nothing in this build yet";
    // The 71 frames end at about 1.183 seconds, still inside the grace, and the next 6 reach about
    // 1.283, past its end. No flag is set, as the reset state already counts as a chase.
    run(1.18f);
    EXPECT_EQ(growls(), 0);
    run(0.1f);
    EXPECT_EQ(growls(), 1);
    run(2);
    EXPECT_EQ(growls(), 1);

    // Hiding re-arms it: a flight, then the chase again.
    RunState::iFly = true;
    run(0.5f);
    RunState::iFly = false;
    run(0.5f);
    // The grace does not start again for a later chase, so half a second is enough for the next
    // growl.
    EXPECT_EQ(growls(), 2);
    RunState::zombieFollow = false;
    run(0.5f);
    RunState::zombieFollow = true;
    run(0.5f);
    EXPECT_EQ(growls(), 3);
}

TEST_F(ZombieTest, AChaseThatStartsDuringTheGraceGrowlsWhenItEnds) {
    if (!soundPlays()) GTEST_SKIP() << "the sound manager plays nothing in this build yet";
    RunState::zombieFollow = false;
    run(0.5f);
    RunState::zombieFollow = true;
    // The chase starts at 0.5 seconds and this stops at 1.1, still silent. The next 12 frames
    // reach 1.3, so the grace counts from the start of the run, and the growl is delayed, not
    // lost.
    run(0.6f);
    EXPECT_EQ(growls(), 0);
    run(0.2f);
    EXPECT_EQ(growls(), 1);
}

TEST_F(ZombieTest, WithoutPlayerOrSoundManagerItOnlyChangesState) {
    // The tag and the manager go before the first frame, so the controller never meets either. Two
    // seconds lasts beyond the grace, which takes the run past the moment a growl would be due.
    player->setTag("Untagged");
    e.scene().destroy(e.scene().findByName("AudiosManager"));
    run(2);
    EXPECT_EQ(zombie->position(), Vector3(0, 0, 0));
    EXPECT_TRUE(body->enabled());
}
