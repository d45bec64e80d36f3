/*
 * Copies the first obstacle piece's local position in each late update, moved back by pieceLength
 * along z.
 */
#include "content/RoadBehind.h"

#include "world/Generation.h"

void RoadBehind::LateUpdate() {
    if (!generation || generation->obstracles.empty()) return;
    const GameObject* first = generation->obstracles.front().get();
    if (!first) return;
    Vector3 at = first->localPosition();
    at.z -= pieceLength;
    gameObject().setLocalPosition(at);
}
