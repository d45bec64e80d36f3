// src/pickups/Magnet.h: pulls coins towards the player while the coin magnet runs.
//
// Every physics step while the magnet is on, each coin inside the magnet's volume becomes the one
// current target and starts one more pull routine; all running routines move that target, so the
// pull speeds up the longer coins stay in reach. The target coming within 4 units of the pull point
// ends every routine.
#pragma once

#include "platform/physics/Physics.h"
#include "platform/runtime/GameObject.h"

class Magnet : public Behaviour {
public:
    Ref<GameObject> magnetAbsorbPos;  // the point coins are pulled to
    bool isLoop = false;              // a pull is under way; clearing it ends every pull routine
    Ref<Collider> b;                  // the current target: the coin last reported inside the volume

    // A new pull routine on the current target.
    Routine Com();

protected:
    void OnTriggerStay(Collider& other) override;
};
