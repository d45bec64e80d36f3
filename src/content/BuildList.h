// src/content/BuildList.h: the game's scenes by index and name.
#pragma once

#include "platform/Engine.h"

#include <vector>

std::vector<BuildEntry> gameBuildList();
