// The lava's pulse: one shared material breathes round its colour at start, and stands still
// while the game is paused.
#include "content/LavaGlow.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(LavaGlow, TheSharedMaterialBreathesRoundItsColourAndStandsStillWhilePaused) {
    Engine e;
    auto lava = std::make_shared<Material>("curved", Color{0.8f, 0.5f, 0.25f, 1});
    LavaGlow& glow = e.scene().create("Glow").add<LavaGlow>();
    glow.material = lava;
    glow.period = 1;
    glow.depth = 0.2f;
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 90; ++i) {
        e.step(1.0f / 60);
        const float k = lava->color.r / 0.8f;
        low = std::min(low, k);
        high = std::max(high, k);
        EXPECT_NEAR(lava->color.g / 0.5f, k, 1e-5f);  // the hue stays
        EXPECT_EQ(lava->color.a, 1.0f);
    }
    EXPECT_NEAR(low, 0.8f, 0.01f);
    EXPECT_NEAR(high, 1.2f, 0.01f);

    Time::timeScale = 0;
    const Color paused = lava->color;
    for (int i = 0; i < 10; ++i) e.step(1.0f / 60);
    EXPECT_EQ(lava->color, paused);
    Time::timeScale = 1;
}
