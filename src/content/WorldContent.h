// src/content/WorldContent.h: the world of the run scene: the track streamer with its piece
// templates, the chasing zombie, the camera rig, the shader driver and the shield's clearing volume.
#pragma once

#include "platform/runtime/Scene.h"

#include <string>

struct WorldOptions {
    bool flat = false;         // obstacle pieces are plain floor pieces only
    std::string firstPiece{};  // the name of the obstacle piece the street starts with (after its floor), or ""
};

// Adds the world to a run scene whose player object is `player` (tagged "Player"); the world's
// clearing volume for the revival shield becomes a child of it. Sets the scene's fog.
void addWorld(Scene& scene, GameObject& player, const WorldOptions& options = {});
// Paints the world's sky ahead, so that the first run finds it made. Safe on a thread of its own.
void prepareWorld();
