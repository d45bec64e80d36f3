/*
 * Drives the magnet by hand and checks how coins travel towards its pull point. A reported coin
 * starts a routine that moves it once straight away and once more in each later frame, by a fixed
 * share of the distance left. The routines share one target and one running flag on the magnet, so
 * a later coin redirects them and a coin that comes near ends them. The tests therefore count
 * moves, one for each report plus one for each routine in each frame, and raise the remaining
 * share to that power.
 */
#include "flow/GameFlags.h"
#include "pickups/Magnet.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A magnet without a volume of its own: only the test reports coins to it.
class MagnetPull : public ::testing::Test {
protected:
    // The run state and flags are static and outlive a test, so they are reset before anything is
    // built. The magnet gets one frame to start before the speed is set and it is switched on.
    void SetUp() override {
        RunState::resetClassState();
        GameFlags::resetFlags();
        GameObject& holder = scene().create("Magnet");
        GameObject& pullPoint = scene().create("MagnetAbsorbPos", &holder);
        pullPoint.setLocalPosition({0, 1, 0});
        magnet = &holder.add<Magnet>();
        magnet->magnetAbsorbPos = pullPoint;
        step();
        RunState::speed = 3.5f;
        RunState::iMagnet = true;
    }
    Scene& scene() { return engine.scene(); }
    void step() { engine.step(1.0f / 60); }
    Vector3 point() const { return magnet->magnetAbsorbPos->position(); }
    // The distance is along z, measured from the pull point and not from the magnet's own
    // position. A non-zero x makes the real distance longer: 30 ahead and 2 aside is the root of
    // 904, about 30.07.
    GameObject& coinAt(float distance, float x = 0) {
        GameObject& coin = scene().create("Coin").withTag("Coin");
        coin.setPosition(point() + Vector3(x, 0, distance));
        coin.add<SphereCollider>(0.4f, Vector3{0, 0, 0}, true);
        return coin;
    }
    GameObject& barrierAt(float distance) {
        GameObject& box = scene().create("Barrier").withTag("Obstracles");
        box.setPosition(point() + Vector3(0, 0, distance));
        box.add<BoxCollider>(Vector3(1));
        return box;
    }
    float distanceOf(const GameObject& o) const { return glm::length(o.position() - point()); }
    // Stands for one physics step in which the object is inside the volume, so calling it twice
    // without a frame between is two reports.
    void stay(GameObject& o) { ComponentAccess::triggerStay(*magnet, *o.get<Collider>()); }

    // One interpolation step at 60 frames a second and a speed of 3.5.
    static constexpr float kStep = 3.5f / 60;
    Engine engine;
    Magnet* magnet = nullptr;
};

}  // namespace

TEST_F(MagnetPull, StartsNoPullWhileOffPausedOrDead) {
    struct Case {
        bool on, paused, dead;
    };
    // The flags are set before the coin is reported, since it is the report that reads them. The
    // second case is both off and paused; the last two have the magnet on, so there the pause or
    // the death alone must stop the pull.
    for (Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, true, false}, Case{true, false, true}}) {
        RunState::iMagnet = c.on;
        GameFlags::pause = c.paused;
        RunState::iDie = c.dead;
        GameObject& coin = coinAt(20);
        stay(coin);
        EXPECT_EQ(scene().routineCount(), 0u);
        EXPECT_FALSE(magnet->isLoop);
        EXPECT_NEAR(distanceOf(coin), 20, 1e-4);
    }
}

TEST_F(MagnetPull, EachStepACoinStaysStartsOneMoreRoutineOnIt) {
    GameObject& coin = coinAt(30);
    GameObject& barrier = barrierAt(10);
    for (unsigned n = 1; n <= 3; ++n) {
        stay(coin);
        stay(barrier);  // only coins are pulled
        EXPECT_EQ(scene().routineCount(), n);
    }
    EXPECT_TRUE(magnet->isLoop);
    EXPECT_EQ(magnet->b.get(), coin.get<Collider>());
    EXPECT_NEAR(distanceOf(barrier), 10, 1e-4);

    // Each routine moved it once as it started and moves it once more in every frame.
    step();
    // Three starts and three routines in one frame make six moves: 30 * 0.94167^6 is about 20.92.
    // The scale closes in on 0.1 at a sixth of that rate, reaching about 0.949.
    EXPECT_NEAR(distanceOf(coin), 30 * std::pow(1 - kStep, 6.0f), 1e-3);
    EXPECT_NEAR(coin.localScale().x, 0.1f + 0.9f * std::pow(1 - kStep / 6, 6.0f), 1e-4);
}

TEST_F(MagnetPull, ALaterCoinBecomesTheTargetOfEveryRoutine) {
    GameObject& first = coinAt(30, -2);
    GameObject& second = coinAt(30, 2);
    stay(first);
    stay(first);
    // Taken before the second coin is reported, because that report already changes the target of
    // the two running routines.
    const Vector3 firstStop = first.position();
    const Vector3 firstScale = first.localScale();
    stay(second);
    step();
    EXPECT_EQ(first.position(), firstStop);
    EXPECT_EQ(first.localScale(), firstScale);  // left where it was, at its reduced size
    // One move at the start of the third routine and three in the frame make four, so about 30.07
    // shrinks to 23.64.
    EXPECT_NEAR(glm::length(second.position() - point()), std::sqrt(904.0f) * std::pow(1 - kStep, 4.0f), 1e-3);
}

TEST_F(MagnetPull, ACoinWithinFourUnitsEndsEveryRoutine) {
    GameObject& coin = coinAt(12);
    for (int i = 0; i < 4; ++i) stay(coin);
    int frames = 0;
    // Nineteen moves take 12 below 4. The four starts make the first four of them, so the flag
    // falls within a few frames; the cap of 100 keeps a pull that does not end from hanging the
    // test.
    while (magnet->isLoop && frames < 100) {
        step();
        ++frames;
    }
    ASSERT_FALSE(magnet->isLoop);
    const float released = distanceOf(coin);
    EXPECT_LT(released, 4);
    // Routines still waiting need this frame to see the cleared flag and end. The exact comparison
    // below shows that they do so without moving the coin again.
    step();
    EXPECT_EQ(scene().routineCount(), 0u);
    EXPECT_EQ(distanceOf(coin), released);

    // Still in reach: the next step pulls it one more step, and that routine ends too.
    stay(coin);
    EXPECT_NEAR(distanceOf(coin), released * (1 - kStep), 1e-4);
    EXPECT_FALSE(magnet->isLoop);
    step();
    EXPECT_EQ(scene().routineCount(), 0u);
}

TEST_F(MagnetPull, APullUnderWayFinishesAfterTheMagnetEnds) {
    GameObject& coin = coinAt(12);
    stay(coin);
    RunState::iMagnet = false;
    stay(coin);  // no new routine now
    EXPECT_EQ(scene().routineCount(), 1u);
    // One routine moves the coin once a frame, so it needs about 18 frames after its start; 200 is
    // just an upper bound.
    for (int i = 0; i < 200 && magnet->isLoop; ++i) step();
    EXPECT_LT(distanceOf(coin), 4);
}

TEST_F(MagnetPull, RoutinesEndWhenTheirCoinIsCollected) {
    GameObject& coin = coinAt(30);
    stay(coin);
    stay(coin);
    // The routines still refer to this coin, so they must notice that it is gone instead of moving
    // it.
    scene().destroy(&coin);
    step();
    step();
    EXPECT_EQ(scene().routineCount(), 0u);
}
