// The clip player: normalised time under each wrap mode, the play rules, freezing, and posing parts.
#include "platform/engine/Engine.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A clip of length 1 moving "Body" along x from 0 to 10.
std::shared_ptr<const AnimationClip> slide(std::string name, WrapMode wrap, float length = 1) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = wrap;
    // Linear keys make x a direct reading of the clip's position: x = 3 means 0.3 of the way
    // through.
    c->curves.push_back({"Body", AnimationCurve::Property::Position, {{0, {0, 0, 0}}, {length, {10, 0, 0}}}});
    return c;
}

// Members initialise in declaration order: the engine has to come first, since both object
// references are made from its scene.
struct Rig {
    Engine e;
    GameObject& root = e.scene().create("Runner");
    // The curves find this part by its name below the object that holds the player.
    GameObject& body = e.scene().create("Body", &root);
    Animation* anim = nullptr;

    explicit Rig(std::vector<std::shared_ptr<const AnimationClip>> clips) { anim = &root.add<Animation>(std::move(clips)); }
    void run(float seconds, float frame = 0.1f) {
        // The small margin absorbs rounding in the summed frame times, which could otherwise add a
        // frame: 2.3 seconds gives 23 frames of 0.1.
        for (float t = 0; t < seconds - 1e-4f; t += frame) e.step(frame);
    }
    // The clip must exist, as its state is dereferenced unchecked.
    float progress(const std::string& clip) { return anim->state(clip)->normalizedTime(); }
};

}  // namespace

TEST(Animation, NormalisedTimePoseAndEndUnderEachWrapMode) {
    struct Case {
        const char* what;
        WrapMode wrap;
        float speed, seconds;
        float normalised, bodyX;
        bool playing;
    };
    const Case cases[] = {
        {"loop, third pass", WrapMode::Loop, 1, 2.3f, 2.3f, 3, true},
        {"clamp holds its last pose", WrapMode::ClampForever, 1, 2.3f, 2.3f, 10, true},
        {"once, under way", WrapMode::Once, 1, 0.5f, 0.5f, 5, true},
        {"once stops at its end", WrapMode::Once, 1, 2.3f, 1, 10, false},
        {"speed 2 runs twice as fast", WrapMode::Loop, 2, 0.6f, 1.2f, 2, true},
        {"speed 0.5 runs half as fast", WrapMode::ClampForever, 0.5f, 1.2f, 0.6f, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig({slide("Slide", c.wrap)});
        // Set before Play, which must keep it.
        rig.anim->state("Slide")->speed = c.speed;
        ASSERT_TRUE(rig.anim->Play("Slide"));
        rig.run(c.seconds);
        // Loop and ClampForever count on past 1, while Once ends at exactly 1. Looping at 2.3
        // poses the fraction 0.3, so x = 3; clamping at 2.3 holds x = 10.
        EXPECT_NEAR(rig.progress("Slide"), c.normalised, 1e-4);
        EXPECT_NEAR(rig.body.localPosition().x, c.bodyX, 1e-3);
        EXPECT_EQ(rig.anim->IsPlaying("Slide"), c.playing);
        EXPECT_EQ(rig.anim->isPlaying(), c.playing);
    }
}

TEST(Animation, PlayContinuesAPlayingClipAndRestartsAStoppedOne) {
    Rig rig({slide("Run", WrapMode::Loop), slide("Jump", WrapMode::ClampForever)});
    // The first clip given becomes the default, which Play without a name starts.
    EXPECT_EQ(rig.anim->defaultClip, "Run");
    ASSERT_TRUE(rig.anim->Play());
    rig.run(0.4f);

    rig.anim->Play("Run");  // already playing: continues
    rig.run(0.2f);
    // 0.4 + 0.2: a restart would read 0.2 here.
    EXPECT_NEAR(rig.progress("Run"), 0.6f, 1e-4);

    rig.anim->Play("Jump");  // starts from 0; the other clip stops
    EXPECT_FALSE(rig.anim->IsPlaying("Run"));
    EXPECT_TRUE(rig.anim->IsPlaying("Jump"));
    rig.run(0.3f);
    EXPECT_NEAR(rig.progress("Jump"), 0.3f, 1e-4);
    // A clip stopped by another one is rewound, not paused.
    EXPECT_EQ(rig.progress("Run"), 0);

    rig.anim->Play("Run");  // stopped: starts again from 0
    rig.run(0.1f);
    EXPECT_NEAR(rig.progress("Run"), 0.1f, 1e-4);
    EXPECT_FALSE(rig.anim->IsPlaying("Jump"));

    EXPECT_FALSE(rig.anim->Play("Fly"));  // unknown: nothing changes
    EXPECT_TRUE(rig.anim->IsPlaying("Run"));

    rig.anim->Stop();
    EXPECT_FALSE(rig.anim->isPlaying());
    EXPECT_EQ(rig.progress("Run"), 0);
}

TEST(Animation, DisabledPlayerFreezesAndResumesWhereItStopped) {
    Rig rig({slide("Run", WrapMode::Loop)});
    rig.anim->Play("Run");
    rig.run(0.3f);
    rig.anim->setEnabled(false);
    rig.run(1.0f);
    EXPECT_NEAR(rig.progress("Run"), 0.3f, 1e-4);
    EXPECT_NEAR(rig.body.localPosition().x, 3, 1e-3);
    // Disabling pauses without stopping, so the clip still counts as playing.
    EXPECT_TRUE(rig.anim->IsPlaying("Run"));

    rig.anim->setEnabled(true);
    rig.run(0.2f);
    // Goes on from 0.3; the second spent disabled is not caught up.
    EXPECT_NEAR(rig.progress("Run"), 0.5f, 1e-4);
}

TEST(Animation, ScaledTimeDrivesTheClipAndTimeScaleZeroStopsIt) {
    Rig rig({slide("Run", WrapMode::Loop)});
    rig.anim->Play("Run");
    Time::timeScale = 0.5f;
    rig.run(0.4f);
    // 0.4 seconds of frames at half scale advance the clip by 0.2.
    EXPECT_NEAR(rig.progress("Run"), 0.2f, 1e-4);
    Time::timeScale = 0;
    rig.run(0.4f);
    EXPECT_NEAR(rig.progress("Run"), 0.2f, 1e-4);
    // The scale is static and outlives this rig, so it must go back to 1 for later tests. The
    // checks above are EXPECTs, which do not return early and skip this.
    Time::timeScale = 1;
}

TEST(Animation, PosesNestedPartsAndSkipsMissingOrDestroyedOnes) {
    Rig rig({});
    GameObject& arm = rig.e.scene().create("Arm", &rig.body);
    auto c = std::make_shared<AnimationClip>();
    c->name = "Wave";
    c->length = 2;
    // Key times are in seconds, not fractions of the length: the arm reaches 90 degrees at 1 in a
    // clip 2 long. Paths are relative to the player's object, and an empty one means that object
    // itself.
    c->curves = {
        {"Body/Arm", AnimationCurve::Property::Rotation, {{0, {0, 0, 0}}, {1, {0, 0, 90}}, {2, {0, 0, 0}}}},
        {"Body", AnimationCurve::Property::Scale, {{0, {1, 1, 1}}, {2, {2, 3, 4}}}},
        {"", AnimationCurve::Property::Position, {{0, {0, 0, 0}}, {2, {0, 4, 0}}}},
        {"Body/Tail", AnimationCurve::Property::Position, {{0, {9, 9, 9}}}},  // no such part
    };
    rig.anim->addClip(c);
    rig.anim->Play("Wave");
    rig.run(0.5f);
    EXPECT_NEAR(arm.localEulerAngles().z, 45, 1e-2);
    // A quarter of the clip has passed, so y is 1 + 2 * 0.25.
    EXPECT_NEAR(rig.body.localScale().y, 1.5f, 1e-4);
    EXPECT_NEAR(rig.root.localPosition().y, 1, 1e-4);

    // The clip keeps its curve for the arm, so playing on must skip a part that was there before.
    rig.e.scene().destroy(&arm);
    rig.run(1.0f);
    // At 1.5 of 2 seconds, z is 1 + 3 * 0.75: the other curves still pose their parts.
    EXPECT_NEAR(rig.body.localScale().z, 3.25f, 1e-4);
    EXPECT_NEAR(rig.progress("Wave"), 0.75f, 1e-4);
}

TEST(Animation, CurveEvaluationHoldsTheEndsAndInterpolatesBetweenKeys) {
    const AnimationCurve curve{"",
                               AnimationCurve::Property::Position,
                               {{0.5f, {2, 0, 0}}, {1.5f, {4, 0, 0}}, {1.5f, {8, 0, 0}}}};
    // Before the first key its value holds, with no extrapolation.
    EXPECT_EQ(curve.evaluate(0).x, 2);
    EXPECT_EQ(curve.evaluate(1).x, 3);
    EXPECT_EQ(curve.evaluate(1.5f).x, 8);  // a step: the later of two keys at one time
    EXPECT_EQ(curve.evaluate(9).x, 8);
    // A curve without keys has nothing to hold and gives zero.
    EXPECT_EQ(AnimationCurve{}.evaluate(1), Vector3(0));
}
