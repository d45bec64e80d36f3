// The small hazard and effect scripts: the stomping beast, the shield's obstacle clearing, spinning
// and self-removing effects, and animations that stop when the player dies.
#include "world/AnimPl.h"
#include "world/DestroyEffect.h"
#include "world/FX_Die.h"
#include "world/SetAnimationSpeed.h"
#include "world/ignoreColl.h"

#include "WorldTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace {

// Five seconds is longer than any test here runs after starting a clip, so a clip found stopped
// was stopped by a script and did not run out.
std::shared_ptr<const AnimationClip> clip(const char* name) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 5;
    return c;
}

// Rounding to whole frames matters because a quotient such as 47.9999 would lose a frame if it
// were cut off.
void run(Engine& e, float seconds) {
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.step(kFrame);
}

// The bystander has the same kind of collider as the player but not the tag, so a test can show
// that a hazard tells the two apart.
class HazardsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject& p = e.scene().create("Player").withTag("Player");
        playerVolume = &p.add<BoxCollider>();
        GameObject& o = e.scene().create("Bystander");
        otherVolume = &o.add<BoxCollider>();
        camera = &e.scene().create("Camera");
        camera->add<CameraShake>();
    }
    // A hazard whose beast plays `clipName` by default.
    AnimPl& hazard(const char* clipName) {
        GameObject& beast = e.scene().create("Beast");
        beastAnim = &beast.add<Animation>(std::vector{clip(clipName)});
        AnimPl& h = e.scene().create("Trigger").add<AnimPl>();
        // The beast is linked before the first frame runs, so the hazard already has it when it
        // starts.
        h.obj = &beast;
        e.step(kFrame);
        return h;
    }
    Engine e;
    Collider* playerVolume = nullptr;
    Collider* otherVolume = nullptr;
    GameObject* camera = nullptr;
    Animation* beastAnim = nullptr;
};

}  // namespace

TEST_F(HazardsTest, TheMammothStompsAndShakesTheCamera085sAfterThePlayerArrives) {
    AnimPl& h = hazard("Mamont");
    // The bystander goes first: once the player had started the clip, a wrong reaction to the
    // bystander would no longer show.
    ComponentAccess::triggerEnter(h, *otherVolume);
    EXPECT_FALSE(beastAnim->isPlaying());
    ComponentAccess::triggerEnter(h, *playerVolume);
    EXPECT_TRUE(beastAnim->IsPlaying("Mamont"));
    // The two runs bracket the delay: at 0.8 s percentComplete is still 1, which means no shake is
    // running, and at 0.9 s it has dropped below 1.
    run(e, 0.8f);
    EXPECT_EQ(CameraShake::percentComplete, 1);
    run(e, 0.1f);
    EXPECT_LT(CameraShake::percentComplete, 1);
    EXPECT_EQ(CameraShake::_time, 2);
    EXPECT_FLOAT_EQ(CameraShake::_power, 0.07f);
    EXPECT_EQ(CameraShake::_mode, CameraShake::ShakeMode::XZ);
}

TEST_F(HazardsTest, OtherHazardsOnlyAnimateAndEveryHazardStopsWhenThePlayerDies) {
    AnimPl& h = hazard("Swing");
    ComponentAccess::triggerEnter(h, *playerVolume);
    EXPECT_TRUE(beastAnim->IsPlaying("Swing"));
    // 1.5 s is well past the 0.85 s at which the mammoth shakes the camera, so a shake time still
    // at 0 means that this clip asks for none.
    run(e, 1.5f);
    EXPECT_EQ(CameraShake::_time, 0);
    RunState::iDie = true;
    e.step(kFrame);
    EXPECT_FALSE(beastAnim->isPlaying());
}

// With no beast linked, both the trigger and the player's death must pass without touching an
// animation; reaching the end without a shake is the result.
TEST_F(HazardsTest, AHazardWithoutAnimationIgnoresThePlayer) {
    AnimPl& h = e.scene().create("Trigger").add<AnimPl>();
    e.step(kFrame);
    ComponentAccess::triggerEnter(h, *playerVolume);
    RunState::iDie = true;
    run(e, 1);
    EXPECT_EQ(CameraShake::_time, 0);
}

TEST_F(HazardsTest, TheShieldClearsOnlyObstaclesAndOnlyWhileItRunsUnpaused) {
    struct Case {
        const char* tag;
        bool saveMe, pause, hidden;
    };
    const Case cases[] = {
        {"Obstracles", true, false, true}, {"Obstracles", false, false, false}, {"Obstracles", true, true, false},
        {"Floor", true, false, false},     {"Lava", true, false, false},        {"Coin", true, false, false},
    };
    // One clearing script serves all cases, while each case gets a new object to clear, so an
    // object hidden earlier cannot affect a later check.
    ignoreColl& clearing = e.scene().create("IgnoreColl").add<ignoreColl>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " SaveMe " << c.saveMe << " pause " << c.pause);
        GameObject& thing = e.scene().create("Thing").withTag(c.tag);
        Collider& volume = thing.add<BoxCollider>();
        e.step(kFrame);
        GameFlags::SaveMe = c.saveMe;
        GameFlags::pause = c.pause;
        // The event is handed over directly, without a physics contact, so the outcome depends
        // only on the tag and the two flags.
        ComponentAccess::triggerStay(clearing, volume);
        EXPECT_EQ(thing.activeSelf(), !c.hidden);
    }
}

TEST_F(HazardsTest, EffectsSpinSteadilyAndRemoveThemselves) {
    GameObject& fx = e.scene().create("Effect");
    fx.add<FX_Die>().rotation = {0, 90, 0};
    fx.add<DestroyEffect>().time = 0.5f;
    // The effect destroys itself during the test, so it is followed through a Ref rather than
    // through `fx`, which would dangle.
    Ref<GameObject> ref = &fx;
    run(e, 0.45f);
    // The lifetime of 0.5 s lies between the two looks at 0.45 s and 0.55 s. By the first the
    // effect has turned 90 * 0.45 = 40.5 degrees, and the assertion guards the read of its angles.
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ref->eulerAngles().y, 90 * 0.45f, 0.01f);
    run(e, 0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(HazardsTest, SetAnimationSpeedSlowsTheDefaultClipAndStopsItOnDeath) {
    GameObject& sign = e.scene().create("Sign");
    Animation& anim = sign.add<Animation>(std::vector{clip("SignSwing"), clip("Other")});
    // The animation is started by hand before the script is added, so that the final check sees a
    // playing clip stop and not one that never ran.
    anim.Play();
    sign.add<SetAnimationSpeed>();
    e.step(kFrame);
    // Only the state of the default clip is slowed to half speed; the second clip shows that the
    // script leaves the others at 1.
    EXPECT_FLOAT_EQ(anim.state("SignSwing")->speed, 0.5f);
    EXPECT_FLOAT_EQ(anim.state("Other")->speed, 1);
    RunState::iDie = true;
    e.step(kFrame);
    EXPECT_FALSE(anim.isPlaying());
}
