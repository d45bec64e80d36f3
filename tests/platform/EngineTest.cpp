/*
 * Checks that one step of a new engine leaves the frame count at 1.
 */
#include "platform/Engine.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

TEST(Engine, Smoke) {
    Engine e;
    e.step(1.0f / 60);
    EXPECT_EQ(Time::frameCount, 1);
}
