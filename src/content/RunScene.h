// src/content/RunScene.h: the run scene ("main"): the runner, the world around it and the sound.
#pragma once

#include "platform/runtime/Scene.h"

#include <string>

// normal: buildings and obstacle pieces; flat: obstacle pieces are floor pieces only.
enum class Track { Flat, Normal };

struct RunSceneOptions {
    Track track = Track::Normal;
    std::string firstPiece{};  // the obstacle piece the street starts with, by name; "": as drawn
};

void buildRunScene(Scene& scene, const RunSceneOptions& options = {});

// Makes what every run scene shares and keeps (the pickup atlas, the lava and fur pictures, the
// HUD's, pickups' and sky's pictures, the run's music and sounds), so that the first run starts as fast as the later ones.
// Touches no scene: a window calls it on a thread of its own while the splash and the menu wait.
void prepareRunContent();
