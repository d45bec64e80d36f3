// src/content/RunScene.h: the run scene ("main"): the street, the runner, the camera and the sound.
#pragma once

#include "platform/Scene.h"

// normal: buildings and obstacle pieces; flat: obstacle pieces are floor pieces only.
enum class Track { Flat, Normal };

struct RunSceneOptions {
    Track track = Track::Normal;
};

void buildRunScene(Scene& scene, const RunSceneOptions& options = {});

// A plain floor piece, tagged "Floor", its top at y = 0 and its length running along +Z from its root.
Template floorPiece();
