// src/content/RoadBehind.h: the road between the camera and the runner.
//
// The streamer drops a piece as soon as the runner reaches its end, while the camera follows five
// units behind and looks down at that stretch. This object draws the dropped piece's road (and, at
// the start, the road before the first piece) so that the street never ends under the camera.
#pragma once

#include "platform/runtime/GameObject.h"

class Generation;

// On an object drawing one piece's road without colliders: after every frame's updates it stands
// one piece length behind the streamer's first obstacle piece.
class RoadBehind : public Behaviour {
public:
    Ref<Generation> generation;
    float pieceLength = 0;  // the length of an obstacle piece

protected:
    void LateUpdate() override;
};
