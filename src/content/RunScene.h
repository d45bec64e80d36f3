// src/content/RunScene.h: the run scene ("main"): the runner, the world around it and the sound.
#pragma once

#include "platform/Scene.h"

// normal: buildings and obstacle pieces; flat: obstacle pieces are floor pieces only.
enum class Track { Flat, Normal };

struct RunSceneOptions {
    Track track = Track::Normal;
};

void buildRunScene(Scene& scene, const RunSceneOptions& options = {});
