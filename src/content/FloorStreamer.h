// src/content/FloorStreamer.h: a plain street of floor pieces kept under and ahead of the player.
//
// A stand-in for the track streamer: it lays floor pieces (boxes tagged "Floor", top at y = 0)
// end to end along +Z and recycles the ones the player has left behind, so the street never ends.
#pragma once

#include "platform/GameObject.h"
#include "platform/Scene.h"

#include <deque>

class FloorStreamer : public Behaviour {
public:
    float pieceLength = 16.8f;
    int piecesBehind = 1;  // kept behind the player's piece
    int piecesAhead = 8;   // kept ahead of it
    Template piece;        // builds one piece; its root is placed at the start of its length

protected:
    void Start() override;
    void Update() override;

private:
    void append();

    Ref<GameObject> player;
    std::deque<Ref<GameObject>> pieces;
    float nextZ = 0;  // where the next piece begins
};
