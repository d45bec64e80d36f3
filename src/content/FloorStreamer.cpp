/*
 * Lays spawned floor pieces end to end along Z from one running position, nextZ, and destroys the
 * oldest from the front of a queue as the player moves on.
 */
#include "content/FloorStreamer.h"

#include "platform/Stats.h"

void FloorStreamer::Start() {
    player = scene().findWithTag("Player");
    const float z = player ? player->position().z : 0;
    // With the default sizes and the player at 0, laying starts at -16.8 and reaches about 151.
    nextZ = z - float(piecesBehind) * pieceLength;
    Update();
}

void FloorStreamer::Update() {
    if (!piece) return;
    const float z = player ? player->position().z : 0;
    while (nextZ < z + float(piecesAhead + 1) * pieceLength) append();
    // A piece is dropped once the player is more than `piecesBehind` pieces past its end.
    while (!pieces.empty() &&
           (!pieces.front() || pieces.front()->position().z + pieceLength < z - float(piecesBehind) * pieceLength)) {
        if (pieces.front()) scene().destroy(pieces.front().get());
        pieces.pop_front();
    }
}

void FloorStreamer::append() {
    pieces.push_back(&scene().spawn(piece, {0, 0, nextZ}));
    nextZ += pieceLength;
    Stats::count("pieces_spawned");
}
