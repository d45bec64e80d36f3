// src/content/MenuStage.h: the 3-D set behind the menu and the title screen: a sunny street of
// low-poly houses and trees running away from the camera, with a round stand for the runner.
#pragma once

#include "platform/runtime/Scene.h"

struct StageOptions {
    bool podium = true;  // the stand at the origin, for the menu's runner
    float length = 96;   // street length ahead of z = 0; the houses repeat every kStagePeriod
};

// The street repeats its houses and trees every this many units along z, so a camera gliding
// forward may jump back by it without a visible change.
inline constexpr float kStagePeriod = 24;

// Sets light, ambient and fog for the set and builds it; returns its root.
GameObject& buildStage(Scene& scene, const StageOptions& options = {});
// The sky colour of the set, for the camera's background.
Color stageSky();
