// runner_occluded_pct's test of one frame: does a solid collider stand between the camera and the
// runner's chest?
#include "app/RunnerView.h"

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Render.h"
#include "support/HeadlessGame.h"

#include <gtest/gtest.h>

namespace {

class RunnerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        player = &e.scene().create("Player").withTag("Player");
        mover = &player->add<CharacterController>(
            CharacterController::Settings{.radius = 0.25f, .height = 1.5f, .center = {0, 1.1f, 0}});
        GameObject& eye = e.scene().create("Main Camera");
        eye.setPosition({0, 3.8f, -5});
        eye.add<Camera>();
    }
    void TearDown() override { RunState::iRoll = false; }
    // A solid box between two corners.
    GameObject& box(Vector3 min, Vector3 max) {
        GameObject& b = e.scene().create("Box").withTag("Obstracles");
        b.setPosition((min + max) * 0.5f);
        b.add<BoxCollider>(max - min);
        return b;
    }
    RunnerView look() {
        e.step(1.0f / 60);
        return runnerView(e.scene());
    }
    Engine e;
    GameObject* player = nullptr;
    CharacterController* mover = nullptr;
};

}  // namespace

TEST_F(RunnerViewTest, AWallBetweenCameraAndRunnerHidesIt) {
    REQUIRE_COLLISIONS();
    EXPECT_TRUE(look().measured);
    EXPECT_FALSE(look().occluded);
    GameObject& wall = box({-3, 0, -2.6f}, {3, 4, -2.4f});
    EXPECT_TRUE(look().occluded);
    wall.setActive(false);
    EXPECT_FALSE(look().occluded);
}

TEST_F(RunnerViewTest, WhatStandsBesideOrBelowTheSightLineDoesNot) {
    REQUIRE_COLLISIONS();
    box({1.05f, 0, -4}, {2.95f, 2.2f, -1});  // a block in the next lane
    box({-3, -1, -6}, {3, 0, 6});            // the road
    box({-3, 0, 2}, {3, 4, 3});              // a wall ahead of the runner
    EXPECT_FALSE(look().occluded);
}

TEST_F(RunnerViewTest, TheBarOfARollIsLookedThroughAndOnlyThen) {
    REQUIRE_COLLISIONS();
    box({-3.8f, 0.61f, -1.2f}, {3.8f, 2.01f, -0.8f});  // a bar the runner has just rolled under
    EXPECT_TRUE(look().occluded);
    RunState::iRoll = true;
    mover->center = {0, 0.6f, 0};
    mover->height = 0;
    EXPECT_FALSE(look().occluded);
    // A block standing on the road stays solid during a roll.
    box({-1, 0, -2.6f}, {1, 4, -2.4f});
    EXPECT_TRUE(look().occluded);
}

TEST_F(RunnerViewTest, NothingIsMeasuredWithoutACameraOrARunner) {
    player->setTag("Untagged");
    EXPECT_FALSE(look().measured);
}
