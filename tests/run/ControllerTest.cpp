// The run state and the player controller: run start, movement, distance and speed, the chaser
// timer, the shield, probes, lane changes, jumps and death.
#include "flow/GameControll.h"
#include "run/Controller.h"
#include "run/RunTuning.h"
#include "support/HeadlessGame.h"

#include <optional>

namespace {

using AM = AnimationManager;

}  // namespace

// The loop gives the four keys one shared level, and the block after it gives them different ones.
// Levels 0 to 5 follow 10 + 5 * level, so level 3 gives 25 seconds.
TEST(Controller, UpgradeLevelsGiveThePowerUpDurations) {
    struct Case {
        std::optional<int> level;  // nothing: the key is missing
        float seconds;
    };
    // A missing key, and the levels just outside the range on either side, fall back to the level
    // 0 duration. Carrying the formula on would give 40 for level 6 and 5 for level -1.
    const Case cases[] = {{std::nullopt, 10}, {0, 10}, {1, 15}, {2, 20}, {3, 25}, {4, 30}, {5, 35}, {6, 10}, {-1, 10}};
    for (const Case& c : cases) {
        // A new game for each case makes the step below a run start, which is when the durations
        // are taken from the keys. A key written after that step would come too late for these
        // checks.
        HeadlessGame game;
        if (c.level)
            for (const char* key : {"m_LvL", "k_LvL", "d_LvL", "b_LvL"}) ProtectedPrefs::SetInt(key, *c.level);
        game.step();
        SCOPED_TRACE(c.level ? std::to_string(*c.level) : "missing");
        EXPECT_EQ(Controller::magnetTime, c.seconds);
        EXPECT_EQ(Controller::flyTime, c.seconds);
        EXPECT_EQ(Controller::doubleCoinTime, c.seconds);
        EXPECT_EQ(Controller::doubleJumpTime, c.seconds);
    }

    // Each key sets its own power-up.
    HeadlessGame game;
    // Four different levels give four different durations, so a key that feeds the wrong power-up
    // shows up here. The loop above cannot reveal that, because its keys are equal.
    ProtectedPrefs::SetInt("m_LvL", 1);
    ProtectedPrefs::SetInt("k_LvL", 2);
    ProtectedPrefs::SetInt("d_LvL", 3);
    ProtectedPrefs::SetInt("b_LvL", 4);
    game.step();
    EXPECT_EQ(Controller::magnetTime, 15);
    EXPECT_EQ(Controller::flyTime, 20);
    EXPECT_EQ(Controller::doubleCoinTime, 25);
    EXPECT_EQ(Controller::doubleJumpTime, 30);
}

TEST(Controller, RunStartResetsTheRunButKeepsJumpRollAndAirCoins) {
    HeadlessGame game;
    // What a previous run in this process could have left behind.
    Controller::Distance = 99;
    // The values planted here differ from the ones expected after the start, so a field the start
    // leaves alone fails its check. The flags meant to survive are set to true for the same
    // reason.
    Controller::speed = 9;
    Controller::zombieFollow = false;
    Controller::doubleJump = Controller::iMagnet = Controller::iDie = Controller::iFly = Controller::iPlane = true;
    Controller::cM = Controller::cJ = Controller::cF = Controller::pl = Controller::rollTime = 3;
    Controller::iRoll = Controller::iJump = Controller::coinIsVisible = true;
    // Paused, the first frame runs the start and stops before the roll and ride steps could act
    // (the game flow, whose start unpauses the run, sits this frame out).
    game.scene().findObjectOfType<GameControll>()->setEnabled(false);
    GameControll::pause = true;
    game.step();

    EXPECT_EQ(Controller::Distance, 0);
    EXPECT_EQ(Controller::speed, tuning::startSpeed);
    EXPECT_TRUE(Controller::zombieFollow);
    EXPECT_FALSE(Controller::doubleJump || Controller::iMagnet || Controller::iDie || Controller::iFly ||
                 Controller::iPlane);
    // Each of these was set to 3, so one that is left over lifts the sum above zero.
    EXPECT_EQ(Controller::cM + Controller::cJ + Controller::cF + Controller::pl + Controller::rollTime, 0);
    // The start leaves these three flags as it found them, although it does reset rollTime. Code
    // that needs them cleared for a new run cannot count on the run start for it.
    EXPECT_TRUE(Controller::iRoll);
    EXPECT_TRUE(Controller::iJump);
    EXPECT_TRUE(Controller::coinIsVisible);
    EXPECT_EQ(Controller::jumpHeight, tuning::jumpVelocity);
    EXPECT_FALSE(game.controller().dieEffect->activeSelf());
    EXPECT_FALSE(game.controller().shieldEffect->activeSelf());
}

// The first step only starts the run, so the runner is still at z 0 after it. The second moves it
// by one frame at twice Controller::speed.
TEST(Controller, FirstFrameDoesNotAdvanceThenRunsAtTwiceTheSpeed) {
    HeadlessGame game;
    game.hover();
    game.step();
    EXPECT_EQ(game.player().position().z, 0);
    game.step();
    EXPECT_NEAR(game.player().position().z, 2 * tuning::startSpeed * game.dt(), 1e-5);
}

// The runner covers twice its speed per second, and Distance counts a twelfth of that. With a
// start speed of 3.5, 60 seconds give 60 * 7 = 420 units, which count as 35.
TEST(Controller, DistanceIsATwelfthOfTheRunAfterSixtySeconds) {
    HeadlessGame game;
    game.hover();
    // The value is out of reach of a distance of about 35, so the speed stays constant and the
    // expected distance is a plain product. The default first step at 2.5 would raise it early in
    // the run.
    game.controller().speedAddDistance = 1e9f;  // no speed steps
    game.run(seconds(60));
    EXPECT_NEAR(Controller::Distance, 60 * 2 * tuning::startSpeed / 12, 1e-3);  // 35
    EXPECT_EQ(Controller::speed, tuning::startSpeed);
    EXPECT_FALSE(Controller::iDie);
}

// The distance before and after each frame brackets the threshold, which pins a speed step to a
// single frame. Each step doubles the next threshold, so after five of them speedAddDistance has
// gone from 2.5 to 80.
TEST(Controller, SpeedStepsOnTheFirstFrameTheDistancePassesEachDoubling) {
    HeadlessGame game;
    game.hover();
    const float thresholds[] = {tuning::firstStep, 2 * tuning::firstStep, 4 * tuning::firstStep, 8 * tuning::firstStep,
                                16 * tuning::firstStep};  // 2.5, 5, 10, 20, 40
    size_t steps = 0;
    float lastSpeed = tuning::startSpeed;
    game.step();
    for (int i = 0; i < 60 * 60; ++i) {
        const float before = Controller::Distance;
        game.step();
        // An exact comparison works because the speed stays untouched between steps, so any
        // difference means a step has happened.
        if (Controller::speed == lastSpeed) continue;
        // A sixth step would read past the end of thresholds, so the test stops here instead.
        ASSERT_LT(steps, std::size(thresholds));
        // Equality is allowed on this side, since a step needs the distance to be past the
        // threshold. If the distance was already above it before the frame, the step came at least
        // one frame late.
        EXPECT_LE(before, thresholds[steps]) << "late";
        EXPECT_GT(Controller::Distance, thresholds[steps]) << "early";
        EXPECT_NEAR(Controller::speed, lastSpeed + tuning::speedStep, 1e-5);
        lastSpeed = Controller::speed;
        ++steps;
    }
    EXPECT_EQ(steps, std::size(thresholds));
    EXPECT_NEAR(Controller::speed, tuning::startSpeed + tuning::speedStep * 5, 1e-4);
    EXPECT_EQ(game.controller().speedAddDistance, 32 * tuning::firstStep);  // 80

    // Exactly at the next step's distance is not past it.
    Controller::Distance = 32 * tuning::firstStep;
    // With no time passing, Distance stays at exactly 80 and the speed must hold. The normal frame
    // further down carries the distance just over 80 and brings the sixth step.
    Time::timeScale = 0;  // a frame that adds nothing
    game.step();
    EXPECT_NEAR(Controller::speed, tuning::startSpeed + tuning::speedStep * 5, 1e-4);
    Time::timeScale = 1;
    game.step();
    EXPECT_NEAR(Controller::speed, tuning::startSpeed + tuning::speedStep * 6, 1e-4);
}

TEST(Controller, ChaserClearsOnTheFirstFrameItsTimerPassesFiveSeconds) {
    HeadlessGame game;
    game.hover();
    const int frames = game.stepUntil([] { return !Controller::zombieFollow; });
    // The timer has to pass five seconds, not just reach them, so the flag may fall a frame after
    // the mark. The tolerance is one frame plus a little for rounding. If the flag never falls,
    // the frame count is negative and the check fails.
    EXPECT_NEAR(frames * game.dt(), 5, game.dt() * 1.01);
    EXPECT_EQ(game.controller().zt, 0);
}

TEST(Controller, PauseStopsMovementAndCounting) {
    HeadlessGame game;
    game.hover();
    game.run(seconds(1));
    const Vector3 at = game.player().position();
    // One second into the run, the chaser's five seconds are still being counted, so a value that
    // keeps moving during the pause would show.
    const float distance = Controller::Distance, zt = game.controller().zt;
    GameControll::pause = true;
    Time::timeScale = 0;
    // The swipe is long enough to change lanes in a running game. The target lane staying at 0
    // shows that it was dropped, not saved up for later.
    game.swipe({300, 0});
    game.run(seconds(1));
    EXPECT_LT(glm::length(game.player().position() - at), 1e-5);
    EXPECT_EQ(Controller::Distance, distance);
    EXPECT_EQ(game.controller().zt, zt);
    EXPECT_EQ(game.controller().curPosition, 0);
}

TEST(Controller, ShieldHoldsDeathOffForFourSeconds) {
    HeadlessGame game;
    game.hover();
    // The run start clears both the death and the shield flag, so it has to be over before they
    // are set by hand.
    game.step();
    Controller::iDie = true;
    game.controller().dieEffect->setActive(true);
    // Together with the lines above, this sets up a dead runner who has just been given a shield.
    // A single step must lift the death, hide its effect and show the shield.
    GameControll::SaveMe = true;
    game.step();
    EXPECT_FALSE(Controller::iDie);
    EXPECT_FALSE(game.controller().dieEffect->activeSelf());
    EXPECT_TRUE(game.controller().shieldEffect->activeSelf());
    EXPECT_TRUE(game.controller().animPlaySaving);

    const int frames = game.stepUntil([] { return !GameControll::SaveMe; });
    // The test leaves the flag alone after setting it, so the controller itself has to drop it
    // after four seconds, and the effect and animPlaySaving go in the same frame.
    EXPECT_NEAR(frames * game.dt(), 4, game.dt() * 1.01);
    EXPECT_FALSE(game.controller().shieldEffect->activeSelf());
    EXPECT_FALSE(game.controller().animPlaySaving);
}

TEST(Controller, FallingOffTheWorldDiesWithoutSoundOrEffect) {
    HeadlessGame game;
    game.step();
    // The lanes lie at -2, 0 and 2, so a target of 20 takes the runner far off the road, where
    // nothing holds it up. It then falls until it is below -7.
    game.controller().curPosition = 20;  // eases off the side of the street
    const int frames = game.stepUntil([] { return Controller::iDie; }, seconds(10));
    ASSERT_GT(frames, 0);
    EXPECT_LT(game.player().position().y, -7);
    // An obstacle death plays Hit and shows the effect. A fall sets the same iDie flag but skips
    // both.
    EXPECT_EQ(game.played("Hit"), 0);
    EXPECT_FALSE(game.controller().dieEffect->activeSelf());
    // Dead: no more forward motion.
    const float z = game.player().position().z;
    game.step(10);
    EXPECT_EQ(game.player().position().z, z);
}

// ---- lane changes ----

TEST(Controller, LaneChangesSetTheTargetAndTheRunnerEasesOver) {
    HeadlessGame game;
    game.hover();
    game.step();
    game.swipe({200, 0});
    // curPosition is the x the runner heads for, not where it is. The target jumps a whole lane of
    // 2 at once, while the position follows over the next frames.
    EXPECT_EQ(game.controller().curPosition, 2);
    EXPECT_EQ(game.played("Swipe"), 1);
    EXPECT_GT(game.player().position().x, 0);
    EXPECT_LT(game.player().position().x, 2);
    game.run(seconds(2));
    EXPECT_NEAR(game.player().position().x, 2, 1e-3);

    // Two quick lefts from the right lane reach the left lane before the runner arrives anywhere.
    game.swipe({-200, 0}, 1);
    game.swipe({-200, 0}, 1);
    // The second swipe counts from the target set by the first, so it goes 2, 0, -2 even though
    // the runner is still on its way.
    EXPECT_EQ(game.controller().curPosition, -2);
    EXPECT_GT(game.player().position().x, -2 + 1e-2);
}

TEST(Controller, SwipingAgainstTheEdgeBumpsWithAHitUnlessAirborne) {
    struct Case {
        const char* name;
        Vector2 swipe;
        float lane;
        bool jumping;
        int hits;
    };
    const Case cases[] = {
        {"left edge", {-200, 0}, -2, false, 1},
        {"right edge", {200, 0}, 2, false, 1},
        {"left edge, jumping", {-200, 0}, -2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGame game;
        game.hover();
        game.step();
        // Setting the lane by hand avoids a swipe whose sound would spoil the count below. The
        // edge is judged by this target, since the runner itself has had no time to leave the
        // centre.
        game.controller().curPosition = c.lane;
        Controller::iJump = c.jumping;
        game.swipe(c.swipe, 1);
        EXPECT_EQ(game.controller().curPosition, c.lane);
        EXPECT_EQ(game.played("Hit"), c.hits);
        EXPECT_EQ(game.played("Swipe"), 0);
    }
}

TEST(Controller, LaneChangesPlayTheTurnOfTheRide) {
    struct Case {
        const char* name;
        bool fly, plane;
        Vector2 swipe;
        float lane;
        AM::AnimationHandle state;
    };
    const Case cases[] = {
        {"fly left", true, false, {-200, 0}, 0, &AM::FlyLeft},
        {"fly right", true, false, {200, 0}, 0, &AM::FlyRight},
        {"plane left", false, true, {-200, 0}, 2, &AM::PlaneLeft},
        {"plane right", false, true, {200, 0}, -2, &AM::PlaneRight},
        {"fly and plane", true, true, {200, 0}, 0, &AM::FlyRight},
    };
    // The starting lanes leave room for the swipe, so it is a real lane change and not a bump at
    // the edge. When both rides are on, the fly animation wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGame game;
        // The ride flags are set after this step because the run start clears them.
        game.step();
        Controller::iFly = c.fly;
        Controller::iPlane = c.plane;
        game.controller().curPosition = c.lane;
        game.swipe(c.swipe, 1);
        EXPECT_TRUE(game.stateIs(c.state));
    }
}

TEST(Controller, RunningLaneChangesTurnAndEdgesBumpTheOtherWay) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    // Half a second lets the runner settle on the road, so that the running animations apply.
    game.run(seconds(0.5));
    game.swipe({200, 0}, 1);
    EXPECT_TRUE(game.stateIs(&AM::TurnRight));
    game.run(seconds(1));
    EXPECT_TRUE(game.stateIs(&AM::Run));
    game.swipe({200, 0}, 1);
    // The runner is already in the right lane, so the swipe is refused. The bump plays the
    // opposite turn together with Hit, and the lane stays the same.
    EXPECT_TRUE(game.stateIs(&AM::TurnLeft));
    EXPECT_EQ(game.played("Hit"), 1);
}

// ---- jumps ----

TEST(Controller, BootsAllowTwoJumpsPerFlightEvenInTheAir) {
    HeadlessGame game;
    game.hover();
    game.step();
    Controller::doubleJump = true;
    game.swipe({0, 200}, 1);
    EXPECT_EQ(game.controller().jumpUsed, 1);
    // With boots, the first jump leaves iJump false and the second sets it. Without boots, a
    // single jump from the ground sets it at once. The third swipe is refused because jumpUsed has
    // reached 2.
    EXPECT_FALSE(Controller::iJump);
    game.swipe({0, 200}, 1);
    EXPECT_EQ(game.controller().jumpUsed, 2);
    EXPECT_TRUE(Controller::iJump);
    EXPECT_TRUE(game.stateIs(&AM::JumpStart));
    game.swipe({0, 200}, 1);
    EXPECT_EQ(game.controller().jumpUsed, 2);
    EXPECT_EQ(game.played("Jump"), 2);
}

TEST(Controller, NoJumpDuringARide) {
    for (bool plane : {false, true}) {
        HeadlessGame game;
        game.step();
        (plane ? Controller::iPlane : Controller::iFly) = true;
        game.swipe({0, 200}, 1);
        EXPECT_EQ(game.controller().jumpUsed, 0);
        EXPECT_EQ(game.played("Jump"), 0);
    }
}

TEST(Controller, AGroundJumpRisesOnceAndLandsAfterTheGuard) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(0.5));
    // Without boots a jump needs ground under the runner, so the rest of the test would mean
    // nothing if it had not landed yet.
    ASSERT_TRUE(game.mover().isGrounded());
    const float ground = game.player().position().y;
    game.swipe({0, 200}, 1);
    EXPECT_TRUE(Controller::iJump);
    EXPECT_EQ(game.controller().jumpUsed, 1);
    EXPECT_EQ(game.played("Jump"), 1);
    EXPECT_GT(game.player().position().y, ground);
    EXPECT_TRUE(game.stateIs(&AM::JumpStart2));

    // In the air without boots: refused.
    game.swipe({0, 200}, 1);
    EXPECT_EQ(game.controller().jumpUsed, 1);
    EXPECT_EQ(game.played("Jump"), 1);

    float top = ground;
    const int frames = game.stepUntil(
        [&] {
            // The peak is sampled inside the condition because it is called as the frames go by,
            // which follows the whole arc up to the landing.
            top = std::max(top, game.player().position().y);
            return !Controller::iJump;
        },
        seconds(2));
    ASSERT_GT(frames, 0);
    // The height follows from v * v / (2 * g). The margin covers the difference between motion in
    // frames and the exact curve.
    EXPECT_NEAR(top - ground, tuning::jumpVelocity * tuning::jumpVelocity / (2 * tuning::gravity), 0.2f);  // 1.67 up
    EXPECT_EQ(game.controller().jumpUsed, 0);
    // On landing, jumpUsed goes back to zero and timeJumping has already run below zero. The
    // latter keeps the ground under the take-off from counting as a landing.
    EXPECT_LT(game.controller().timeJumping, 0);
    game.step(2);
    EXPECT_TRUE(game.stateIs(&AM::Run));  // the jump's end state gives way on the ground
}

// ---- probes and death ----

TEST(Controller, HeadOnObstacleKillsOnceAndStopsTheRunner) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    // The corners put the box across the centre lane with its front face at z 3. The runner has to
    // stop short of that face, which is what the check on z looks for.
    game.addBox("Obstracles", {-1, 0, 3}, {1, 2, 4});
    const int frames = game.stepUntil([] { return Controller::iDie; }, seconds(3));
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(game.stateIs(&AM::Die));
    EXPECT_TRUE(game.controller().dieEffect->activeSelf());
    const float z = game.player().position().z;
    EXPECT_LT(z, 3);
    game.run(seconds(1));
    // The dead runner spends another second in front of the box, and the contact must not be
    // counted again.
    EXPECT_EQ(game.played("Hit"), 1);
    EXPECT_EQ(game.player().position().z, z);
}

TEST(Controller, HeadOnObstacleIsIgnoredDuringAShield) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.addBox("Obstracles", {-1, 0, 3}, {1, 2, 4});
    game.step();  // the run's start clears the shield flag
    GameControll::SaveMe = true;
    // At 7 units a second the box at z 3 is reached in under half a second, and 1.5 seconds stay
    // well within the four-second shield.
    game.run(seconds(1.5));
    EXPECT_FALSE(Controller::iDie);
    EXPECT_EQ(game.played("Hit"), 0);
}

// One contact is one stumble at any frame rate: below 50 fps a frame runs two physics steps with no
// movement between them, and the second must not read the same wall or lava as a second contact.
TEST(Controller, SideContactBouncesBackOnceThenASecondContactKills) {
    REQUIRE_COLLISIONS();
    for (int fps : {30, 60, 120}) {
        for (int phase = 0; phase < 3; ++phase) {  // where the contact falls among the physics steps
            SCOPED_TRACE(::testing::Message() << fps << " fps, phase " << phase);
            HeadlessGame game{{.fps = fps}};
            game.step(1 + phase);
            // The chaser decides what a side contact does. With it gone, the contact brings it
            // back and the runner bounces. With it present, the contact kills. The run start sets
            // this flag, so at least one step has to come first.
            Controller::zombieFollow = false;
            // The wall's face at x 0.7 lies between the centre and the right lane at 2, so the
            // runner meets it partway through the lane change.
            game.addBox("Obstracles", {0.7f, 0, -5}, {3, 3, 200});  // a wall along the right lane
            game.swipe({200, 0}, 1);
            game.stepUntil([] { return Controller::zombieFollow; }, seconds(1));
            EXPECT_TRUE(Controller::zombieFollow);
            game.run(seconds(0.5));
            EXPECT_EQ(game.controller().curPosition, 0);  // bounced back to the centre
            EXPECT_FALSE(Controller::iDie);
            EXPECT_EQ(game.played("Hit"), 0);

            // This comes well within the chaser's five seconds, so the flag raised by the first
            // contact still stands and the same move is now deadly.
            game.swipe({200, 0}, 1);
            game.stepUntil([] { return Controller::iDie; }, seconds(1));
            EXPECT_TRUE(Controller::iDie);
            EXPECT_EQ(game.played("Hit"), 1);
        }
    }
}

TEST(Controller, ALavaCrossingStumblesOnceThenTheNextPatchKills) {
    REQUIRE_COLLISIONS();
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(::testing::Message() << fps << " fps");
        HeadlessGame game{{.fps = fps}};
        game.run(seconds(0.5));
        Controller::zombieFollow = false;
        // Two patches just above the road, under the runner and ahead of it, with road between.
        const float z = game.player().position().z;
        game.addBox("Lava", {-1, -0.1f, z - 1}, {1, 0.05f, z + 2});
        game.addBox("Lava", {-1, -0.1f, z + 6}, {1, 0.05f, z + 8});
        game.stepUntil([] { return Controller::zombieFollow; }, seconds(1));
        ASSERT_TRUE(Controller::zombieFollow);
        EXPECT_TRUE(game.stateIs(&AM::Lava));
        // The first patch ends at z + 2, so by z + 3 the runner has crossed the rest of it with
        // the chaser already back. Still being alive shows that one crossing counts as one
        // contact.
        game.stepUntil([&] { return game.player().position().z > z + 3; }, seconds(2));
        EXPECT_FALSE(Controller::iDie) << "the rest of the same crossing";
        game.stepUntil([] { return Controller::iDie; }, seconds(2));
        EXPECT_TRUE(Controller::iDie);
        // The second patch begins at z + 6. A death beyond z + 5 belongs to that patch and leaves
        // one unit for contact slightly ahead of the runner's position.
        EXPECT_GT(game.player().position().z, z + 5);
    }
}
