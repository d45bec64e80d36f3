// src/run/CameraPos.h: the camera follow. Keeps the camera rigidly behind the player, eases it
// sideways and up after the player and its pitch to a set angle; also holds the game's frame rate.
#pragma once

#include "platform/runtime/GameObject.h"

class CameraPos : public Behaviour {
public:
    Ref<GameObject> target;         // the player, found at start
    Vector3 startPos{0, 2.6f, -5};  // offset from the player; only y and z are used
    float angle = 20;               // pitch to ease towards, degrees
    Vector3 posCamera{0, 0, 0};     // smoothed position
    Vector3 angleCam{0, 0, 0};      // this frame's target Euler angles
    int FPSLimit = 60;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
};
