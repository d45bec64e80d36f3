// The runner's probe point sinks with its capsule in a roll: a standing runner meets a low gate
// head-on, a rolling one passes under it.
#include "content/RunnerProbe.h"
#include "support/HeadlessGame.h"

TEST(RunnerProbe, SinksWithTheCapsuleInARollAndComesBackUp) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(1));
    GameObject* probe = game.player().child("Raycast");
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(probe->get<RunnerProbe>(), nullptr);
    EXPECT_FLOAT_EQ(probe->localPosition().y, 1.0f);
    game.swipe({0, -200});
    EXPECT_FLOAT_EQ(game.mover().center.y, 0.6f);
    EXPECT_FLOAT_EQ(probe->localPosition().y, 0.5f);
    game.run(seconds(0.6));
    EXPECT_FLOAT_EQ(probe->localPosition().y, 1.0f);
}

TEST(RunnerProbe, AStandingRunnerDiesAtALowGateARollingOnePassesUnder) {
    REQUIRE_COLLISIONS();
    for (bool roll : {false, true}) {
        SCOPED_TRACE(roll ? "rolling" : "standing");
        HeadlessGame game;
        const float gateZ = 30;
        game.addBox("Obstracles", {-3, 0.61f, gateZ}, {3, 2.01f, gateZ + 0.4f});
        ASSERT_GT(game.stepUntil([&] { return game.player().position().z > gateZ - 2.2f; }), 0);
        if (roll) game.swipe({0, -200});
        game.stepUntil([&] { return RunState::iDie || game.player().position().z > gateZ + 2; }, seconds(3));
        EXPECT_EQ(RunState::iDie, !roll);
    }
}
