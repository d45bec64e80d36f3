// The camera follow and the camera shake.
#include "run/CameraPos.h"
#include "run/CameraShake.h"

#include "../world/WorldTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Time.h"

#include <cmath>

namespace {

class CameraTest : public WorldTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, before objects are added to the scene.
        WorldTest::SetUp();
        player = &e.scene().create("Player").withTag("Player");
        rig = &e.scene().create("CameraRig");
        follow = &rig->add<CameraPos>();
        camera = &e.scene().create("Camera", rig);
        camera->setLocalPosition({0.5f, 0.25f, -0.125f});
        camera->add<CameraShake>();
    }
    void run(float seconds) {
        // Rounds to the nearest frame, because a quotient that lands just under a whole number
        // would lose a frame if it were cut off.
        const int frames = int(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) e.step(kFrame);
    }
    Engine e;
    GameObject* player = nullptr;
    GameObject* rig = nullptr;
    CameraPos* follow = nullptr;
    GameObject* camera = nullptr;
};

// Must match the local position given in SetUp. It is not zero, so a return to the centre differs
// from a reset to the origin, and its parts are exact in binary, which suits the exact comparisons
// below.
const Vector3 kCentre{0.5f, 0.25f, -0.125f};

}  // namespace

TEST_F(CameraTest, FollowsExactlyFiveBehindAndLagsSidewaysAndUpwards) {
    e.step(kFrame);
    EXPECT_EQ(Time::targetFrameRate, 60);
    EXPECT_EQ(Time::vSyncCount, 0);
    const Vector3 before = rig->position();
    player->setPosition({2, 0, 7.3f});
    e.step(kFrame);
    // Each frame closes 4 * kFrame of the sideways gap and 3 * kFrame of the gap to height 2.6. At
    // 60 frames a second, a gap of 2 shrinks by about 0.133 in the first frame.
    EXPECT_NEAR(rig->position().x, before.x + (2 - before.x) * 4 * kFrame, 1e-5);
    EXPECT_NEAR(rig->position().y, before.y + (2.6f - before.y) * 3 * kFrame, 1e-5);
    for (int i = 0; i < 90; ++i) {
        player->setPosition(player->position() + Vector3(0, 0, 0.37f));
        e.step(kFrame);
        // Compared exactly while the player moves: depth has no easing, so even one frame of lag
        // would fail here.
        EXPECT_EQ(rig->position().z, player->position().z + -5.0f);
    }
    EXPECT_NEAR(rig->position().x, 2, 0.01f);
    EXPECT_NEAR(rig->position().y, 2.6f, 0.05f);
}

TEST_F(CameraTest, EasesItsPitchToTheSetAngle) {
    e.step(kFrame);
    // The pitch starts at 0 and closes 2 * kFrame of the gap to 20 degrees, about 0.67 degrees in
    // the first frame.
    EXPECT_NEAR(rig->eulerAngles().x, 20 * 2 * kFrame, 1e-3);
    run(5);
    EXPECT_NEAR(rig->eulerAngles().x, 20, 0.01f);
    EXPECT_NEAR(rig->eulerAngles().y, 0, 1e-3);
}

TEST_F(CameraTest, StaysPutWhilePausedOrWithoutPlayer) {
    run(1);
    const Vector3 before = rig->position();
    GameFlags::pause = true;
    player->setPosition({2, 3, 40});
    run(0.5f);
    EXPECT_EQ(rig->position(), before);
    GameFlags::pause = false;
    // Both the tag and the stored target go, so that the player cannot be found again by its tag.
    player->setTag("Untagged");
    follow->target = nullptr;
    run(0.5f);
    EXPECT_EQ(rig->position(), before);
}

TEST_F(CameraTest, AnXZShakeJittersWithinAFadingBoundAndLeavesHeightAlone) {
    e.step(kFrame);
    CameraShake::Shake(2, 0.07f, CameraShake::ShakeMode::XZ);
    // A camera that stood still would also keep within the bound, so these prove that it did shake
    // on both axes.
    bool movedX = false, movedZ = false;
    // 2 s of frames, and one more for the rounding of the summed frame times.
    for (int i = 0; i < 121; ++i) {
        e.step(kFrame);
        const Vector3 off = camera->localPosition() - kCentre;
        EXPECT_EQ(camera->localPosition().y, kCentre.y);
        // The bound holds for the combined offset, not for each axis alone, and shrinks with
        // progress: halfway through it is 0.035.
        EXPECT_LE(std::hypot(off.x, off.z), 0.07f * (1 - CameraShake::percentComplete) + 1e-6f);
        movedX |= off.x != 0;
        movedZ |= off.z != 0;
    }
    EXPECT_TRUE(movedX);
    EXPECT_TRUE(movedZ);
    EXPECT_EQ(CameraShake::percentComplete, 1);
    EXPECT_EQ(camera->localPosition(), kCentre);
    run(0.5f);
    EXPECT_EQ(camera->localPosition(), kCentre);
}

TEST_F(CameraTest, ARestartedShakeKeepsItsCentre) {
    e.step(kFrame);
    CameraShake::Shake(2, 0.5f);
    EXPECT_EQ(CameraShake::_mode, CameraShake::ShakeMode::XYZ);
    run(0.5f);
    // The restart must happen while the camera is off its centre; otherwise taking the current
    // position as the new centre would go unnoticed.
    ASSERT_NE(camera->localPosition(), kCentre);
    CameraShake::Shake(1, 0.3f, CameraShake::ShakeMode::ONLY_Y);
    EXPECT_EQ(CameraShake::originalPosition, kCentre);
    EXPECT_EQ(CameraShake::_elapsed, 0);
    e.step(kFrame);
    // The sideways offset left by the XYZ shake is gone after one frame of ONLY_Y.
    EXPECT_EQ(camera->localPosition().x, kCentre.x);
    run(1);
    EXPECT_EQ(camera->localPosition(), kCentre);
}

TEST_F(CameraTest, AShakeWaitsWhileThePlayerIsDeadPausedOrRiding) {
    bool* const flags[] = {&RunState::iDie, &GameFlags::pause, &RunState::iFly, &RunState::iPlane};
    e.step(kFrame);
    for (bool* flag : flags) {
        CameraShake::Shake(1, 0.2f);
        run(0.3f);
        const Vector3 held = camera->localPosition();
        const float elapsed = CameraShake::_elapsed;
        *flag = true;
        // The wait is longer than the whole one-second shake, so it would finish here if held time
        // counted.
        run(2);
        EXPECT_EQ(camera->localPosition(), held);
        EXPECT_EQ(CameraShake::_elapsed, elapsed);
        *flag = false;
        // Live time is now 0.3 + 0.5 = 0.8 s, short of the end; the next 0.3 s passes it.
        run(0.5f);
        EXPECT_LT(CameraShake::percentComplete, 1);
        run(0.3f);
        EXPECT_EQ(CameraShake::percentComplete, 1);
        EXPECT_EQ(camera->localPosition(), kCentre);
    }
}

TEST_F(CameraTest, AShakeFrozenByADeathDoesNotCarryIntoTheNextRun) {
    e.step(kFrame);
    CameraShake::Shake(2, 0.07f, CameraShake::ShakeMode::XZ);
    run(0.3f);
    RunState::iDie = true;
    run(0.5f);
    ASSERT_LT(CameraShake::percentComplete, 1);

    // The next run: a new camera, a live runner.
    e.scene().destroy(camera);
    GameObject& next = e.scene().create("Camera", rig);
    next.setLocalPosition(kCentre);
    next.add<CameraShake>();
    RunState::iDie = false;
    // Only 1.3 s of the 2 s shake would have run by now, so a finished shake and a centred camera
    // mean it was dropped, not played out.
    run(1);
    EXPECT_EQ(next.localPosition(), kCentre);
    EXPECT_EQ(CameraShake::percentComplete, 1);
}

TEST_F(CameraTest, AModeOutsideTheListMovesNothing) {
    e.step(kFrame);
    CameraShake::Shake(1, 0.5f, static_cast<CameraShake::ShakeMode>(9));
    run(0.5f);
    // Time still counts for an unknown mode, so such a shake ends like the others.
    EXPECT_GT(CameraShake::percentComplete, 0.4f);
    EXPECT_EQ(camera->localPosition(), kCentre);
}

TEST(CameraShakeBeforeStart, ARequestWithNoCameraDoesNothing) {
    // The shake's state is static and outlives a test, and no fixture is used here, so it is
    // cleared by hand.
    CameraShake::resetClassState();
    CameraShake::Shake(2, 0.07f, CameraShake::ShakeMode::XZ);
    EXPECT_EQ(CameraShake::_time, 0);
    EXPECT_EQ(CameraShake::percentComplete, 1);

    Engine e;
    GameObject& cam = e.scene().create("Camera");
    cam.add<CameraShake>();
    // Half a second is well within the 2 s asked for, so a request kept for a later camera would
    // show as movement.
    for (int i = 0; i < 30; ++i) e.step(kFrame);
    EXPECT_EQ(cam.localPosition(), Vector3(0, 0, 0));
}
