// src/content/BuildList.h: the game's scenes by index and name.
#pragma once

#include "content/RunScene.h"
#include "platform/engine/Engine.h"

#include <vector>

// `run` chooses how the run scene is built (the track kind).
std::vector<BuildEntry> gameBuildList(const RunSceneOptions& run = {});
