// The animation state machine on a bare object whose 21 clips all last one second, so a follow-up's
// threshold reads directly as the seconds it takes.
#include "support/HeadlessGame.h"

namespace {

using AM = AnimationManager;
using Handle = AM::AnimationHandle;

// Pointers to members let the Rig fill the sets in one loop and let a test name a set without
// holding a manager. The position here gives the clip its name, so idleAnimation gets clip0 and
// dieAnimation clip20.
constexpr AM::AnimationSet AM::*kSets[] = {&AM::idleAnimation,       &AM::idleAnimation2,     &AM::selectAnimation,
                                           &AM::runAnimation,        &AM::turnLeftAnimation,  &AM::turnRightAnimation,
                                           &AM::rollAnimation,       &AM::jumpStartAnimation, &AM::jumpStartAnimation2,
                                           &AM::jumpLoopAnimation,   &AM::jumpEndAnimation,   &AM::flyAnimation,
                                           &AM::flyUpAnimation,      &AM::flyLeftAnimation,   &AM::flyRightAnimation,
                                           &AM::planeAnimation,      &AM::planeUpAnimation,   &AM::planeLeftAnimation,
                                           &AM::planeRightAnimation, &AM::lavaAnimation,      &AM::dieAnimation};

// Builds one object with a manager and its clips, and runs the first frame, so a test starts with
// a state already chosen. The two pointers refer to components in the engine's scene and are good
// only as long as the Rig is.
struct Rig {
    Engine engine;
    AnimationManager* am = nullptr;
    Animation* clips = nullptr;
    static constexpr float dt = 1.0f / 60;

    explicit Rig(bool menu = false) {
        resetGameState();
        GameObject& obj = engine.scene().create("Runner");
        am = &obj.add<AnimationManager>();
        clips = &obj.add<Animation>();
        int n = 0;
        for (auto set : kSets) {
            auto clip = std::make_shared<AnimationClip>();
            // The names must differ, because clip() finds a playing state by its clip's name.
            clip->name = "clip" + std::to_string(n++);
            clip->length = 1;
            clip->wrapMode = WrapMode::ClampForever;
            clips->addClip(clip);
            am->*set = {clip, 1};
        }
        // The flag has to be in place before the object is flushed and stepped, since the start
        // state, Run or Idle2, depends on it.
        am->isMenu = menu;
        engine.scene().flushCreated();
        step();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Dereferences the set's clip unchecked, so it must not be used on a set whose animation was
    // nulled.
    AnimationState& clip(AM::AnimationSet AM::*set) { return *clips->state((am->*set).animation->name); }
    // Seconds until the state becomes `to`; -1 within 5 s it does not.
    double secondsUntil(Handle to) {
        // Each pass steps before it looks, so a change in the first frame returns one dt and not
        // 0; 300 passes of 1/60 s make the 5 s limit.
        for (int i = 1; i <= 300; ++i) {
            step();
            if (am->animationState == to) return i * dt;
        }
        return -1;
    }
};

}  // namespace

TEST(AnimationManager, StartsRunningOrIdlingInTheMenu) {
    EXPECT_EQ(Rig().am->animationState, &AM::Run);
    EXPECT_EQ(Rig(true).am->animationState, &AM::Idle2);
}

TEST(AnimationManager, FollowUpsComeWhenTheClipIsNearlyThrough) {
    struct Case {
        const char* name;
        Handle from, to;
        // They decide where a jump start leads: JumpStart2 goes to JumpLoop with iJump and to
        // JumpEnd without it, while the JumpStart row that reaches JumpLoop has both set.
        bool iJump, doubleJump;
        double at;  // seconds into the one-second clip
    };
    const Case cases[] = {
        {"ground jump, jumping", &AM::JumpStart2, &AM::JumpLoop, true, false, 0.9},
        {"ground jump, landed", &AM::JumpStart2, &AM::JumpEnd, false, false, 0.95},
        {"boots jump, second in the air", &AM::JumpStart, &AM::JumpLoop, true, true, 0.9},
        {"boots jump, first", &AM::JumpStart, &AM::JumpEnd, false, true, 0.95},
        {"boots over, still jumping", &AM::JumpStart, &AM::JumpEnd, true, false, 0.95},
        {"jump loop", &AM::JumpLoop, &AM::JumpEnd, true, false, 0.95},
        {"jump end", &AM::JumpEnd, &AM::Run, false, false, 0.9},
        {"turn left", &AM::TurnLeft, &AM::Run, false, false, 0.95},
        {"turn right", &AM::TurnRight, &AM::Run, false, false, 0.95},
        {"fly take-off", &AM::FlyUp, &AM::Fly, false, false, 0.95},
        {"fly left", &AM::FlyLeft, &AM::Fly, false, false, 0.95},
        {"fly right", &AM::FlyRight, &AM::Fly, false, false, 0.95},
        {"plane take-off", &AM::PlaneUp, &AM::Plane, false, false, 0.95},
        {"plane left", &AM::PlaneLeft, &AM::Plane, false, false, 0.95},
        {"plane right", &AM::PlaneRight, &AM::Plane, false, false, 0.95},
        {"menu idle", &AM::Idle2, &AM::Idle, false, false, 0.95},
        {"menu select", &AM::Select, &AM::Idle, false, false, 0.99},
    };
    // The check allows one frame either side of at + dt, plus a little for rounding. A threshold
    // of 0.9 therefore accepts frames 54 to 56, 0.95 accepts 57 to 59 and 0.99 accepts 60 and 61,
    // so no two thresholds can be mistaken for each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Set after the Rig is built, because its constructor calls resetGameState().
        RunState::iJump = c.iJump;
        RunState::doubleJump = c.doubleJump;
        rig.am->animationState = c.from;
        // The clip starts at the next update and is read before that frame advances it.
        EXPECT_NEAR(rig.secondsUntil(c.to), c.at + Rig::dt, 1.01 * Rig::dt);
    }
}

TEST(AnimationManager, StatesWithoutFollowUpHold) {
    for (Handle h : {&AM::Idle, &AM::Run, &AM::Roll, &AM::Die, &AM::Lava, &AM::Fly, &AM::Plane}) {
        Rig rig;
        rig.am->animationState = h;
        // 180 frames are 3 s, three clip lengths and far beyond the latest follow-up threshold of
        // 0.99.
        rig.step(180);
        EXPECT_EQ(rig.am->animationState, h);
    }
}

TEST(AnimationManager, PlaybackSpeeds) {
    Rig rig;
    rig.am->runAnimation.speedAnimation = 0.5f;
    // The run clip's speed is the product of the set's speed and the run speed: 0.5 * 5 = 2.5.
    RunState::speed = 5;
    rig.step();
    EXPECT_FLOAT_EQ(rig.am->speed_Run, 2.5f);
    EXPECT_FLOAT_EQ(rig.clip(&AM::runAnimation).speed, 2.5f);

    // RunState::speed was set to 5 above, so a result of exactly 2 shows that flying takes the
    // set's speed without scaling it by the run speed.
    rig.am->flyAnimation.speedAnimation = 2;
    rig.am->animationState = &AM::Fly;
    rig.step();
    EXPECT_FLOAT_EQ(rig.am->speedFly, 2);
    EXPECT_FLOAT_EQ(rig.clip(&AM::flyAnimation).speed, 2);

    rig.am->planeAnimation.speedAnimation = 3;
    rig.am->animationState = &AM::Plane;
    rig.step();
    EXPECT_FLOAT_EQ(rig.clip(&AM::planeAnimation).speed, 3);

    // The jump start and jump end clips keep whatever speed they have.
    rig.am->jumpStartAnimation.speedAnimation = 4;
    // Both sets ask for 4, yet their clips must still read 1 after a frame in the state.
    rig.am->jumpEndAnimation.speedAnimation = 4;
    rig.am->animationState = &AM::JumpStart;
    rig.step();
    EXPECT_FLOAT_EQ(rig.clip(&AM::jumpStartAnimation).speed, 1);
    rig.am->animationState = &AM::JumpEnd;
    rig.step();
    EXPECT_FLOAT_EQ(rig.clip(&AM::jumpEndAnimation).speed, 1);

    // The other states give their clip its speed.
    rig.am->turnLeftAnimation.speedAnimation = 1.5f;
    rig.am->animationState = &AM::TurnLeft;
    rig.step();
    EXPECT_FLOAT_EQ(rig.clip(&AM::turnLeftAnimation).speed, 1.5f);
}

TEST(AnimationManager, RunKeepsTheRollOrDeathClipAndLavaPlaysNothingWhenDead) {
    Rig rig;
    rig.am->animationState = &AM::Roll;
    // The roll clip has to be started by its own state first; Run is then entered with iRoll set
    // and must leave it playing.
    rig.step();
    RunState::iRoll = true;
    rig.am->animationState = &AM::Run;
    // Ten frames are about 0.17 s, well inside the one-second roll clip, so it has no reason to
    // end by itself.
    rig.step(10);
    EXPECT_TRUE(rig.clips->IsPlaying(rig.am->rollAnimation.animation->name));
    EXPECT_FALSE(rig.clips->IsPlaying(rig.am->runAnimation.animation->name));

    rig.am->animationState = &AM::Die;
    rig.step();
    // Set only after the frame that starts the death clip, so that Lava finds that clip playing
    // and must not replace it.
    RunState::iDie = true;
    rig.am->animationState = &AM::Lava;
    rig.step(10);
    EXPECT_TRUE(rig.clips->IsPlaying(rig.am->dieAnimation.animation->name));
    EXPECT_FALSE(rig.clips->IsPlaying(rig.am->lavaAnimation.animation->name));
}

TEST(AnimationManager, PauseFreezesTheClipWhereItIs) {
    Rig rig;
    rig.am->animationState = &AM::TurnLeft;
    // A third of a second in, short of the 0.95 at which TurnLeft hands over to Run.
    rig.step(20);
    const float at = rig.clip(&AM::turnLeftAnimation).normalizedTime();
    GameFlags::pause = true;
    // If the clip ran on during these 60 frames it would reach 80 frames, about 1.33 s, and the
    // state would have changed to Run.
    rig.step(60);
    EXPECT_FALSE(rig.clips->enabled());
    EXPECT_FLOAT_EQ(rig.clip(&AM::turnLeftAnimation).normalizedTime(), at);
    EXPECT_EQ(rig.am->animationState, &AM::TurnLeft);
    GameFlags::pause = false;
    rig.step(2);
    EXPECT_TRUE(rig.clips->enabled());
    EXPECT_GT(rig.clip(&AM::turnLeftAnimation).normalizedTime(), at);
}

TEST(AnimationManager, NoStateNoClipsNoCrash) {
    Rig rig;
    // A null handle stands for having no state at all; the frames that follow only have to pass
    // without a crash.
    rig.am->animationState = nullptr;
    rig.step(5);
    rig.am->rollAnimation.animation = nullptr;  // a set without a clip plays nothing
    rig.am->animationState = &AM::Roll;
    rig.step(5);
    // The missing clip does not push the manager out of the state.
    EXPECT_EQ(rig.am->animationState, &AM::Roll);
}
