// src/content/WorldContent.h: the world of the run scene: the track streamer with its piece
// templates, the chasing zombie, the camera rig, the shader driver and the shield's clearing volume.
#pragma once

#include "platform/Render.h"
#include "platform/Scene.h"

struct WorldOptions {
    bool flat = false;  // obstacle pieces are plain floor pieces only
};

// The bend of the curved world and the fog it fades into.
struct WorldBend {
    float moveX = 12;
    float moveY = 6;
    float distance = 60;
    Color fogColor{0.7f, 0.82f, 0.95f, 1};
};

// Adds the world to a run scene whose player object is `player` (tagged "Player").
void addWorld(Scene& scene, GameObject& player, const WorldOptions& options = {});
