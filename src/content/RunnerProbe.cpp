/*
 * Moves the probe point with the capsule's centre: Start finds the parent's mover, and LateUpdate
 * rewrites only the local height.
 */
#include "content/RunnerProbe.h"

#include "platform/physics/Physics.h"

void RunnerProbe::Start() {
    if (GameObject* runner = gameObject().parent()) mover = runner->get<CharacterController>();
    LateUpdate();
}

void RunnerProbe::LateUpdate() {
    if (!mover) return;
    Vector3 p = gameObject().localPosition();
    p.y = mover->center.y - belowCentre;
    gameObject().setLocalPosition(p);
}
