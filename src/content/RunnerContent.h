// src/content/RunnerContent.h: the runner made in code: a placeholder body of named parts, its 21
// clips, its props and effects.
#pragma once

#include "platform/Animation.h"
#include "platform/Scene.h"
#include "run/AnimationManager.h"

#include <memory>
#include <vector>

// The body under the player object: "Model" with "Body", "Head", "ArmL", "ArmR", "LegL", "LegR"
// (arms and legs turn about their shoulder or hip). The feet stand at the capsule's bottom.
GameObject& buildRunnerModel(Scene& scene, GameObject& player);

// Adds the 21 clips to the clip player and gives each state of the manager its clip and speed.
void addRunnerClips(Animation& clips, AnimationManager& manager);

// The props the controller shows during rides and power-ups, and its two effects; all start hidden.
struct RunnerProps {
    GameObject* jetpack;   // fly ride
    GameObject* plane;     // plane ride
    GameObject* magnet;    // magnet
    GameObject* bootL;     // boots, left
    GameObject* bootR;     // boots, right
    GameObject* dieEffect;
    GameObject* shieldEffect;
};
RunnerProps buildRunnerProps(Scene& scene, GameObject& player);

// The blob shadow, the child "ShadowPlane": a dark quad lying on the ground.
GameObject& buildShadowPlane(Scene& scene, GameObject& player);
