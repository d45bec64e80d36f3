// Pickups in the run scene, with the real controller, its timers and the sound manager.
#include "support/HeadlessGame.h"

#include "pickups/Catalogue.h"
#include "pickups/itemAbsorb.h"
#include "platform/core/Stats.h"
#include "platform/runtime/Animation.h"
#include "run/RunTuning.h"

namespace {

// Counts the trigger entries reported to its own object. It exists for the probe below, which only
// needs to know whether a callback arrives at all.
class EnterCounter : public Behaviour {
public:
    int entered = 0;

protected:
    void OnTriggerEnter(Collider&) override { ++entered; }
};

// Whether the collision world reports trigger overlaps (it is being built while these tests are written).
bool triggersReady() {
    // The probe runs once per process and its answer is kept. It uses an engine of its own, with a
    // box and a sphere that overlap at the origin from the start, so a working collision world
    // must report an entry within the two steps.
    static const bool ready = [] {
        Engine probe;
        GameObject& volume = probe.scene().create("Volume");
        volume.add<BoxCollider>(Vector3(2), Vector3(0), true);
        EnterCounter& counter = volume.add<EnterCounter>();
        probe.scene().create("Inside").add<SphereCollider>(0.5f, Vector3(0), true);
        probe.step(0.02f);
        probe.step(0.02f);
        return counter.entered > 0;
    }();
    return ready;
}
// Has to be a macro: GTEST_SKIP returns from the function it stands in, so a helper function would
// end only itself and the test would run on.
#define REQUIRE_TRIGGERS() \
    if (!triggersReady()) GTEST_SKIP() << "needs trigger callbacks from the collision world"

// A coin as the track carries it: a small trigger and a spin clip.
GameObject& placeCoin(Scene& scene, Vector3 at) {
    GameObject& coin = scene.create("Coin").withTag("Coin");
    coin.setPosition(at);
    coin.add<SphereCollider>(0.4f, Vector3(0), true);
    auto spin = std::make_shared<AnimationClip>();
    spin->name = "Spin";
    // One full turn about the y axis in one second. The tests ask for this clip by its name,
    // "Spin".
    spin->curves.push_back({"", AnimationCurve::Property::Rotation, {{0, {0, 0, 0}}, {1, {0, 360, 0}}}});
    coin.add<Animation>(std::vector<std::shared_ptr<const AnimationClip>>{spin});
    return coin;
}

// Steps the game once on construction, before a test first asks for the absorber. Pickups are then
// handed over by direct call instead of by running into them.
struct RunWithPickups : HeadlessGame {
    RunWithPickups() {
        hover();
        step();
    }
    itemAbsorb& absorb() { return *scene().findObjectOfType<itemAbsorb>(); }
    // Calls the absorber's trigger handler itself, so tests that use it do not depend on the
    // collision world and need no REQUIRE_TRIGGERS.
    void give(const std::string& tag) {
        GameObject& p = scene().create(tag).withTag(tag);
        p.setPosition(absorb().gameObject().position());
        ComponentAccess::triggerEnter(absorb(), p.add<SphereCollider>(0.5f, Vector3{0, 0, 0}, true));
    }
};

}  // namespace

TEST(RunScenePickups, EachKindPlaysItsSound) {
    RunWithPickups game;
    struct Case {
        const char* tag;
        const char* sound;
    };
    for (Case c : {Case{"Coin", "Coin"}, Case{"Magnet", "Power"}, Case{"Plane", "Power"}, Case{"Sword", "Item"},
                   Case{"Potato", "Life"}}) {
        const int before = game.played(c.sound);
        game.give(c.tag);
        EXPECT_EQ(game.played(c.sound), before + 1) << c.tag;
    }
    ProtectedPrefs::SetInt("Eggs", 39);
    const int pushes = game.played("Push");
    game.give("Egg");
    game.give("GoldPack");  // no sound of its own, only the pop-up's
    EXPECT_EQ(game.played("Push"), pushes + 2);
    // The coin and the bag.
    EXPECT_EQ(GameFlags::coin, tuning::coinValue + pickupType("GoldPack").reward.coins);
}

TEST(RunScenePickups, ARepeatMagnetLengthensTheControllersTimerAndItsEntryGoesWithIt) {
    RunWithPickups game;
    ASSERT_EQ(RunState::magnetTime, 10);  // no upgrade bought
    game.give("Magnet");
    game.run(seconds(3));
    game.give("Magnet");
    EXPECT_NEAR(RunState::cM, -7, 0.02);
    Ref<GameObject> entry = game.absorb().mPanel;
    ASSERT_TRUE(entry);

    const int frames = game.stepUntil([] { return !RunState::iMagnet; }, seconds(30));
    EXPECT_NEAR(frames / 60.0, 17, 0.05);
    if (entry) game.step();  // that frame's HUD step may have come before the controller's
    EXPECT_FALSE(entry);
    EXPECT_EQ(game.absorb().pwList->children().size(), 0u);
}

TEST(RunScenePickups, TheRunnerTakesTheCoinsOfItsOwnLaneAndSpinsEveryCoinAhead) {
    REQUIRE_COLLISIONS();
    REQUIRE_TRIGGERS();
    HeadlessGame game;
    game.step();
    Ref<GameObject> own = placeCoin(game.scene(), {0, 0.8f, 20});
    Ref<GameObject> next = placeCoin(game.scene(), {2, 0.8f, 20});
    // A kind whose mission has paid out vanishes from the track; one still being collected is taken.
    ProtectedPrefs::SetInt("pg", 1);
    GameObject& pig = game.scene().create("Pig").withTag("Pig");
    pig.setPosition({0, 0.8f, 15});
    pig.add<SphereCollider>(0.4f, Vector3(0), true);
    GameObject& egg = game.scene().create("Egg").withTag("Egg");
    egg.setPosition({0, 0.8f, 17});
    egg.add<SphereCollider>(0.4f, Vector3(0), true);
    game.step();
    EXPECT_FALSE(pig.activeSelf());
    EXPECT_TRUE(next->get<Animation>()->IsPlaying("Spin"));  // entered the look-ahead at once
    EXPECT_TRUE(own->get<Animation>()->IsPlaying("Spin"));
    game.stepUntil([&] { return game.player().position().z > 24; }, seconds(10));
    EXPECT_FALSE(own);
    EXPECT_TRUE(next);
    EXPECT_EQ(Stats::get("pickup.Coin"), 1);  // one coin taken
    EXPECT_EQ(GameFlags::coin, tuning::coinValue);
    EXPECT_EQ(ProtectedPrefs::GetInt("Pigs"), 0);
    EXPECT_EQ(ProtectedPrefs::GetInt("Eggs"), 1);
}

TEST(RunScenePickups, TheMagnetBringsACoinOfTheNextLaneWithinReach) {
    REQUIRE_COLLISIONS();
    REQUIRE_TRIGGERS();
    HeadlessGame game;
    game.step();
    RunState::iMagnet = true;
    Ref<GameObject> coin = placeCoin(game.scene(), {2, 0.8f, 30});
    game.stepUntil([&] { return game.player().position().z > 34; }, seconds(10));
    EXPECT_FALSE(coin);
    EXPECT_EQ(Stats::get("pickup.Coin"), 1);  // one coin taken
    EXPECT_EQ(GameFlags::coin, tuning::coinValue);
}
