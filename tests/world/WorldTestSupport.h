// tests/world/WorldTestSupport.h: what the world's tests share: a fresh class-wide state per test and
// the frame time they step with.
#pragma once

#include "flow/GameFlags.h"
#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "run/CameraShake.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

inline constexpr float kFrame = 1.0f / 60;

// Every test starts from the class-wide state of a fresh process.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunState::resetClassState();
        GameFlags::resetFlags();
        CameraShake::resetClassState();
        Stats::reset();
        Random::InitState(1);
    }
};
