// src/content/MissionsPanel.h: the missions screen: one line per collection mission.
#pragma once

#include "platform/runtime/Scene.h"

class MissionsList;

// Builds the missions panel (a picture, a caption and a progress text per mission) under `parent`, or
// under a canvas of its own when none is given, with the MissionsList that fills the texts.
MissionsList& buildMissionsPanel(Scene& scene, GameObject* parent = nullptr);
