// Rides, the magnet and boots timers, the roll with its fast drop, and the blob shadow.
#include "run/Controller.h"
#include "run/RunTuning.h"
#include "support/HeadlessGame.h"

namespace {

using AM = AnimationManager;

// Game time since `since` once `done` holds, stepping frame by frame; -1 when it never does.
double timeWhen(HeadlessGame& game, double since, const std::function<bool()>& done) {
    // The clock is read after the stepping is done, so the result covers the frames just run. The
    // expected times are positive, so -1 fails the comparison instead of passing as a short wait.
    return game.stepUntil(done) < 0 ? -1 : Time::time - since;
}

}  // namespace

TEST(Rides, FlyRideAtLevelTwoClimbsCruisesAndLandsShielded) {
    HeadlessGame game;
    // The level has to be stored before the first step, since the run start turns it into flyTime.
    ProtectedPrefs::SetInt("k_LvL", 2);
    game.step();
    ASSERT_EQ(Controller::flyTime, 20);
    Controller::iFly = true;  // as a "Fly" pickup would
    const double pickedUp = Time::time;
    Controller& c = game.controller();

    game.step();
    EXPECT_TRUE(c.jpuckObject->activeSelf());
    EXPECT_TRUE(game.stateIs(&AM::FlyUp));

    // Up at cruising height, at twice the speed.
    game.run(seconds(3));
    // The climb ends exactly at the cruising height, without overshooting or hovering around it,
    // so the check allows only float rounding.
    EXPECT_FLOAT_EQ(game.player().position().y, tuning::cruiseHeight);
    EXPECT_TRUE(Controller::coinIsVisible);
    EXPECT_EQ(c.speedBonus, tuning::rideBonus);
    const float distance = Controller::Distance, speed = Controller::speed;
    game.step();
    // On foot a frame adds dt * speed / 6, which is twice the speed divided by twelve. The ride
    // multiplies that by its bonus.
    EXPECT_NEAR(Controller::Distance - distance, game.dt() * speed * tuning::rideBonus / 6, 1e-5);

    // The ride ends in two stages. The prop disappears at flyDescent after the 20 seconds and the
    // coins are hidden, while iFly stays true until flyEnd.
    EXPECT_NEAR(timeWhen(game, pickedUp, [&] { return !c.jpuckObject->activeSelf(); }), 20 + tuning::flyDescent,
                game.dt() * 1.01);
    EXPECT_TRUE(Controller::iFly);
    EXPECT_FALSE(Controller::coinIsVisible);
    EXPECT_NEAR(timeWhen(game, pickedUp, [] { return !Controller::iFly; }), 20 + tuning::flyEnd, game.dt() * 1.01);
    EXPECT_EQ(Controller::cF, 0);
    // setGrav stays on after the ride and marks that normal gravity is still to be restored, which
    // happens once the runner is on the ground.
    EXPECT_TRUE(c.setGrav);
    EXPECT_TRUE(GameFlags::SaveMe);
    EXPECT_FALSE(c.flyAnimation);
}

TEST(Rides, PlaneRideLasts18Point1SecondsWhateverTheUpgradesAndRepeats) {
    HeadlessGame game;
    // Level 5 would stretch an upgradable power-up to 35 seconds, so any influence on the plane's
    // fixed time would be plain to see.
    for (const char* key : {"m_LvL", "k_LvL", "d_LvL", "b_LvL"}) ProtectedPrefs::SetInt(key, 5);
    game.step();
    Controller::iPlane = true;
    const double pickedUp = Time::time;
    Controller& c = game.controller();
    game.step();
    EXPECT_TRUE(c.planeObject->activeSelf());
    EXPECT_TRUE(game.stateIs(&AM::PlaneUp));
    game.run(seconds(5));
    Controller::iPlane = true;  // a second "Plane" pickup changes nothing

    // Both plane times count from the first pickup. If the second one at five seconds restarted or
    // extended the ride, they would come later.
    EXPECT_NEAR(timeWhen(game, pickedUp, [&] { return !c.planeObject->activeSelf(); }), tuning::planeDescent,
                game.dt() * 1.01);
    EXPECT_EQ(c.gravity, tuning::planeLandingGravity);
    EXPECT_NEAR(timeWhen(game, pickedUp, [] { return !Controller::iPlane; }), tuning::planeEnd, game.dt() * 1.01);
    EXPECT_TRUE(GameFlags::SaveMe);
}

TEST(Rides, FlyRideGoesFirstAndThePlaneWaits) {
    HeadlessGame game;
    game.step();
    Controller::iFly = Controller::iPlane = true;
    game.run(seconds(2));
    // Two seconds in, the fly ride has used nearly all of that time and the plane none, so the
    // waiting ride loses nothing.
    EXPECT_GT(Controller::cF, 1.9f);
    EXPECT_EQ(Controller::pl, 0);
    EXPECT_FALSE(game.controller().planeObject->activeSelf());
}

TEST(Rides, AfterARideGravityComesBackOnTheGroundAndTheShadowHidesWhileFalling) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.step();
    Controller::iPlane = true;
    Controller& c = game.controller();
    game.stepUntil([] { return !Controller::iPlane; });
    // The shadow needs one more frame after the ride flag falls before it reflects the new state.
    game.step();
    EXPECT_FALSE(c.ShadowPlane->activeSelf());
    // The landing gravity lasts through the fall. Only contact with the ground brings the normal
    // value back and clears setGrav.
    EXPECT_EQ(c.gravity, tuning::planeLandingGravity);
    game.stepUntil([&] { return game.mover().isGrounded(); }, seconds(3));
    game.step();
    EXPECT_EQ(c.gravity, tuning::gravity);
    EXPECT_FALSE(c.setGrav);
    EXPECT_FALSE(Controller::iDie);  // shielded landing
}

TEST(Rides, ADeathDuringTheClimbEndsItAndARevivePutsTheRideBack) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    Controller::iFly = true;
    // Height 4 is partway up, so the death comes while the ride is still lifting the runner.
    game.stepUntil([&] { return game.player().position().y > 4; }, seconds(2));
    Controller::iDie = true;  // killed on the way up
    const float diedAt = game.player().position().y;
    float top = diedAt;
    game.stepUntil(
        [&] {
            top = std::max(top, game.player().position().y);
            return game.mover().isGrounded();
        },
        seconds(3));
    EXPECT_LT(top, diedAt + 0.1f) << "the dead runner does not rise";
    EXPECT_TRUE(game.mover().isGrounded());
    // The death stops the climb but leaves the ride flag on, and that is what lets the ride resume
    // after a revive.
    EXPECT_TRUE(Controller::iFly);

    // Revived as the second chance does it: the ride climbs on to its cruising height.
    Controller::iDie = false;
    GameFlags::SaveMe = true;
    // The climb now starts from the ground and still reaches the exact cruising height within two
    // seconds.
    game.run(seconds(2));
    EXPECT_FLOAT_EQ(game.player().position().y, tuning::cruiseHeight);
}

// ---- magnet and boots ----

TEST(Rides, MagnetRunsItsDurationAndARepeatAddsOneMore) {
    HeadlessGame game;
    game.hover();
    game.step();
    Controller& c = game.controller();
    Controller::iMagnet = true;
    // Time::time is read as the argument before any stepping, so it marks the moment of pickup. No
    // level is set here, so the default of 10 seconds applies.
    EXPECT_NEAR(timeWhen(game, Time::time, [] { return !Controller::iMagnet; }), 10, game.dt() * 1.01);
    EXPECT_FALSE(c.magnetObject->activeSelf());
    EXPECT_EQ(Controller::cM, 0);

    // Picked up again 4 s in: the counter goes to -6 and the magnet ends 16 s later.
    Controller::iMagnet = true;
    const double again = Time::time;
    game.run(seconds(4));
    EXPECT_TRUE(c.magnetObject->activeSelf());
    // A repeat pickup takes one duration off: 4 - 10 = -6. From there it takes 16 seconds to reach
    // 10, so the magnet lasts 4 + 16 = 20 seconds in total.
    Controller::cM -= Controller::magnetTime;
    EXPECT_NEAR(Controller::cM, -6, 0.02);
    EXPECT_NEAR(timeWhen(game, again, [] { return !Controller::iMagnet; }), 20, game.dt() * 1.01);
}

TEST(Rides, BootsShowBothPropsForTheirDuration) {
    HeadlessGame game;
    // Level 1 gives 10 + 5 = 15 seconds, which is told apart from the default of 10.
    ProtectedPrefs::SetInt("b_LvL", 1);
    game.hover();
    game.step();
    Controller& c = game.controller();
    Controller::doubleJump = true;
    const double pickedUp = Time::time;
    game.step();
    EXPECT_TRUE(c.lTap->activeSelf() && c.rTap->activeSelf());
    EXPECT_NEAR(timeWhen(game, pickedUp, [] { return !Controller::doubleJump; }), 15, game.dt() * 1.01);
    EXPECT_FALSE(c.lTap->activeSelf() || c.rTap->activeSelf());
    EXPECT_EQ(Controller::cJ, 0);
}

// ---- roll ----

TEST(Rides, RollLowersTheCapsuleForHalfASecond) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    Controller& c = game.controller();
    game.press(game.centre());
    game.step();
    game.moveTo(game.centre() + Vector2(0, -200));
    game.step();
    const double rollStart = Time::time - game.dt();  // this frame counted the roll's first time step
    // The roll began while the finger was down, and lifting it must not end the roll or start
    // another.
    game.release();
    game.step();
    EXPECT_TRUE(Controller::iRoll);
    EXPECT_TRUE(game.stateIs(&AM::Roll));
    EXPECT_EQ(game.mover().center, Vector3(0, 0.6f, 0));
    EXPECT_EQ(game.mover().height, 0);
    EXPECT_EQ(c.ShadowPlane->localScale(), Vector3(0.85f, 0.85f, 0.1f));
    EXPECT_EQ(game.played("Swipe"), 1);

    // A second roll within the first is absorbed.
    game.swipe({0, -200}, 1);
    // The sound count staying at 1 shows that no new roll began. The end time below is still
    // measured from the first roll, so the absorbed one does not lengthen it either.
    EXPECT_EQ(game.played("Swipe"), 1);

    EXPECT_NEAR(timeWhen(game, rollStart, [] { return !Controller::iRoll; }), tuning::rollTime, game.dt() * 1.01);
    EXPECT_EQ(Controller::rollTime, 0);
    // iRoll falls first, and the capsule and shadow get their standing sizes back on the next
    // frame.
    game.step();
    EXPECT_EQ(game.mover().center, Vector3(0, 1.1f, 0));
    EXPECT_EQ(game.mover().height, 1.5f);
    EXPECT_EQ(c.ShadowPlane->localScale(), Vector3(0.7f, 0.7f, 0.1f));
}

TEST(Rides, ARollAfterARollCutShortByAJumpIsAWholeRoll) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    game.swipe({0, -200}, 1);
    ASSERT_TRUE(game.stateIs(&AM::Roll));
    // The roll is cut off with about 0.2 seconds already counted. If that were kept, the next roll
    // would last only about 0.3 seconds instead of half a second.
    game.run(seconds(0.2));
    game.swipe({0, 200}, 1);  // the jump ends the roll part-way
    ASSERT_TRUE(Controller::iJump);
    ASSERT_FALSE(Controller::iRoll);
    game.stepUntil([] { return !Controller::iJump; }, seconds(2));
    game.run(seconds(0.2));

    game.press(game.centre());
    game.moveTo(game.centre() + Vector2(0, -200));
    game.step();
    const double rollStart = Time::time - game.dt();
    EXPECT_TRUE(game.stateIs(&AM::Roll));
    EXPECT_EQ(game.mover().center, Vector3(0, 0.6f, 0));
    EXPECT_EQ(game.mover().height, 0);
    // One sound for each roll; the jump in between does not add to the Swipe count.
    EXPECT_EQ(game.played("Swipe"), 2);
    game.release();
    EXPECT_NEAR(timeWhen(game, rollStart, [] { return !Controller::iRoll; }), tuning::rollTime, game.dt() * 1.01);
}

// A roll asked for on the very frame after the last one ended is a new roll of its own.
TEST(Rides, ARollRightAfterARollEndsIsAWholeRoll) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    game.swipe({0, -200}, 1);
    ASSERT_TRUE(game.stateIs(&AM::Roll));
    game.stepUntil([] { return !Controller::iRoll; }, seconds(1));
    ASSERT_EQ(game.played("Swipe"), 1);

    game.animation().animationState = &AM::Run;  // to see the new roll set its state
    game.press(game.centre());
    // Press and move fall in the same frame, so the swipe fires on the very next step, with no
    // idle frame after the old roll.
    game.moveTo(game.centre() + Vector2(0, -200));
    game.step();
    const double rollStart = Time::time - game.dt();
    EXPECT_TRUE(game.stateIs(&AM::Roll));
    EXPECT_EQ(game.played("Swipe"), 2);
    EXPECT_EQ(game.mover().center, Vector3(0, 0.6f, 0));
    // A single frame's time shows that the new roll counted from zero and took nothing over from
    // the old one.
    EXPECT_NEAR(Controller::rollTime, game.dt(), 1e-6);
    game.release();
    EXPECT_NEAR(timeWhen(game, rollStart, [] { return !Controller::iRoll; }), tuning::rollTime, game.dt() * 1.01);
    game.step();
    EXPECT_EQ(game.mover().height, 1.5f);
}

TEST(Rides, RollInTheAirIsAFastDropUntilTheNextJump) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    Controller& c = game.controller();
    game.swipe({0, 200}, 1);
    ASSERT_TRUE(Controller::iJump);
    game.swipe({0, -200}, 1);
    // In the air, the downward swipe raises the gravity factor instead of starting a roll, so
    // iRoll and rollTime stay untouched though the swipe sound plays.
    EXPECT_EQ(c.gPower, 5);
    EXPECT_FALSE(Controller::iRoll);
    EXPECT_EQ(Controller::rollTime, 0);
    EXPECT_EQ(game.played("Swipe"), 1);

    // Five-fold gravity stays on the ground until a jump.
    game.stepUntil([] { return !Controller::iJump; }, seconds(2));
    game.run(seconds(0.5));
    EXPECT_EQ(c.gPower, 5);
    game.swipe({0, 200}, 1);
    // Taking off is what sets the factor back to 1. Otherwise this jump would be pulled down with
    // five-fold gravity.
    EXPECT_EQ(c.gPower, 1);
}

TEST(Rides, RollDuringARideOnlyRunsItsTimeDown) {
    HeadlessGame game;
    game.step();
    Controller::iFly = true;
    game.step();
    game.swipe({0, -200}, 1);
    // The request is still recorded during a ride, but it causes no fast drop, no lower capsule
    // and no sound. The flag simply runs out, which 0.6 seconds covers.
    EXPECT_TRUE(Controller::iRoll);
    EXPECT_EQ(game.controller().gPower, 1);
    EXPECT_EQ(game.mover().height, 1.5f);
    game.run(seconds(0.6));
    EXPECT_FALSE(Controller::iRoll);
    EXPECT_EQ(game.played("Swipe"), 0);
}

// ---- shadow ----

TEST(Rides, ShadowLiesUnderTheRunnerAndDropsBelowItInAJump) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    Controller& c = game.controller();
    const Vector3 p = game.player().position();
    EXPECT_TRUE(c.ShadowPlane->activeSelf());
    EXPECT_NEAR(c.ShadowPlane->position().y, 0.1f, 1e-4);
    // Placed in the last physics step, so it trails the runner by at most a frame.
    EXPECT_NEAR(c.ShadowPlane->position().z, p.z - 0.35f, 2 * tuning::startSpeed * game.dt() + 1e-3);

    game.swipe({0, 200}, 1);
    game.run(seconds(0.1));
    EXPECT_TRUE(c.ShadowPlane->activeSelf());
    // In the air the shadow hangs about 1.43 below the runner instead of staying at the road
    // height of 0.1.
    EXPECT_NEAR(c.ShadowPlane->position().y, game.player().position().y - 10.0f / 7, 0.2f);

    Controller::iDie = true;
    // The shadow is updated in the physics steps, so a short run is needed before the death shows
    // on it.
    game.run(seconds(0.05));
    EXPECT_FALSE(c.ShadowPlane->activeSelf());
}
